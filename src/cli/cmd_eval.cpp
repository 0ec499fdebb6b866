// orbweaver-cli eval: simulation steps on a project from the command line.
//
//   eval PROJECT.fp [--in NAME=VALUE]... [--csv FILE] [--index] [--trace]
//
// --csv - reads the table from standard input.
//
// Exit status 2 for an unknown or non-input variable, a value that is no
// finite number, an unparsable CSV row or a column named twice (the table:
// cli/eval_csv.h); 1 for a read failure or a failing step.

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/eval_csv.h"
#include "engine/simulator.h"
#include "engine/trace_history.h"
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

// What eval prints on stdout, collected and written in large pieces.
class Output {
  public:
    ~Output() { flush(); }
    std::string& text() { return text_; }
    // Writes out what has gathered once it is large.
    void spill() {
        if (text_.size() >= kSpill) {
            flush();
        }
    }
    void flush() {
        std::fwrite(text_.data(), 1, text_.size(), stdout);
        std::fflush(stdout);
        text_.clear();
    }

  private:
    static constexpr std::size_t kSpill = std::size_t{1} << 20;
    std::string text_;
};

// The boxes a step shows become lines on stderr, after what stdout has
// gathered so far; counting them tells a silent failure from a reported one.
class EvalPlatform : public ScopedPlatform {
  public:
    explicit EvalPlatform(Output& out) : out_(out) {}
    int message_box(Window, const std::string& text, const std::string&,
                    std::uint32_t style) override {
        out_.flush();
        std::fprintf(stderr, "%s\n", text.c_str());
        ++boxes;
        return message_box_default_answer(style);
    }
    // Before a line on stderr of its own.
    void flush_output() { out_.flush(); }
    int boxes = 0;

  private:
    Output& out_;
};

int usage_error(const std::string& text) {
    std::fprintf(stderr, "eval: %s\n", text.c_str());
    return cli_exit_status() = 2;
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

// The crisp value as "%.6g" prints it, or the grid index.
void append_value(std::string& out, const Variable* v, bool index) {
    char text[64];
    const auto result =
        index ? std::to_chars(text, text + sizeof text, static_cast<unsigned>(v->value_index))
              : std::to_chars(text, text + sizeof text, variable_index_to_value(v),
                              std::chars_format::general, 6);
    out.append(text, result.ptr);
}

std::string format_value(const Variable* v, bool index) {
    std::string text;
    append_value(text, v, index);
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
void print_trace(Project* project, std::string& out) {
    for (const Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind < VAR_INPUT || v->kind > VAR_OUTPUT || v->eval_level < 0) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            char grade[8];
            const auto end = std::to_chars(grade, grade + sizeof grade, unsigned{m->grade}).ptr;
            out.append(v->name).append(".").append(m->name).append("=").append(grade, end);
            out += '\n';
        }
    }
}

// One step; false (status 1) when it fails.
bool step(Project* project, EvalPlatform& platform) {
    const int boxes_before = platform.boxes;
    if (!simulation_step(project)) {
        if (platform.boxes == boxes_before) {
            platform.flush_output();
            std::fprintf(stderr, "eval: the simulation step failed\n");
        }
        cli_exit_status() = 1;
        return false;
    }
    return true;
}

int run_csv(Project* project, EvalPlatform& platform, Output& output, const EvalOptions& options) {
    std::string bytes;
    if (options.csv == "-" ? !cli_read_stdin(kCsvReadLimit, &bytes)
                           : !cli_read_text(options.csv, kCsvReadLimit, &bytes)) {
        return 1;
    }
    EvalCsvTable table;
    std::string error;
    if (!eval_csv_parse(bytes, project, options.csv, &table, &error)) {
        return usage_error(error);
    }

    const std::vector<Variable*> outputs = final_outputs(project);
    std::string& out = output.text();
    const char* separator = "";
    for (const std::string& name : table.header.names) {
        trace_csv_append_name(out.append(separator), name);
        separator = ",";
    }
    for (const Variable* v : outputs) {
        trace_csv_append_name(out.append(separator), v->name);
        separator = ",";
    }
    out += '\n';
    const std::size_t width = table.header.columns.size();
    const std::size_t rows = width ? table.fields.size() / width : 0;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t i = 0; i < width; ++i) {
            variable_value_to_index(table.header.columns[i], table.values[r * width + i]);
        }
        if (!step(project, platform)) {
            return 1;
        }
        separator = "";
        for (std::size_t i = 0; i < width; ++i) {
            out.append(separator).append(table.fields[r * width + i]);
            separator = ",";
        }
        for (const Variable* v : outputs) {
            out.append(separator);
            append_value(out, v, options.index);
            separator = ",";
        }
        out += '\n';
        if (options.trace) {
            print_trace(project, out);
        }
        output.spill();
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
        if (!eval_parse_real(assignment.substr(eq + 1), &value)) {
            return usage_error("unparsable value \"" + assignment.substr(eq + 1) + "\" for \"" +
                               std::string(v->name) + "\"");
        }
        variable_value_to_index(v, value);
    }

    Output output;
    EvalPlatform platform(output);
    simulator_init(project.get());
    int status = 0;
    if (!options.csv.empty()) {
        status = run_csv(project.get(), platform, output, options);
    } else if (!step(project.get(), platform)) {
        status = 1;
    } else {
        for (const Variable* v : final_outputs(project.get())) {
            output.text().append(v->name).append("=").append(format_value(v, options.index));
            output.text() += '\n';
        }
        if (options.trace) {
            print_trace(project.get(), output.text());
        }
    }
    output.flush();
    simulator_shutdown(project.get());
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
                     "One step per row; the first row names the input variables (- for "
                     "standard input)");
    eval->add_flag("--index", options->index, "Print grid indices instead of values");
    eval->add_flag("--trace", options->trace, "Print every attribute grade after each step");
    eval->callback([options]() { run_eval(*options); });
}
