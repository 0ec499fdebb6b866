#include "cli/commands.h"

void add_rules_commands(CLI::App&) {}
