#include "app/command_line_print.h"

#include <CLI/CLI.hpp>
#include <QApplication>
#include <cstring>

#include "printing/print_batch.h"

bool print_requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print") == 0 || std::strncmp(argv[i], "--print=", 8) == 0) {
            return true;
        }
    }
    return false;
}

int run_command_line_print(int argc, char** argv) {
    PrintBatch batch;
    CLI::App cli{"orbweaver --print: a project's printed report into a PDF file, without a window"};
    cli.add_option("--print", batch.project, "the .fp project")->required();
    cli.add_option("--pdf", batch.pdf, "the PDF file to write")->required();
    cli.add_option("--pages", batch.pages,
                   "the pages, comma-separated (default overview,variables,rulesets)")
        ->delimiter(',')
        ->check(CLI::IsMember({"overview", "variables", "rulesets"}));
    cli.add_option("--forms", batch.forms,
                   "the rule sets' forms, comma-separated (default text,table,matrix)")
        ->delimiter(',')
        ->check(CLI::IsMember({"text", "table", "matrix"}));
    cli.add_option("--paper", batch.paper, "A4 (default) or Letter")
        ->check(CLI::IsMember({"A4", "Letter"}, CLI::ignore_case));
    cli.add_flag("--landscape", batch.landscape,
                 "landscape pages (the overview turns its own way)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    return print_batch(batch);
}
