// orbweaver-cli import-fis and export-fis.
//
//   import-fis IN.fis OUT.fp [--resolution N] [--points N] [--strict]
//                              build a project from a .fis file
//   export-fis IN.fp OUT.fis   write a project as a .fis file
//
// Faults in the text are printed as "FILE:LINE:COLUMN: message", warnings
// and approximations as cli_exchange.h says; a failed command writes
// nothing and ends with status 1.

#include "cli/cli_exchange.h"
#include "cli/commands.h"
#include "exchange/fis_export.h"
#include "exchange/fis_import.h"

void add_fis_commands(CLI::App& app) {
    cli_add_import_command(app, "import-fis", "Build a project from a .fis file",
                           ".fis file to read", &fis_import);
    cli_add_export_command(app, "export-fis", "Write a project as a .fis file",
                           ".fis file to write", ".fis", &fis_export);
}
