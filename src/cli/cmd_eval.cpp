#include "cli/commands.h"

void add_eval_command(CLI::App&) {}
