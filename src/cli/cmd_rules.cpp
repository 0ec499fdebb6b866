// orbweaver-cli rules and set-rules: the rule text of a project's rule sets.
//
//   rules PROJECT.fp [RULESET] [--header]
//   set-rules IN.fp RULESET RULES.txt OUT.fp
//
// The text of one named rule set is exactly what set-rules reads back; the
// "Regelmenge: NAME" line heads each rule set when all of them are listed,
// or with --header.
//
// Exit status 1 when a file cannot be read or written, a rule set does not
// exist, a text cannot be made whole, or a rule text is refused.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "foundation/bounded_read.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "ruletext/ruletext_apply.h"
#include "ruletext/ruletext_generate.h"
#include "ruletext/ruletext_place.h"

namespace {

struct RulesOptions {
    std::string project;
    std::string rule_set;
    bool header = false;
};

struct SetRulesOptions {
    std::string in;
    std::string rule_set;
    std::string rules;
    std::string out;
};

void fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    cli_exit_status() = 1;
}

std::string rule_set_name(const RuleSet* rule_set) {
    return std::string(rule_set->name, strnlen(rule_set->name, sizeof rule_set->name));
}

RuleSet* find_rule_set(const Project* project, const std::string& name) {
    for (RuleSet* rule_set : objlist_items<RuleSet>(project->rule_sets)) {
        if (rule_set_name(rule_set) == name) {
            return rule_set;
        }
    }
    fail("Die Regelmenge \"" + name + "\" gibt es nicht.");
    return nullptr;
}

// ":LINE:COLUMN" of a byte offset (columns count bytes, from 1); "" for
// no offset.
std::string position(const std::string& text, std::size_t offset) {
    const RuleTextPlace place = ruletext_place(text, offset);
    if (place.line == 0) {
        return "";
    }
    return ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

void run_rules(const RulesOptions& options) {
    CliProject project;
    if (!project || !cli_load_project(options.project, project.get())) {
        return;
    }
    std::vector<RuleSet*> chosen;
    if (options.rule_set.empty()) {
        for (RuleSet* rule_set : objlist_items<RuleSet>(project->rule_sets)) {
            chosen.push_back(rule_set);
        }
    } else if (RuleSet* rule_set = find_rule_set(project.get(), options.rule_set)) {
        chosen.push_back(rule_set);
    } else {
        return;
    }
    const bool header = options.header || options.rule_set.empty();
    for (RuleSet* rule_set : chosen) {
        std::string text;
        const bool whole = ruletext_generate_text(rule_set, &text);
        if (header) {
            std::printf("Regelmenge: %s\n", rule_set_name(rule_set).c_str());
        }
        std::fputs(text.c_str(), stdout);
        if (!whole) {
            fail("Die Regeln von \"" + rule_set_name(rule_set) +
                 "\" lassen sich nicht ganz als Text schreiben.");
        }
    }
}

void run_set_rules(const SetRulesOptions& options) {
    std::string text;
    if (!cli_read_text(options.rules, kTextReadLimit, &text)) {
        return;
    }
    // Editors on Windows often start a UTF-8 file with a byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    CliProject project;
    if (!project || !cli_load_project(options.in, project.get())) {
        return;
    }
    RuleSet* rule_set = find_rule_set(project.get(), options.rule_set);
    if (!rule_set) {
        return;
    }
    // A NUL would end the text early and leave the rest unread; no rule
    // text holds one.
    std::size_t stop = text.find('\0');
    if (stop != std::string::npos || !ruletext_apply(rule_set, text.c_str(), &stop)) {
        fail(std::string(kRuleTextRefused) + " (" + options.rules + position(text, stop) + ")");
        return;
    }
    cli_save_project(project.get(), options.out);
}

}  // namespace

void add_rules_commands(CLI::App& app) {
    auto rules = std::make_shared<RulesOptions>();
    CLI::App* print = app.add_subcommand("rules", "Print the rule text of the rule sets");
    print->add_option("project", rules->project, "Project file (.fp)")->required();
    print->add_option("ruleset", rules->rule_set,
                      "Only this rule set, as the text set-rules reads");
    print->add_flag("--header", rules->header,
                    "Head the rule set with \"Regelmenge: NAME\" also when one is named");
    print->callback([rules] { run_rules(*rules); });

    auto set = std::make_shared<SetRulesOptions>();
    CLI::App* apply = app.add_subcommand(
        "set-rules", "Replace the rules of a rule set with a rule text and write the project");
    apply->add_option("in", set->in, "Project file to read (.fp)")->required();
    apply->add_option("ruleset", set->rule_set, "Name of the rule set")->required();
    apply->add_option("rules", set->rules, "Rule text file")->required();
    apply->add_option("out", set->out, "Project file to write (.fp)")->required();
    apply->callback([set] { run_set_rules(*set); });
}
