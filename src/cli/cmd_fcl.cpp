// orbweaver-cli import-fcl and export-fcl.
//
//   import-fcl IN.fcl OUT.fp [--resolution N]   build a project from FCL
//   export-fcl IN.fp OUT.fcl                    write a project as FCL
//
// Faults in the text are printed as "FILE:LINE:COLUMN: message", warnings
// as "FILE:LINE:COLUMN: warning: message"; a failed command writes nothing
// and ends with status 1.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "cli/cli_project.h"
#include "cli/commands.h"
#include "exchange/fcl_export.h"
#include "exchange/fcl_import.h"
#include "model/project.h"

namespace {

std::string where(const std::string& file, const FclPos& pos) {
    if (pos.line == 0) {
        return file;
    }
    return file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

bool read_text(const std::string& path, std::string* text) {
    // A folder opens as a stream but reads as nothing: no "empty text" for it.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

// Writes through a temporary file beside the target, so that a failure
// leaves an old file as it was.
bool write_text(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out << text;
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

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
    if (!read_text(o.in, &text)) {
        fail(o.in + ": cannot be read");
        return;
    }
    CliProject project;
    if (!project) {
        return;
    }
    FclDiag error;
    std::vector<FclDiag> warnings;
    const bool ok = fcl_import(text, static_cast<std::uint16_t>(o.resolution), project.get(),
                               &error, &warnings);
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
    if (!project || !cli_load_project(o.in, project.get())) {
        return;
    }
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    const bool ok = fcl_export(project.get(), &text, &error, &warnings);
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", o.in.c_str(), w.c_str());
    }
    if (!ok) {
        fail(o.in + ": cannot be written as FCL: " + error);
        return;
    }
    if (!write_text(o.out, text)) {
        fail(o.out + ": cannot be written");
    }
}

}  // namespace

void add_fcl_commands(CLI::App& app) {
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
