#pragma once
// The exchange commands' shared roads. Import (import-fcl, import-fis): read the text,
// build the project, print what was accepted but not followed as
// "FILE:LINE:COLUMN: warning: ..." and each approximation as
// "FILE:LINE:COLUMN: approximation: ... (largest deviation in grade: D)"
// on stderr, and save the project; a refusal prints "FILE:LINE:COLUMN:
// message", writes nothing and sets the exit status to 1.

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/fcl_import.h"

struct CliImportOptions {
    std::string in;
    std::string out;
    int resolution = 256;
    int points = kFclCurvePoints;
    bool strict = false;
};

using CliImporter = bool (*)(std::string_view text, const FclImportOptions& options,
                             Project* project, FclDiag* error, FclImportReport* report);

void cli_run_import(const CliImportOptions& options, CliImporter importer);

// Export (export-fcl, export-fis): load the project, write the text;
// changed names are printed as "FILE: warning: ...", a refusal as "FILE:
// cannot be written as FORMAT: ..." with exit status 1 and no file.
using CliExporter = bool (*)(const Project* project, std::string* text, std::string* error,
                             std::vector<std::string>* warnings);
void cli_run_export(const std::string& in, const std::string& out, const char* format,
                    CliExporter exporter);

// Adds the command `name` "IN OUT [--resolution N] [--points N]
// [--strict]" that runs cli_run_import with `importer`.
void cli_add_import_command(CLI::App& app, const char* name, const char* description,
                            const char* in_help, CliImporter importer);

// Adds the command `name` "IN OUT" that runs cli_run_export.
void cli_add_export_command(CLI::App& app, const char* name, const char* description,
                            const char* out_help, const char* format, CliExporter exporter);

// "FILE:LINE:COLUMN", or FILE alone for a diagnostic without a position.
std::string cli_where(const std::string& file, const FclPos& pos);
