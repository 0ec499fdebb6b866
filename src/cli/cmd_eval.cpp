// orbweaver-cli eval: simulation steps on a project from the command line.
//
//   eval PROJECT.fp [--in NAME=VALUE]... [--csv FILE] [--index] [--trace]
//
// Exit status 2 for an unknown or non-input variable, an unparsable value or
// CSV row; 1 for a read failure or a failing step.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "engine/simulator.h"
#include "foundation/bounded_read.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "platform/scoped_platform.h"

namespace {

struct EvalOptions {
    std::string project;
    std::vector<std::string> inputs;
    std::string csv;
    bool index = false;
    bool trace = false;
};

// The boxes a step shows become lines on stderr; counting them tells a
// silent failure from a reported one.
class EvalPlatform : public ScopedPlatform {
  public:
    int message_box(Window, const std::string& text, const std::string&,
                    std::uint32_t style) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        ++boxes;
        return message_box_default_answer(style);
    }
    int boxes = 0;
};

int usage_error(const std::string& text) {
    std::fprintf(stderr, "eval: %s\n", text.c_str());
    return cli_exit_status() = 2;
}

std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return "";
    }
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

bool parse_real(const std::string& text, double* value) {
    const std::string t = trim(text);
    if (t.empty()) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(t.c_str(), &end);
    return *end == '\0' && !std::isnan(*value);
}

// The input variable of that name, or null after reporting why not (behind
// `where`, the file that named it).
Variable* find_input(Project* project, const std::string& name, const std::string& where = "") {
    Variable* v = variable_find(project->variables, name.c_str());
    if (!v) {
        usage_error(where + "unknown variable \"" + name + "\"");
        return nullptr;
    }
    if (v->kind != VAR_INPUT) {
        usage_error(where + "variable \"" + name + "\" is not an input");
        return nullptr;
    }
    return v;
}

std::vector<std::string> split_csv(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(trim(line.substr(start, comma - start)));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

std::string format_value(const Variable* v, bool index) {
    char text[64];
    if (index) {
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(v->value_index));
    } else {
        std::snprintf(text, sizeof text, "%.6g", variable_index_to_value(v));
    }
    return text;
}

std::vector<Variable*> final_outputs(Project* project) {
    std::vector<Variable*> out;
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind == VAR_OUTPUT) {
            out.push_back(v);
        }
    }
    return out;
}

// Every attribute grade of every variable the step evaluated, project order.
void print_trace(Project* project) {
    for (const Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind < VAR_INPUT || v->kind > VAR_OUTPUT || v->eval_level < 0) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            std::printf("%s.%s=%u\n", v->name, m->name, static_cast<unsigned>(m->grade));
        }
    }
}

// One step; false (status 1) when it fails.
bool step(Project* project, EvalPlatform& platform) {
    const int boxes_before = platform.boxes;
    if (!simulation_step(project)) {
        if (platform.boxes == boxes_before) {
            std::fprintf(stderr, "eval: the simulation step failed\n");
        }
        cli_exit_status() = 1;
        return false;
    }
    return true;
}

int run_csv(Project* project, EvalPlatform& platform, const EvalOptions& options) {
    std::string table;
    if (!cli_read_text(options.csv, kCsvReadLimit, &table)) {
        return 1;
    }
    std::istringstream in(table);
    auto unreadable = [&options]() {
        std::fprintf(stderr, "%s: cannot be read\n", options.csv.c_str());
        return cli_exit_status() = 1;
    };
    std::string line;
    std::vector<Variable*> columns;
    std::vector<std::string> names;
    while (std::getline(in, line) && trim(line).empty()) {
    }
    if (in.bad()) {
        return unreadable();
    }
    if (trim(line).empty()) {
        return usage_error("\"" + options.csv + "\" has no header row");
    }
    // Spreadsheets often start their CSV with a byte-order mark.
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) {
        line.erase(0, 3);
    }
    names = split_csv(line);
    for (const std::string& name : names) {
        Variable* v = find_input(project, name, options.csv + ": ");
        if (!v) {
            return 2;
        }
        columns.push_back(v);
    }

    // Read and check every row before the first step.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<double>> values;
    int line_no = 1;
    while (std::getline(in, line)) {
        ++line_no;
        if (trim(line).empty()) {
            continue;
        }
        std::vector<std::string> fields = split_csv(line);
        std::vector<double> reals(fields.size());
        bool ok = fields.size() == columns.size();
        for (std::size_t i = 0; ok && i < fields.size(); ++i) {
            ok = parse_real(fields[i], &reals[i]);
        }
        if (!ok) {
            return usage_error(options.csv + ": unparsable CSV row " + std::to_string(line_no) +
                               ": \"" + trim(line) + "\"");
        }
        rows.push_back(std::move(fields));
        values.push_back(std::move(reals));
    }
    if (in.bad()) {
        return unreadable();
    }

    const std::vector<Variable*> outputs = final_outputs(project);
    std::string header;
    for (std::size_t i = 0; i < names.size(); ++i) {
        header += (i ? "," : "") + names[i];
    }
    for (const Variable* v : outputs) {
        header += (header.empty() ? "" : ",") + std::string(v->name);
    }
    std::printf("%s\n", header.c_str());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            variable_value_to_index(columns[i], values[r][i]);
        }
        if (!step(project, platform)) {
            return 1;
        }
        std::string out;
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            out += (i ? "," : "") + rows[r][i];
        }
        for (const Variable* v : outputs) {
            out += (out.empty() ? "" : ",") + format_value(v, options.index);
        }
        std::printf("%s\n", out.c_str());
        if (options.trace) {
            print_trace(project);
        }
    }
    return 0;
}

int run_eval(const EvalOptions& options) {
    CliProject project;
    if (!project || !cli_load_project(options.project, project.get())) {
        return cli_exit_status() = 1;
    }
    for (const std::string& assignment : options.inputs) {
        const std::size_t eq = assignment.rfind('=');
        if (eq == std::string::npos) {
            return usage_error("--in expects NAME=VALUE, got \"" + assignment + "\"");
        }
        Variable* v = find_input(project.get(), assignment.substr(0, eq));
        if (!v) {
            return 2;
        }
        double value = 0.0;
        if (!parse_real(assignment.substr(eq + 1), &value)) {
            return usage_error("unparsable value \"" + assignment.substr(eq + 1) + "\" for \"" +
                               std::string(v->name) + "\"");
        }
        variable_value_to_index(v, value);
    }

    EvalPlatform platform;
    simulator_init();
    int status = 0;
    if (!options.csv.empty()) {
        status = run_csv(project.get(), platform, options);
    } else if (!step(project.get(), platform)) {
        status = 1;
    } else {
        for (const Variable* v : final_outputs(project.get())) {
            std::printf("%s=%s\n", v->name, format_value(v, options.index).c_str());
        }
        if (options.trace) {
            print_trace(project.get());
        }
    }
    simulator_shutdown();
    return cli_exit_status() = status;
}

}  // namespace

void add_eval_command(CLI::App& app) {
    auto options = std::make_shared<EvalOptions>();
    CLI::App* eval = app.add_subcommand("eval", "Run simulation steps and print the outputs");
    eval->add_option("project", options->project, "Project file (.fp)")->required();
    eval->add_option("--in", options->inputs, "Set input variable NAME to VALUE (repeatable)")
        ->type_name("NAME=VALUE");
    eval->add_option("--csv", options->csv,
                     "One step per row; the first row names the input variables");
    eval->add_flag("--index", options->index, "Print grid indices instead of values");
    eval->add_flag("--trace", options->trace, "Print every attribute grade after each step");
    eval->callback([options]() { run_eval(*options); });
}
