#include "cli/cli_exchange.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "cli/cli_files.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "foundation/bounded_read.h"
#include "model/project.h"

std::string cli_where(const std::string& file, const FclPos& pos) {
    if (pos.line == 0) {
        return file;
    }
    return file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

void cli_run_import(const CliImportOptions& o, CliImporter importer) {
    std::string text;
    if (!cli_read_text(o.in, kTextReadLimit, &text)) {
        return;
    }
    CliProject project;
    if (!project) {
        return;
    }
    FclImportOptions options;
    options.resolution = static_cast<std::uint16_t>(o.resolution);
    options.curve_points = o.points;
    options.strict = o.strict;
    FclDiag error;
    FclImportReport report;
    const bool ok = importer(text, options, project.get(), &error, &report);
    for (const FclDiag& w : report.warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", cli_where(o.in, w.pos).c_str(),
                     w.message.c_str());
    }
    for (const FclApproximation& a : report.approximations) {
        std::string line = cli_where(o.in, a.pos) + ": approximation: " + a.message;
        if (a.deviation >= 0.0) {
            char deviation[32];
            std::snprintf(deviation, sizeof deviation, "%.4f", a.deviation);
            line += std::string(" (largest deviation in grade: ") + deviation + ")";
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", cli_where(o.in, error.pos).c_str(), error.message.c_str());
        cli_exit_status() = 1;
        return;
    }
    cli_save_project(project.get(), o.out);
}

void cli_run_export(const std::string& in, const std::string& out, const char* format,
                    CliExporter exporter) {
    CliProject project;
    if (!project || !cli_load_project(in, project.get())) {
        return;
    }
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    const bool ok = exporter(project.get(), &text, &error, &warnings);
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", in.c_str(), w.c_str());
    }
    if (!ok) {
        std::fprintf(stderr, "%s: cannot be written as %s: %s\n", in.c_str(), format,
                     error.c_str());
        cli_exit_status() = 1;
        return;
    }
    cli_write_text(out, text);
}

void cli_add_import_command(CLI::App& app, const char* name, const char* description,
                            const char* in_help, CliImporter importer) {
    auto options = std::make_shared<CliImportOptions>();
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("IN", options->in, in_help)->required();
    command->add_option("OUT", options->out, "Project file to write (.fp)")->required();
    command
        ->add_option("--resolution", options->resolution,
                     "Grid points of variables the file gives none for")
        ->check(CLI::Range(2, 32767))
        ->default_val(256);
    command
        ->add_option("--points", options->points,
                     "Most points of the polyline a curved membership function becomes")
        ->check(CLI::Range(2, 32767))
        ->default_val(kFclCurvePoints);
    command->add_flag("--strict", options->strict,
                      "Refuse whatever can only be approximated (curved forms, hedges, other "
                      "operators, long names)");
    command->callback([options, importer] { cli_run_import(*options, importer); });
}

void cli_add_export_command(CLI::App& app, const char* name, const char* description,
                            const char* out_help, const char* format, CliExporter exporter) {
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("IN", files->first, "Project file to read (.fp)")->required();
    command->add_option("OUT", files->second, out_help)->required();
    command->callback([files, format, exporter] {
        cli_run_export(files->first, files->second, format, exporter);
    });
}
