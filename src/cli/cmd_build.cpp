// orbweaver-cli build: a project from its JSON text.
//
//   build IN.json OUT.fp
//
// IN.json is what `info --json` prints (docs/project-json.md). Exit status 1
// when a file cannot be read or written or the JSON is refused; the message
// names the place in the JSON ("IN.json: variables[2].members[0]: ...").

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/project_json.h"
#include "foundation/bounded_read.h"

namespace {

struct BuildOptions {
    std::string in;
    std::string out;
};

void refuse(const std::string& file, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    cli_exit_status() = 1;
}

// "LINE:COLUMN" of a byte offset, both from 1.
std::string line_and_column(const std::string& text, std::size_t offset) {
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return std::to_string(line) + ":" + std::to_string(offset - line_start + 1);
}

void run_build(const BuildOptions& options) {
    std::string text;
    if (!cli_read_text(options.in, kTextReadLimit, &text)) {
        return;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts from 1 and points just past the offending byte.
        refuse(options.in, line_and_column(text, e.byte ? e.byte - 1 : 0) + ": no valid JSON");
        return;
    }
    CliProject project;
    if (!project) {
        refuse(options.in, "out of memory");
        return;
    }
    std::string error;
    if (!project_from_json(doc, project.get(), &error)) {
        refuse(options.in, error);
        return;
    }
    cli_save_project(project.get(), options.out);
}

}  // namespace

void add_build_command(CLI::App& app) {
    auto options = std::make_shared<BuildOptions>();
    CLI::App* build =
        app.add_subcommand("build", "Write a project from its JSON text (what info --json prints)");
    build->add_option("in", options->in, "JSON file to read")->required();
    build->add_option("out", options->out, "Project file to write (.fp)")->required();
    build->callback([options] { run_build(*options); });
}
