// Speed of printing a whole project into a PDF file: the overview, every
// variable and every rule set in all three forms (rule matrices, rule text,
// rule table), as `orbweaver --print` prints it, on the projects of
// bench::Controller with 7 triangles per variable on 256 grid points:
//
//   Print/4   four inputs, 2 401 rules
//   Print/5   five inputs, 16 807 rules
//
// Counters: the pages written and the file's size.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "controllers.h"
#include "foundation/objlist.h"
#include "gui_bench_main.h"
#include "model/project.h"
#include "printing/print_job.h"
#include "printing/print_settings.h"

namespace {

void Print(benchmark::State& state) {
    bench::Controller c(static_cast<int>(state.range(0)), 256, false);
    builder::set_kinds(c.project);
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("bericht.pdf")).toStdString();
    PrintSettings* settings = print_settings_create();
    for (void* v : objlist_items<void>(c.project->variables)) {
        objlist_append(settings->variables, v);
    }
    for (void* r : objlist_items<void>(c.project->rule_sets)) {
        objlist_append(settings->rule_sets, r);
    }
    settings->print_overview = 1;
    settings->print_variables = 1;
    settings->print_rules = 1;
    int pages = 0;
    for (auto _ : state) {
        auto target = pdf_target(file, print_page_layout(*settings));
        if (!print_job_run(*target, *settings, c.project, nullptr)) {
            state.SkipWithError("the job failed");
            break;
        }
    }
    // The pages as the file's foot numbers them.
    QFile pdf(QString::fromStdString(file));
    if (pdf.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = pdf.readAll();
        pages = static_cast<int>(bytes.count("/Type /Page\n"));
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
    state.counters["pages"] = pages;
    print_settings_free(settings);
}
BENCHMARK(Print)->Arg(4)->Arg(5)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv);
}
