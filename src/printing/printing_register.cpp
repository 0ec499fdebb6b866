/*
 * Makes print_project the print dialog of the given WindowKinds registry.
 */
#include "printing/printing_register.h"

#include "printing/print_job.h"
#include "shell/window_kinds.h"

void printing_register(WindowKinds& kinds) {
    kinds.print_dialog = print_project;
}
