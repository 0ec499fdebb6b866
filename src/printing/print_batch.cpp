#include "printing/print_batch.h"

#include <QPageSize>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "platform/message_box.h"
#include "platform/scoped_platform.h"
#include "printing/print_job.h"
#include "printing/print_settings.h"
#include "projectfile/project_file.h"

namespace {

bool wanted(const std::vector<std::string>& list, const char* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool wanted(const PrintBatch& batch, const char* page) {
    return wanted(batch.pages, page);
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

void report(int code, int context, const std::string& file = "") {
    const std::string text =
        error_text(static_cast<std::int16_t>(code), static_cast<std::int16_t>(context));
    std::fprintf(stderr, "%s%s%s\n", file.c_str(), file.empty() ? "" : ": ", text.c_str());
}

// Reads the project file; the reason of a failure is reported here, not by
// the reader's own message boxes.
bool load(const std::string& path, Project* project) {
    std::int16_t ok = 0;
    {
        QuietPlatform quiet;
        clear_modified();
        ok = project_read(project, path.c_str());
        if (!ok) {
            KillProject(project);
        }
    }
    if (!ok) {
        report(project_read_reason(), ERR_CTX_LOAD, path);
    }
    return ok != 0;
}

// The job's boxes on stderr, each naming the file it is about, as the
// command line names its files.
class FileNamingPlatform : public ScopedPlatform {
  public:
    explicit FileNamingPlatform(std::string file) : file_(std::move(file)) {}
    int message_box(Window, const std::string& text, const std::string&,
                    std::uint32_t style) override {
        std::fprintf(stderr, "%s: %s\n", file_.c_str(), text.c_str());
        return message_box_default_answer(style);
    }

  private:
    std::string file_;
};

int print_loaded(const PrintBatch& batch, Project* project) {
    PrintSettings* settings = print_settings_create();
    if (settings == nullptr || !choose_all(project->variables, settings->variables) ||
        !choose_all(project->rule_sets, settings->rule_sets)) {
        print_settings_free(settings);
        report(kErrMemory, ERR_CTX_NONE);
        return 1;
    }
    settings->print_overview = wanted(batch, "overview") ? 1 : 0;
    settings->print_variables =
        wanted(batch, "variables") && !objlist_is_empty(settings->variables) ? 1 : 0;
    settings->rule_text = wanted(batch.forms, "text") ? 1 : 0;
    settings->rule_table = wanted(batch.forms, "table") ? 1 : 0;
    settings->rule_matrix = wanted(batch.forms, "matrix") ? 1 : 0;
    const bool any_form = settings->rule_text || settings->rule_table || settings->rule_matrix;
    settings->print_rules =
        wanted(batch, "rulesets") && any_form && !objlist_is_empty(settings->rule_sets) ? 1 : 0;
    settings->paper = static_cast<std::int16_t>(
        QString::fromStdString(batch.paper)
                    .compare(QStringLiteral("Letter"), Qt::CaseInsensitive) == 0
            ? QPageSize::Letter
            : QPageSize::A4);
    settings->landscape = batch.landscape ? 1 : 0;
    int status = 0;
    if (!settings->print_overview && !settings->print_variables && !settings->print_rules) {
        std::fprintf(stderr, "%s: nothing to print\n", batch.project.c_str());
        status = 1;
    } else {
        auto target = pdf_target(batch.pdf, print_page_layout(*settings));
        // A failure is shown as the workbench shows it, on stderr, after the
        // file's name.
        FileNamingPlatform naming(batch.pdf);
        if (!print_job_run(*target, *settings, project, nullptr)) {
            status = 1;
        }
    }
    print_settings_free(settings);
    return status;
}

}  // namespace

int print_batch(const PrintBatch& batch) {
    Project* project = project_create();
    if (project == nullptr) {
        report(kErrMemory, ERR_CTX_NONE);
        return 1;
    }
    const int status = load(batch.project, project) ? print_loaded(batch, project) : 1;
    project_free(project);
    return status;
}
