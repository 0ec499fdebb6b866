#include "cli/commands.h"

void add_fcl_commands(CLI::App&) {}
