// orbweaver-cli eval: simulation steps on a project from the command line.
//
//   eval PROJECT.fp [--in NAME=VALUE]... [--csv FILE [--jobs N]] [--index] [--trace]
//
// --csv - reads the table from standard input. The table is read, evaluated
// and written piece by piece, so its length does not matter; --jobs spreads
// the rows over threads, with the same output.
//
// Exit status 2 for an unknown or non-input variable, a value that is no
// finite number, an unparsable CSV row or a column named twice (the table:
// cli/eval_csv.h); 1 for a read failure or a failing step. The rows before
// a failing step have been written. Of a refused table nothing is written
// when the refused row begins in its first MiB, and the rows before it
// otherwise: a large table is not held back whole.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/eval_csv.h"
#include "cli/eval_jobs.h"
#include "cli/eval_value_text.h"
#include "engine/evaluation.h"
#include "engine/simulator.h"
#include "engine/trace_history.h"
#include "foundation/file_status.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "platform/scoped_platform.h"

namespace {

struct EvalOptions {
    std::string project;
    std::vector<std::string> inputs;
    std::string csv;
    unsigned jobs = 1;
    bool index = false;
    bool trace = false;
};

// What eval prints on stdout, collected and written in large pieces; held
// back (not spilled) until released. A failed write is kept (stdout may be
// a full disk), and nothing is written after it.
class Output {
  public:
    ~Output() { flush(); }
    std::string& text() { return text_; }
    void release() { held_ = false; }
    // Writes out what has gathered once it is large.
    void spill() {
        if (!held_ && text_.size() >= kSpill) {
            flush();
        }
    }
    void flush() {
        if (error_ == 0 && (std::fwrite(text_.data(), 1, text_.size(), stdout) != text_.size() ||
                            std::fflush(stdout) != 0)) {
            error_ = errno != 0 ? errno : EIO;
        }
        text_.clear();
    }
    void discard() { text_.clear(); }
    // The errno of the failed write, 0 while none failed.
    int error() const { return error_; }

  private:
    static constexpr std::size_t kSpill = std::size_t{1} << 20;
    std::string text_;
    bool held_ = true;
    int error_ = 0;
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

std::string format_value(const Variable* v, bool index) {
    std::string text;
    EvalValueTexts(v, index).append(text, v->value_index);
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

// The output of a refused table starts only this far into it.
constexpr std::size_t kHoldBack = std::size_t{1} << 20;
// The pieces the table is read in: one at a time, or one per thread.
constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::size_t kJobPiece = std::size_t{256} << 10;

// A table on its way through.
struct CsvRun {
    Project* project;
    EvalPlatform& platform;
    Output& output;
    const EvalOptions& options;
    EvalCsvHeader header;
    std::vector<Variable*> outputs;
    std::vector<EvalValueTexts> texts;
    std::vector<std::string_view> fields;
    std::vector<double> values;
};

// A row refused at byte `offset` of the table, with the exit status 2.
int refuse(CsvRun& run, std::size_t offset, long row, const std::string& reason) {
    if (offset < kHoldBack) {
        run.output.discard();
    } else {
        run.output.flush();
    }
    return usage_error(eval_csv_row_message(run.options.csv, row, reason));
}

// A table the reader could not go on with (a line too long, or a read
// failure), as a refused row is handled.
int reader_failed(CsvRun& run, const EvalCsvReader& reader, const std::string& error) {
    if (reader.offset() < kHoldBack) {
        run.output.discard();
    } else {
        run.output.flush();
    }
    if (reader.read_failed()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return cli_exit_status() = 1;
    }
    return usage_error(error);
}

// The lines of `piece` from byte `pos`, the first of them row `*row`, one
// step each on the model. 0 while all goes well, or the exit status.
int step_lines(CsvRun& run, const EvalPiece& piece, std::size_t pos, long* row) {
    const std::string_view all = piece.lines;
    std::string& out = run.output.text();
    std::string reason;
    const std::size_t width = run.header.columns.size();
    while (pos < all.size()) {
        const std::size_t newline = all.find('\n', pos);
        const std::size_t end = newline == std::string_view::npos ? all.size() : newline;
        const std::string_view line = all.substr(pos, end - pos);
        const std::size_t offset = piece.offset + pos;
        pos = newline == std::string_view::npos ? all.size() : newline + 1;
        const long at = (*row)++;
        if (eval_csv_blank(line)) {
            continue;
        }
        if (!eval_csv_row(line, run.header, run.fields.data(), run.values.data(), &reason)) {
            return refuse(run, offset, at, reason);
        }
        if (offset >= kHoldBack) {
            run.output.release();
        }
        for (std::size_t i = 0; i < width; ++i) {
            variable_value_to_index(run.header.columns[i], run.values[i]);
        }
        if (!step(run.project, run.platform)) {
            return 1;
        }
        for (std::size_t i = 0; i < width; ++i) {
            if (i > 0) {
                out += ',';
            }
            out.append(run.fields[i]);
        }
        for (std::size_t k = 0; k < run.outputs.size(); ++k) {
            out += ',';
            run.texts[k].append(out, run.outputs[k]->value_index);
        }
        out += '\n';
        if (run.options.trace) {
            print_trace(run.project, out);
        }
        run.output.spill();
        if (run.output.error() != 0) {
            return 1;
        }
    }
    return 0;
}

// The rows of the table after `row` - 1, one step each on the model.
int step_table(CsvRun& run, EvalCsvReader& reader, long row) {
    EvalPiece piece;
    std::string error;
    while (true) {
        if (!reader.next(kPiece, &piece.lines, &piece.offset, &error)) {
            return reader_failed(run, reader, error);
        }
        if (piece.lines.empty()) {
            return 0;
        }
        if (const int status = step_lines(run, piece, 0, &row)) {
            return status;
        }
    }
}

// Whether the rows may run on several threads: the order stands and the
// step shows no message of its own in every row (error 39).
bool jobs_possible(Project* project) {
    ProjectEvaluation* evaluation = project_evaluation(project);
    if (!evaluation) {
        return false;
    }
    const EvaluationOrder& order = current_order(*evaluation, project);
    return !order.failed && order.wrong_kind.empty() && simulator_acceptrules(project);
}

// The rows a piece per thread at a time, a few pieces ahead; what the
// model must evaluate itself (a row whose step shows a message or fails)
// and all after it goes on one step at a time.
int jobs_table(CsvRun& run, EvalCsvReader& reader, long row, unsigned threads) {
    EvalJobs jobs(run.project, run.header, run.options.index, run.options.trace, threads);
    const std::size_t ahead = 2 * std::size_t{threads};
    bool ended = false;
    std::string error;
    EvalPiece piece;
    EvalStop stop;
    std::vector<EvalPiece> rest;
    while (true) {
        while (!ended && jobs.pending() < ahead) {
            EvalPiece next;
            if (!reader.next(kJobPiece, &next.lines, &next.offset, &error) || next.lines.empty()) {
                // The pieces read so far first, as one thread would.
                ended = true;
                break;
            }
            next.row = row;
            row += static_cast<long>(std::count(next.lines.begin(), next.lines.end(), '\n'));
            if (next.lines.back() != '\n') {
                ++row;
            }
            jobs.submit(std::move(next));
        }
        if (jobs.pending() == 0) {
            break;
        }
        jobs.take(&piece, &run.output.text(), &stop, &rest);
        if (stop.kind == EvalStop::none && piece.offset + piece.lines.size() >= kHoldBack) {
            run.output.release();
        }
        run.output.spill();
        if (run.output.error() != 0) {
            return 1;
        }
        if (stop.kind == EvalStop::refused) {
            return refuse(run, piece.offset + stop.pos, stop.row, stop.reason);
        }
        if (stop.kind == EvalStop::model) {
            jobs.to_model();
            long at = stop.row;
            if (const int status = step_lines(run, piece, stop.pos, &at)) {
                return status;
            }
            for (const EvalPiece& p : rest) {
                if (const int status = step_lines(run, p, 0, &at)) {
                    return status;
                }
            }
            if (!ended) {
                return step_table(run, reader, at);
            }
            break;
        }
    }
    return error.empty() ? 0 : reader_failed(run, reader, error);
}

int run_csv(Project* project, EvalPlatform& platform, Output& output, const EvalOptions& options) {
    EvalCsvReader reader;
    std::string error;
    std::string line;
    if (!reader.open(options.csv, &error) || !reader.header(&line, &error)) {
        if (reader.read_failed()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return cli_exit_status() = 1;
        }
        return usage_error(error);
    }
    CsvRun run{project, platform, output, options, {}, final_outputs(project), {}, {}, {}};
    std::string reason;
    if (!eval_csv_header(line, project, &run.header, &reason)) {
        return usage_error(options.csv + ": " + reason);
    }
    for (const Variable* v : run.outputs) {
        run.texts.emplace_back(v, options.index);
    }
    run.fields.resize(run.header.columns.size());
    run.values.resize(run.header.columns.size());

    std::string& out = output.text();
    const char* separator = "";
    for (const std::string& name : run.header.names) {
        trace_csv_append_name(out.append(separator), name);
        separator = ",";
    }
    for (const Variable* v : run.outputs) {
        trace_csv_append_name(out.append(separator), v->name);
        separator = ",";
    }
    out += '\n';
    // Rows are counted from the header, which is row 1.
    const unsigned threads = eval_jobs_threads(options.jobs);
    if (threads > 1 && jobs_possible(project)) {
        return jobs_table(run, reader, 2, threads);
    }
    return step_table(run, reader, 2);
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
    if (output.error() != 0) {
        std::fprintf(stderr, "-: cannot be written: %s\n",
                     file_status_text(file_status_from_errno(output.error())));
        status = 1;
    }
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
    eval->add_option("--jobs", options->jobs,
                     "Threads for the rows of --csv (default 1, 0: every core); the output is "
                     "the same")
        ->type_name("N")
        ->check(CLI::Range(0u, 256u));
    eval->add_flag("--index", options->index, "Print grid indices instead of values");
    eval->add_flag("--trace", options->trace, "Print every attribute grade after each step");
    eval->callback([options]() { run_eval(*options); });
}
