// orbweaver-cli import-fcl and export-fcl.
//
//   import-fcl IN.fcl OUT.fp [--resolution N] [--points N] [--strict]
//                              build a project from FCL
//   export-fcl IN.fp OUT.fcl   write a project as FCL
//
// Faults in the text are printed as "FILE:LINE:COLUMN: message", warnings
// and approximations as cli_exchange.h says; a failed command writes
// nothing and ends with status 1.

#include "cli/cli_exchange.h"
#include "cli/commands.h"
#include "exchange/fcl_export.h"
#include "exchange/fcl_import.h"

void add_fcl_commands(CLI::App& app) {
    cli_add_import_command(app, "import-fcl", "Build a project from an FCL (IEC 61131-7) file",
                           "FCL file to read", static_cast<CliImporter>(&fcl_import));
    cli_add_export_command(app, "export-fcl", "Write a project as an FCL file", "FCL file to write",
                           "FCL", &fcl_export);
}
