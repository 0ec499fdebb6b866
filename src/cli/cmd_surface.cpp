// orbweaver-cli surface: the control surface of one output as a table or a
// picture, the same numbers and pixels as the window "Kennfeld".
//
//   surface PROJECT.fp --output OUT --x IN1 [--y IN2] [--at IN=VALUE]...
//           [--resolution N] [--levels K] (--csv FILE | --png FILE)
//
// The table has eval --csv's form: the inputs' columns, then the output's,
// row by row from the lowest x (and y); fed back to eval --csv (with the
// held inputs as --in) it gives the same output column wherever a rule
// fires. The input values are written as the shortest text that reads back
// as the same number, so they land on the same grid points. --csv - writes
// to standard output.
//
// Exit status 2 for an unknown variable, a variable of the wrong kind or an
// unparsable value; 1 for a read or write failure or a failing evaluation.

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/eval_csv.h"
#include "engine/trace_history.h"
#include "foundation/safe_file.h"
#include "model/project.h"
#include "platform/scoped_platform.h"
#include "surface/surface.h"
#include "surface/surface_image.h"

namespace {

struct SurfaceOptions {
    std::string project;
    std::string output;
    std::string x;
    std::string y;
    std::vector<std::string> at;
    int resolution = 0;
    int levels = 8;
    int width = 600;
    int height = 480;
    std::string csv;
    std::string png;
};

int usage_error(const std::string& text) {
    std::fprintf(stderr, "surface: %s\n", text.c_str());
    return cli_exit_status() = 2;
}

const Variable* find_variable(Project* p, const std::string& name, bool input, const char* option) {
    const Variable* v = variable_find(p->variables, name.c_str());
    if (!v) {
        usage_error(std::string(option) + ": unknown variable \"" + name + "\"");
        return nullptr;
    }
    const bool ok =
        input ? v->kind == VAR_INPUT : v->kind == VAR_INTERMEDIATE || v->kind == VAR_OUTPUT;
    if (!ok) {
        usage_error(std::string(option) + ": variable \"" + name + "\" is not " +
                    (input ? "an input" : "a rule output"));
        return nullptr;
    }
    return v;
}

void append_shortest(std::string& out, double value) {
    char text[64];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void append_eval_value(std::string& out, double value) {
    char text[64];
    out.append(text,
               std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr);
}

std::string surface_csv(const Surface& s) {
    std::string out;
    trace_csv_append_name(out, s.x->name);
    if (s.y) {
        trace_csv_append_name(out.append(","), s.y->name);
    }
    trace_csv_append_name(out.append(","), s.output->name);
    out += '\n';
    for (std::size_t c = 0; c < s.columns(); ++c) {
        for (std::size_t r = 0; r < s.rows(); ++r) {
            append_shortest(out, surface_value_at(s.x, s.xs[c]));
            if (s.y) {
                append_shortest(out.append(","), surface_value_at(s.y, s.ys[r]));
            }
            append_eval_value(out.append(","), s.value[s.at(c, r)]);
            out += '\n';
        }
    }
    return out;
}

int run_surface(const SurfaceOptions& o) {
    if (o.csv.empty() == o.png.empty()) {
        return usage_error("give one of --csv and --png");
    }
    CliProject project;
    if (!project || !cli_load_project(o.project, project.get())) {
        return cli_exit_status() = 1;
    }
    Project* p = project.get();
    SurfaceRequest request;
    request.resolution = o.resolution;
    if (!(request.output = find_variable(p, o.output, false, "--output")) ||
        !(request.x = find_variable(p, o.x, true, "--x")) ||
        (!o.y.empty() && !(request.y = find_variable(p, o.y, true, "--y")))) {
        return 2;
    }
    if (request.x == request.y) {
        return usage_error("--x and --y name the same variable");
    }
    for (const std::string& assignment : o.at) {
        const std::size_t eq = assignment.rfind('=');
        if (eq == std::string::npos) {
            return usage_error("--at expects NAME=VALUE, got \"" + assignment + "\"");
        }
        const Variable* v = find_variable(p, assignment.substr(0, eq), true, "--at");
        double value = 0.0;
        if (!v) {
            return 2;
        }
        if (!eval_parse_real(assignment.substr(eq + 1), &value)) {
            return usage_error("unparsable value \"" + assignment.substr(eq + 1) + "\" for \"" +
                               std::string(v->name) + "\"");
        }
        request.held.emplace_back(v, variable_index_for(v, value));
    }

    ScopedPlatform quiet;
    Surface s;
    const SurfaceStatus status = surface_compute(*p, request, &s);
    if (status != SurfaceStatus::Ok) {
        std::fprintf(stderr, "surface: the evaluation failed (error %d)\n", s.error);
        return cli_exit_status() = 1;
    }
    if (!o.csv.empty()) {
        const std::string text = surface_csv(s);
        if (o.csv == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return cli_exit_status() = 0;
        }
        return cli_exit_status() = cli_write_text(o.csv, text) ? 0 : 1;
    }
    if (o.width < 1 || o.height < 1 || o.width > 8192 || o.height > 8192) {
        return usage_error("--width and --height expect 1 … 8192 pixels");
    }
    const std::vector<double> levels =
        surface_levels(request.output->lower_bound, request.output->upper_bound, o.levels);
    SurfaceImage image;
    surface_render(s, levels, o.width, o.height, &image);
    const std::vector<std::uint8_t> png = png_encode(image);
    return cli_exit_status() =
               cli_written(o.png, safe_file_write(o.png.c_str(), png.data(), png.size())) ? 0 : 1;
}

}  // namespace

void add_surface_command(CLI::App& app) {
    auto o = std::make_shared<SurfaceOptions>();
    CLI::App* cmd = app.add_subcommand("surface", "Write the control surface of an output");
    cmd->add_option("project", o->project, "Project file (.fp)")->required();
    cmd->add_option("--output", o->output, "The output variable")->required();
    cmd->add_option("--x", o->x, "The input along the horizontal axis")->required();
    cmd->add_option("--y", o->y, "The input along the vertical axis (none: the curve)");
    cmd->add_option("--at", o->at, "Hold input NAME at VALUE (repeatable)")
        ->type_name("NAME=VALUE");
    cmd->add_option("--resolution", o->resolution, "Samples per axis (default: every grid point)")
        ->check(CLI::Range(0, 32767));
    cmd->add_option("--levels", o->levels, "About this many contour levels")
        ->check(CLI::Range(0, 100));
    cmd->add_option("--width", o->width, "Width of the picture in pixels");
    cmd->add_option("--height", o->height, "Height of the picture in pixels");
    cmd->add_option("--csv", o->csv, "Write the table (- for standard output)");
    cmd->add_option("--png", o->png, "Write the picture");
    cmd->callback([o]() { run_surface(*o); });
}
