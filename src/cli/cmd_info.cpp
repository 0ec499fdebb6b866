// orbweaver-cli info and convert.
//
//   info [--json] PROJECT.fp   a summary, or the whole model as JSON
//   convert IN.fp OUT.fp       read and write again (the new generation)
//
// The JSON schema is documented in README.md ("orbweaver-cli info --json").

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "cli/cli_project.h"
#include "cli/commands.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/project_file.h"

namespace {

using nlohmann::json;

// Positions of the nodes in their rule sets' lists: the numbers the JSON
// uses for node references.
using NodeIndex = std::unordered_map<const FuzzyOp*, int>;

// Numbering starts again at 0 in each rule set, so a number names a node only together with its
// rule set. One map serves the whole project because the keys are node addresses. The nodes must
// stay in place while the map is in use, as it holds bare pointers.
NodeIndex index_nodes(const Project* p) {
    NodeIndex index;
    for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        int i = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
            index.emplace(n, i++);
        }
    }
    return index;
}

// A node that is in no rule set's list, or a null pointer, becomes JSON null, so the entry keeps
// its place in the array instead of vanishing.
json node_ref(const NodeIndex& index, const FuzzyOp* n) {
    auto it = index.find(n);
    return it == index.end() ? json(nullptr) : json(it->second);
}

template <typename T>
json names(const ObjList* list) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, which a
    // default json value would give.
    json out = json::array();
    for (const T* item : objlist_items<T>(list)) {
        out.push_back(item->name);
    }
    return out;
}

json info_json(const ProjectInfo* info) {
    if (!info) {
        // The "info" key thus stays in the output with the value null when the project has no
        // description block.
        return nullptr;
    }
    return {{"name", info->name},
            {"directory", info->directory},
            {"description", info->description},
            {"author", info->author},
            {"department", info->department},
            {"start_date", info->start_date},
            {"last_edit_date", info->last_edit_date}};
}

json member_json(const Member* m, const NodeIndex& index) {
    json points = json::array();
    for (const MBPoint* pt : objlist_items<MBPoint>(m->points)) {
        // Each point becomes a two-element array: x 10 and y 0 give [10, 0].
        points.push_back({pt->x, pt->y});
    }
    json sources = json::array();
    for (const FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
        // Pairs the rule set's name with the node's number, since the number alone would fit a
        // node in every rule set. The fourth node of "Main" becomes ["Main", 3]; a node without a
        // rule set gets null for the name.
        sources.push_back(
            {s->rule_set ? json(s->rule_set->name) : json(nullptr), node_ref(index, s)});
    }
    return {{"name", m->name},
            {"grade", m->grade},
            {"colour_index", m->colour_index},
            {"points", points},
            {"sources", sources}};
}

json variable_json(const Variable* v, const NodeIndex& index) {
    json members = json::array();
    for (const Member* m : objlist_items<Member>(v->members)) {
        members.push_back(member_json(m, index));
    }
    // The enumerated fields go out as their stored numbers; the words for them appear in the
    // summary only. The json library sorts object keys, so the order written here is not the order
    // printed.
    return {{"name", v->name},
            {"unit", v->unit},
            {"kind", v->kind},
            {"defuzzify_method", v->defuzzify_method},
            {"curve_type", v->curve_type},
            {"lower_bound", v->lower_bound},
            {"upper_bound", v->upper_bound},
            {"resolution", v->resolution},
            {"step", v->step},
            {"value_index", v->value_index},
            {"data_source", v->data_source},
            {"dll_name", v->dll_name},
            {"channel_name", v->channel_name},
            {"channel_id", v->channel_id},
            {"net_x", v->net_x},
            {"net_y", v->net_y},
            {"input_of", names<RuleSet>(v->input_of)},
            {"output_of", names<RuleSet>(v->output_of)},
            {"members", members}};
}

// The caller passes the position i, which has to count the same list in the same order as
// index_nodes does; otherwise "index" would not match the numbers in "inputs" and "outputs".
json node_json(const FuzzyOp* n, int i, const NodeIndex& index) {
    json member = nullptr;
    // Only attribute nodes name a member, as "Variable.Member", for example "Temp.hot". A member
    // without a variable gives ".hot"; other nodes keep null.
    if (n->kind == NODE_ATTRIBUTE && n->member) {
        const Variable* v = n->member->variable;
        member = std::string(v ? v->name : "") + "." + n->member->name;
    }
    // For nodes that are not operators, op_type and param are written as null, so a reader does
    // not take their stored values for settings.
    const bool op = n->kind == NODE_OPERATOR;
    json inputs = json::array();
    for (const FuzzyOp* x : objlist_items<FuzzyOp>(n->inputs)) {
        inputs.push_back(node_ref(index, x));
    }
    json outputs = json::array();
    for (const FuzzyOp* x : objlist_items<FuzzyOp>(n->outputs)) {
        outputs.push_back(node_ref(index, x));
    }
    return {{"index", i},
            {"kind", n->kind},
            {"role", n->role},
            {"col", n->col},
            {"row", n->row},
            {"member", member},
            {"op_type", op ? json(n->op_type) : json(nullptr)},
            {"param", op ? json(n->param) : json(nullptr)},
            {"inputs", inputs},
            {"outputs", outputs}};
}

json rule_set_json(const RuleSet* rs, const NodeIndex& index) {
    json nodes = json::array();
    int i = 0;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
        nodes.push_back(node_json(n, i++, index));
    }
    // The size counts only when there is a text; without one, 0 is written whatever text_size
    // holds.
    return {{"name", rs->name},
            {"edit_mode", rs->edit_mode},
            {"net_x", rs->net_x},
            {"net_y", rs->net_y},
            {"inputs", names<Variable>(rs->inputs)},
            {"outputs", names<Variable>(rs->outputs)},
            {"text_size", rs->text ? rs->text_size : 0},
            {"nodes", nodes}};
}

json project_json(const Project* p, bool old_format) {
    // Built before the variables are written, because their members already refer to nodes of the
    // rule sets that follow.
    const NodeIndex index = index_nodes(p);
    json variables = json::array();
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        variables.push_back(variable_json(v, index));
    }
    json rule_sets = json::array();
    for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        rule_sets.push_back(rule_set_json(rs, index));
    }
    return {{"format", old_format ? "old" : "new"},
            {"grade_levels", grade_levels},
            {"info", info_json(p->info)},
            {"variables", variables},
            {"rule_sets", rule_sets},
            {"extra_size", p->extra_data ? p->extra_size : 0}};
}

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
        // One filled field is enough for the line; the other is then printed empty, as in "Author:
        // Smith ()".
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
        // Collected as a JSON array only so that joined can format it like the lists from names.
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
            // The comparison adds 1 for an operator and 0 for any other node.
            operators += n->kind == NODE_OPERATOR;
        }
        std::printf("  %s (%s): reads %s; writes %s; %d operators\n", rs->name,
                    mode_text(rs->edit_mode), joined(names<Variable>(rs->inputs)).c_str(),
                    joined(names<Variable>(rs->outputs)).c_str(), operators);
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
    // Held by the callback too, which runs during parsing when this function has already ended.
    auto info_opts = std::make_shared<InfoOptions>();
    CLI::App* info = app.add_subcommand("info", "Show what a project holds");
    info->add_option("PROJECT", info_opts->project, "Project file (.fp)")->required();
    info->add_flag("--json", info_opts->json, "The whole model as JSON");
    info->callback([info_opts] {
        CliProject project;
        if (!project || !cli_load_project(info_opts->project, project.get())) {
            return;
        }
        // This call takes no project, so it has to come after the load whose format it reports.
        const bool old_format = project_read_was_old_format();
        if (info_opts->json) {
            // Indents by two spaces and leaves non-ASCII characters as they are. With the replace
            // handler, bytes that are not valid UTF-8 become U+FFFD; the default handler would
            // throw and no output would appear.
            const std::string text = project_json(project.get(), old_format)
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
        // Saving happens only after a complete load, so a project that cannot be read leaves OUT
        // alone. The conversion itself is nothing more than this load and save; no step here
        // depends on the format that was read.
        if (project && cli_load_project(convert_opts->in, project.get())) {
            cli_save_project(project.get(), convert_opts->out);
        }
    });
}
