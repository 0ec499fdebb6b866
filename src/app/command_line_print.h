#pragma once
// orbweaver --print PROJECT.fp --pdf OUT.pdf [--pages overview,variables,rulesets]:
// the printed report of a project into a PDF file, without a window (Qt's
// offscreen platform unless another is chosen) and without touching the
// running workbench or its settings.

// True when the arguments ask for it (an argument "--print" or
// "--print=...").
bool print_requested(int argc, char** argv);

// Parses the arguments and prints. Exit status 0 when the file was
// written, 1 when the project cannot be read, there is nothing to print or
// the file cannot be written, 2 for a usage error.
int run_command_line_print(int argc, char** argv);
