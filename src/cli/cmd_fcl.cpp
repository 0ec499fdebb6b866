// orbweaver-cli import-fcl and export-fcl.
//
//   import-fcl IN.fcl OUT.fp [--resolution N]   build a project from FCL
//   export-fcl IN.fp OUT.fcl                    write a project as FCL
//
// Faults in the text are printed as "FILE:LINE:COLUMN: message", warnings
// as "FILE:LINE:COLUMN: warning: message"; a failed command writes nothing
// and ends with status 1.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "exchange/fcl_export.h"
#include "exchange/fcl_import.h"
#include "foundation/bounded_read.h"
#include "model/project.h"

namespace {

std::string where(const std::string& file, const FclPos& pos) {
    if (pos.line == 0) {
        return file;
    }
    return file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

// Prints and sets the exit status but does not leave the command, so a caller has to return right
// after it.
void fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    cli_exit_status() = 1;
}

struct ImportOptions {
    std::string in;
    std::string out;
    int resolution = 256;
};

void run_import(const ImportOptions& o) {
    std::string text;
    if (!cli_read_text(o.in, kTextReadLimit, &text)) {
        return;
    }
    CliProject project;
    if (!project) {
        return;
    }
    FclDiag error;
    std::vector<FclDiag> warnings;
    // The cast loses nothing because the option check on --resolution admits 2 to 32767 only,
    // which fits 16 unsigned bits.
    const bool ok = fcl_import(text, static_cast<std::uint16_t>(o.resolution), project.get(),
                               &error, &warnings);
    // Printed before the result is looked at, so that warnings gathered ahead of a fault are shown
    // as well.
    for (const FclDiag& w : warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", where(o.in, w.pos).c_str(), w.message.c_str());
    }
    if (!ok) {
        fail(where(o.in, error.pos) + ": " + error.message);
        return;
    }
    cli_save_project(project.get(), o.out);
}

struct ExportOptions {
    std::string in;
    std::string out;
};

void run_export(const ExportOptions& o) {
    CliProject project;
    // The order matters: the load gets the project only once it is known to exist.
    if (!project || !cli_load_project(o.in, project.get())) {
        return;
    }
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    // The whole text is built in memory first, so OUT is not touched until the export has
    // succeeded.
    const bool ok = fcl_export(project.get(), &text, &error, &warnings);
    // Export warnings are plain strings without a position, hence the bare file name in front.
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", o.in.c_str(), w.c_str());
    }
    if (!ok) {
        fail(o.in + ": cannot be written as FCL: " + error);
        return;
    }
    cli_write_text(o.out, text);
}

}  // namespace

void add_fcl_commands(CLI::App& app) {
    // Shared ownership is needed because the callback runs at parse time, after this function has
    // returned. The lambda's copy keeps alive the fields that the options write into.
    auto import_opts = std::make_shared<ImportOptions>();
    CLI::App* import =
        app.add_subcommand("import-fcl", "Build a project from an FCL (IEC 61131-7) file");
    import->add_option("IN", import_opts->in, "FCL file to read")->required();
    import->add_option("OUT", import_opts->out, "Project file to write (.fp)")->required();
    import
        ->add_option("--resolution", import_opts->resolution,
                     "Grid points of variables the file gives none for")
        ->check(CLI::Range(2, 32767))
        ->default_val(256);
    import->callback([import_opts] { run_import(*import_opts);
});

auto export_opts = std::make_shared<ExportOptions>();
CLI::App* exp = app.add_subcommand("export-fcl", "Write a project as an FCL file");
exp->add_option("IN", export_opts->in, "Project file to read (.fp)")->required();
exp->add_option("OUT", export_opts->out, "FCL file to write")->required();
exp->callback([export_opts] { run_export(*export_opts); });
}
