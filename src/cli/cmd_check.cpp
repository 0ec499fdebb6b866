// orbweaver-cli check: what a controller leaves open, found without running
// it.
//
//   check PROJECT.fp [--json]
//
// One line per finding (or a JSON document, see README.md). Exit status 0
// when nothing was found, 3 when something was, 1 when the file cannot be
// read.

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "checks/checks.h"
#include "checks/firing_regions.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "engine/operators.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

using nlohmann::json;

constexpr int kFoundSomething = 3;

const char* kind_name(FindingKind kind) {
    switch (kind) {
        case FindingKind::Gap:
            return "gap";
        case FindingKind::NotEvaluated:
            return "not_evaluated";
        case FindingKind::NeverFires:
            return "never_fires";
        case FindingKind::UnusedMember:
            return "unused_attribute";
        case FindingKind::Unconcluded:
            return "unconcluded_attribute";
        case FindingKind::Unconnected:
            return "unconnected_variable";
        case FindingKind::Duplicate:
            return "duplicate";
        case FindingKind::Contradiction:
            return "contradiction";
        case FindingKind::Uncovered:
            return "uncovered";
    }
    return "";
}

const char* reason_name(NeverReason reason) {
    switch (reason) {
        case NeverReason::ZeroWeight:
            return "zero_weight";
        case NeverReason::NoInputs:
            return "no_inputs";
        case NeverReason::EmptyAttribute:
            return "empty_attribute";
        case NeverReason::Disjoint:
            return "disjoint";
        case NeverReason::Truncated:
            return "truncated";
    }
    return "";
}

json member_json(const Member* m) {
    if (!m) {
        return nullptr;
    }
    return {{"variable", m->variable ? json(m->variable->name) : json(nullptr)},
            {"attribute", m->name}};
}

json rule_json(const RuleRef& r) {
    return {{"rule_set", r.rule_set ? json(r.rule_set->name) : json(nullptr)},
            {"number", r.number == 0 ? json(nullptr) : json(r.number)}};
}

json finding_json(const Finding& f) {
    json out = {{"kind", kind_name(f.kind)}, {"text", finding_text(f)}};
    if (f.variable) {
        out["variable"] = f.variable->name;
    }
    switch (f.kind) {
        case FindingKind::Gap:
        case FindingKind::Uncovered: {
            json ranges = json::array();
            for (const FindingRange& r : f.ranges) {
                ranges.push_back({{"variable", r.variable->name},
                                  {"first_index", r.index.first},
                                  {"last_index", r.index.last},
                                  {"from", r.from},
                                  {"to", r.to}});
            }
            out["ranges"] = ranges;
            out["exact"] = f.exact;
            if (!f.exact) {
                json why = json::array();
                if (f.unsure & kUnsureHistory) {
                    why.push_back("previous_step");
                }
                if (f.unsure & kUnsureBound) {
                    why.push_back("bounded");
                }
                if (f.unsure & kUnsureBroken) {
                    why.push_back("broken");
                }
                out["unsure"] = why;
            }
            break;
        }
        case FindingKind::NeverFires:
            out["rule"] = rule_json(f.rule);
            out["conclusion"] = member_json(f.member);
            out["reason"] = reason_name(f.reason);
            if (f.other_member) {
                out["attribute"] = member_json(f.other_member);
            }
            break;
        case FindingKind::UnusedMember:
        case FindingKind::Unconcluded:
            out["attribute"] = member_json(f.member);
            break;
        case FindingKind::Duplicate:
        case FindingKind::Contradiction:
            out["rule"] = rule_json(f.rule);
            out["other_rule"] = rule_json(f.other);
            out["conclusion"] = member_json(f.member);
            out["other_conclusion"] = member_json(f.other_member);
            break;
        case FindingKind::NotEvaluated:
        case FindingKind::Unconnected:
            break;
    }
    return out;
}

}  // namespace

void add_check_command(CLI::App& app) {
    struct CheckOptions {
        std::string project;
        bool json = false;
    };
    auto opts = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand(
        "check", "Find input regions where no rule fires, dead, unused and repeated rules");
    check->add_option("PROJECT", opts->project, "Project file (.fp)")->required();
    check->add_flag("--json", opts->json, "The findings as JSON");
    check->callback([opts] {
        CliProject project;
        if (!project || !cli_load_project(opts->project, project.get())) {
            return;
        }
        const CheckReport report = check_project(project.get(), engine_full_scale());
        if (opts->json) {
            json findings = json::array();
            for (const Finding& f : report.findings) {
                findings.push_back(finding_json(f));
            }
            json inputs = json::array();
            for (const Variable* v : report.inputs) {
                inputs.push_back(v->name);
            }
            const json doc = {{"inputs", inputs}, {"findings", findings}};
            std::printf("%s\n", doc.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        } else {
            for (const Finding& f : report.findings) {
                std::printf("%s\n", finding_text(f).c_str());
            }
        }
        if (!report.findings.empty()) {
            cli_exit_status() = kFoundSomething;
        }
    });
}
