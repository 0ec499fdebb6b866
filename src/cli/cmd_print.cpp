// orbweaver-cli print: the printed report of a project, into a PDF file,
// without a window (Qt's offscreen platform unless another is chosen).
//
//   print PROJECT.fp --pdf OUT.pdf [--pages overview,variables,rulesets]
//
// Every variable and every rule set of the project is printed, on the
// pages asked for (all three by default), in the order overview,
// variables, rule sets; a page with nothing to show is left out, as the
// dialog leaves out a list without a chosen row. Exit status 1 when the
// project cannot be read, there is nothing to print, or the file cannot
// be written.

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_project.h"
#include "cli/commands.h"
#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "printing/print_job.h"
#include "printing/print_settings.h"

namespace {

struct PrintOptions {
    std::string project;
    std::string pdf;
    std::vector<std::string> pages{"overview", "variables", "rulesets"};
};

bool wanted(const PrintOptions& options, const char* page) {
    return std::find(options.pages.begin(), options.pages.end(), page) != options.pages.end();
}

// Puts every element of `from` into `to`; false when memory ran out.
bool choose_all(const ObjList* from, ObjList* to) {
    for (void* item : objlist_items<void>(from)) {
        if (!objlist_append(to, item)) {
            return false;
        }
    }
    return true;
}

void run_print(const PrintOptions& options, char* program) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication app(argc, argv);

    CliProject project;
    if (!project || !cli_load_project(options.project, project.get())) {
        return;
    }
    PrintSettings* settings = print_settings_create();
    if (settings == nullptr || !choose_all(project->variables, settings->variables) ||
        !choose_all(project->rule_sets, settings->rule_sets)) {
        print_settings_free(settings);
        cli_print_error(kErrMemory, ERR_CTX_NONE);
        return;
    }
    settings->print_overview = wanted(options, "overview") ? 1 : 0;
    settings->print_variables =
        wanted(options, "variables") && !objlist_is_empty(settings->variables) ? 1 : 0;
    settings->print_rules =
        wanted(options, "rulesets") && !objlist_is_empty(settings->rule_sets) ? 1 : 0;
    if (!settings->print_overview && !settings->print_variables && !settings->print_rules) {
        std::fprintf(stderr, "%s: nothing to print\n", options.project.c_str());
        cli_exit_status() = 1;
    } else {
        auto target = pdf_target(options.pdf, print_page_layout(*settings));
        // A failure is shown as the workbench shows it, on stderr.
        if (!print_job_run(*target, *settings, project.get(), nullptr)) {
            cli_exit_status() = 1;
        }
    }
    print_settings_free(settings);
}

}  // namespace

void add_print_command(CLI::App& app, char* program) {
    auto options = std::make_shared<PrintOptions>();
    CLI::App* print = app.add_subcommand("print", "print a project's report into a PDF file");
    print->add_option("PROJECT", options->project, "the .fp project")->required();
    print->add_option("--pdf", options->pdf, "the PDF file to write")->required();
    print
        ->add_option("--pages", options->pages,
                     "the pages, comma-separated (default overview,variables,rulesets)")
        ->delimiter(',')
        ->check(CLI::IsMember({"overview", "variables", "rulesets"}));
    print->callback([options, program] { run_print(*options, program); });
}
