// orbweaver-cli activity: how strongly each rule fires at given inputs.
//
//   activity PROJECT.fp [--in NAME=VALUE]... [--json]
//
// One line per rule ("RULESET #N ATTRIBUTE=GRADE": the rule's number as the
// rule table counts it, #0 an attribute concluding directly, the attribute
// it concludes), then one per attribute of each rule output
// ("VARIABLE.ATTRIBUTE=GRADE"), grades on the project's scale. Inputs not
// named keep the value the project holds. Nothing is stepped: the grades
// are the quiet evaluation's.
//
// Exit status 2 for an unknown or non-input variable or a value that is no
// finite number; 1 for a read failure or a failing evaluation.

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/eval_csv.h"
#include "engine/quiet_eval.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "surface/rule_activity.h"

namespace {

using nlohmann::json;

struct ActivityOptions {
    std::string project;
    std::vector<std::string> inputs;
    bool json = false;
};

int usage_error(const std::string& text) {
    std::fprintf(stderr, "activity: %s\n", text.c_str());
    return cli_exit_status() = 2;
}

std::string member_name(const Member* m) {
    return std::string(m->variable ? m->variable->name : "") + "." + m->name;
}

int run_activity(const ActivityOptions& o) {
    CliProject project;
    if (!project || !cli_load_project(o.project, project.get())) {
        return cli_exit_status() = 1;
    }
    Project* p = project.get();
    const std::vector<const Variable*> inputs = quiet_inputs(*p);
    std::vector<std::uint16_t> at;
    for (const Variable* v : inputs) {
        at.push_back(v->value_index);
    }
    for (const std::string& assignment : o.inputs) {
        const std::size_t eq = assignment.rfind('=');
        if (eq == std::string::npos) {
            return usage_error("--in expects NAME=VALUE, got \"" + assignment + "\"");
        }
        const std::string name = assignment.substr(0, eq);
        const Variable* v = variable_find(p->variables, name.c_str());
        if (!v) {
            return usage_error("unknown variable \"" + name + "\"");
        }
        std::size_t k = 0;
        while (k < inputs.size() && inputs[k] != v) {
            ++k;
        }
        if (k == inputs.size()) {
            return usage_error("variable \"" + name + "\" is not an input");
        }
        double value = 0.0;
        if (!eval_parse_real(assignment.substr(eq + 1), &value)) {
            return usage_error("unparsable value \"" + assignment.substr(eq + 1) + "\" for \"" +
                               name + "\"");
        }
        at[k] = variable_index_for(v, value);
    }

    ActivityReport report;
    if (!rule_activity(*p, at, &report)) {
        std::fprintf(stderr, "activity: the evaluation failed (error %d)\n", report.error);
        return cli_exit_status() = 1;
    }
    std::string out;
    if (o.json) {
        json rules = json::array();
        for (const RuleActivity& r : report.rules) {
            rules.push_back({{"rule_set", r.rule_set->name},
                             {"number", r.number},
                             {"concludes", member_name(r.concluded)},
                             {"grade", r.grade}});
        }
        json members = json::array();
        for (const MemberActivity& m : report.members) {
            members.push_back({{"variable", m.member->variable->name},
                               {"attribute", m.member->name},
                               {"grade", m.grade}});
        }
        out = json{{"rules", rules}, {"attributes", members}}.dump(2) + "\n";
    } else {
        for (const RuleActivity& r : report.rules) {
            out += std::string(r.rule_set->name) + " #" + std::to_string(r.number) + " " +
                   member_name(r.concluded) + "=" + std::to_string(r.grade) + "\n";
        }
        for (const MemberActivity& m : report.members) {
            out += member_name(m.member) + "=" + std::to_string(m.grade) + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return cli_exit_status() = 0;
}

}  // namespace

void add_activity_command(CLI::App& app) {
    auto o = std::make_shared<ActivityOptions>();
    CLI::App* cmd =
        app.add_subcommand("activity", "Print every rule's firing grade at given inputs");
    cmd->add_option("project", o->project, "Project file (.fp)")->required();
    cmd->add_option("--in", o->inputs, "Set input variable NAME to VALUE (repeatable)")
        ->type_name("NAME=VALUE");
    cmd->add_flag("--json", o->json, "Print JSON");
    cmd->callback([o]() { run_activity(*o); });
}
