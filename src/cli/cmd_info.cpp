#include "cli/commands.h"

void add_info_commands(CLI::App&) {}
