// orbweaver-cli info and convert.
//
//   info [--json] PROJECT.fp   a summary, or the whole model as JSON
//   convert IN.fp OUT.fp       read and write again (the new generation)
//
// The JSON schema is written up in docs/project-json.md.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/project_json.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/project_file.h"

namespace {

using nlohmann::json;

// The default branch gives a text for any other stored number, so the summary can still print such
// a variable.
const char* kind_text(std::int16_t kind) {
    switch (kind) {
        case VAR_UNCONNECTED:
            return "unconnected";
        case VAR_INPUT:
            return "input";
        case VAR_INTERMEDIATE:
            return "intermediate";
        case VAR_OUTPUT:
            return "output";
        default:
            return "unknown role";
    }
}

const char* mode_text(std::int16_t mode) {
    switch (mode) {
        case EDIT_NETWORK:
            return "network plan";
        case EDIT_MATRIX:
            return "matrix";
        case EDIT_TEXT:
            return "text";
        case EDIT_TABLE:
            return "table";
        default:
            return "unknown view";
    }
}

// Takes an array of strings only, since get throws on any other type. ["a", "b"] gives "a, b", and
// an empty array gives "-" so that the printed line has no gap.
std::string joined(const json& list) {
    std::string out;
    for (const json& item : list) {
        out += (out.empty() ? "" : ", ") + item.get<std::string>();
    }
    return out.empty() ? "-" : out;
}

void print_summary(const Project* p, bool old_format) {
    std::printf("Format: %s, %u grade levels\n", old_format ? "old" : "new", grade_levels);
    if (p->info) {
        std::printf("Project: %s\n", p->info->name);
        if (p->info->description[0]) {
            std::printf("Description: %s\n", p->info->description);
        }
        if (p->info->author[0] || p->info->department[0]) {
            std::printf("Author: %s (%s)\n", p->info->author, p->info->department);
        }
        if (p->info->start_date[0] || p->info->last_edit_date[0]) {
            std::printf("Started %s, last edited %s\n", p->info->start_date,
                        p->info->last_edit_date);
        }
    } else {
        std::printf("Project: (no description)\n");
    }
    std::printf("Variables: %d\n", objlist_count(p->variables));
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        json members = json::array();
        for (const Member* m : objlist_items<Member>(v->members)) {
            members.push_back(m->name);
        }
        std::printf("  %s [%s], %s, %g .. %g on %u points: %s\n", v->name, v->unit,
                    kind_text(v->kind), v->lower_bound, v->upper_bound, v->resolution,
                    joined(members).c_str());
    }
    std::printf("Rule sets: %d\n", objlist_count(p->rule_sets));
    for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        int operators = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
            operators += n->kind == NODE_OPERATOR;
        }
        std::printf("  %s (%s): reads %s; writes %s; %d operators\n", rs->name,
                    mode_text(rs->edit_mode), joined(json_names<Variable>(rs->inputs)).c_str(),
                    joined(json_names<Variable>(rs->outputs)).c_str(), operators);
    }
    if (p->extra_data && p->extra_size) {
        std::printf("Trailing block: %u bytes\n", p->extra_size);
    }
}

}  // namespace

void add_info_commands(CLI::App& app) {
    struct InfoOptions {
        std::string project;
        bool json = false;
    };
    auto info_opts = std::make_shared<InfoOptions>();
    CLI::App* info = app.add_subcommand("info", "Show what a project holds");
    info->add_option("PROJECT", info_opts->project, "Project file (.fp)")->required();
    info->add_flag("--json", info_opts->json, "The whole model as JSON");
    info->callback([info_opts] {
        CliProject project;
        if (!project || !cli_load_project(info_opts->project, project.get())) {
            return;
        }
        const bool old_format = project_read_was_old_format();
        if (info_opts->json) {
            const std::string text = project_to_json(project.get(), old_format)
                                         .dump(2, ' ', false, json::error_handler_t::replace);
            std::printf("%s\n", text.c_str());
        } else {
            print_summary(project.get(), old_format);
        }
    });

    struct ConvertOptions {
        std::string in;
        std::string out;
    };
    auto convert_opts = std::make_shared<ConvertOptions>();
    CLI::App* convert =
        app.add_subcommand("convert", "Read a project and write it in the current format");
    convert->add_option("IN", convert_opts->in, "Project file to read")->required();
    convert->add_option("OUT", convert_opts->out, "Project file to write")->required();
    convert->callback([convert_opts] {
        CliProject project;
        if (project && cli_load_project(convert_opts->in, project.get())) {
            cli_save_project(project.get(), convert_opts->out);
        }
    });
}
