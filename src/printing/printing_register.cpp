#include "printing/printing_register.h"

#include "printing/print_job.h"
#include "shell/commands.h"
#include "shell/window_kinds.h"

void printing_register(WindowKinds& kinds) {
    kinds.commands[CMD_PRINT] = print_project;
}
