// orbweaver-cli export-c: the project as a C controller.
//
//   export-c IN.fp OUT.c [--prefix NAME] [--vectors N]
//
// Writes OUT.c and its header beside it (OUT.h); when one of them fails,
// the old OUT.c stays. The names of the API start with NAME, by default made
// from OUT's base name. A project the generator cannot translate is reported
// with its message and nothing is written (status 1); output attributes
// without a rule are warnings. --vectors N also writes OUT_vectors.csv: N
// rows of inputs with the simulator's output indices, which the generated
// program checks itself against with --check.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "engine/simulator.h"
#include "exchange/c_source.h"
#include "exchange/c_source_vectors.h"
#include "foundation/errors.h"
#include "model/project.h"

namespace {

struct ExportOptions {
    std::string in;
    std::string out;
    std::string prefix;
    int vectors = 0;
};

// OUT.c → OUT_vectors.csv beside it.
std::string vectors_path(const std::string& source) {
    const std::size_t slash = source.rfind('/');
    const std::size_t dot = source.rfind('.');
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_ext ? source.substr(0, dot) : source) + "_vectors.csv";
}

void run_export(const ExportOptions& o) {
    const std::string prefix = o.prefix.empty() ? c_source_prefix_for(o.out) : o.prefix;
    if (!c_source_prefix_valid(prefix)) {
        std::fprintf(stderr,
                     "export-c: \"%s\" is no prefix (a letter, then letters, digits and single "
                     "underscores)\n",
                     prefix.c_str());
        cli_exit_status() = 2;
        return;
    }
    CliProject project;
    if (!project || !cli_load_project(o.in, project.get())) {
        return;
    }
    CSource out;
    CSourceMessage error;
    if (!c_source_generate(project.get(), prefix, &out, &error, c_source_header_path(o.out))) {
        const std::string text = error_text(error.code, ERR_CTX_CSOURCE, error.variable.c_str());
        std::fprintf(stderr, "%s: %s\n", o.in.c_str(), text.c_str());
        cli_exit_status() = 1;
        return;
    }
    for (const CSourceMessage& w : out.warnings) {
        const std::string text =
            error_text(w.code, ERR_CTX_NONE, w.variable.c_str(), w.member.c_str());
        std::fprintf(stderr, "%s: warning: %s\n", o.in.c_str(), text.c_str());
    }
    std::string failed;
    const FileStatus status = c_source_write(o.out, out, &failed);
    if (!cli_written(status == FileStatus::ok ? o.out : failed, status) || o.vectors == 0) {
        return;
    }
    std::string csv;
    std::string why;
    simulator_init(project.get());
    const bool made = c_source_vectors(project.get(), o.vectors, &csv, &why);
    simulator_shutdown(project.get());
    if (!made) {
        std::fprintf(stderr, "%s: no test vectors: %s\n", o.in.c_str(), why.c_str());
        cli_exit_status() = 1;
        return;
    }
    cli_write_text(vectors_path(o.out), csv);
}

}  // namespace

void add_c_source_command(CLI::App& app) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* cmd = app.add_subcommand("export-c", "Write the project as a C99 controller");
    cmd->add_option("IN", options->in, "Project file to read (.fp)")->required();
    cmd->add_option("OUT", options->out, "C file to write (the header goes beside it)")->required();
    cmd->add_option("--prefix", options->prefix, "Prefix of the generated names");
    cmd->add_option("--vectors", options->vectors,
                    "Also write OUT_vectors.csv: N rows with the simulator's outputs")
        ->check(CLI::Range(1, 10000000));
    cmd->callback([options]() { run_export(*options); });
}
