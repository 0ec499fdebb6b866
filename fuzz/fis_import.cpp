// Arbitrary text into the .fis importer. Nothing may crash, hang or leak. A
// text the importer accepts and the exporter can write must read back, and
// from the second round on the export and import must repeat themselves
// byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/fis_export.h"
#include "exchange/fis_import.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "platform/scoped_platform.h"
#include "projectfile/project_file.h"

namespace {

// Exports `project` and imports the text into a new project (null when the
// export refuses); traps when the import refuses what the export wrote.
Project* round(const Project* project, const FclImportOptions& options, std::string* text) {
    std::string why;
    std::vector<std::string> warnings;
    if (!fis_export(project, text, &why, &warnings)) {
        return nullptr;
    }
    Project* back = project_create();
    if (back == nullptr) {
        return nullptr;
    }
    FclDiag error;
    FclImportReport report;
    if (!fis_import(*text, options, back, &error, &report)) {
        __builtin_trap();
    }
    return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietPlatform quiet;  // installed for the whole run
    grade_levels = kDefaultGradeLevels;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Project* project = project_create();
    if (project == nullptr) {
        return 0;
    }
    FclImportOptions options;
    options.resolution = 64;
    options.curve_points = 8;
    FclDiag error;
    FclImportReport report;
    if (fis_import(text, options, project, &error, &report)) {
        std::string first;
        Project* second = round(project, options, &first);
        if (second != nullptr) {
            std::string again;
            Project* third = round(second, options, &again);
            if (third != nullptr) {
                std::string last;
                Project* fourth = round(third, options, &last);
                std::vector<std::uint8_t> a;
                std::vector<std::uint8_t> b;
                if (fourth == nullptr || last != again || !project_write_bytes(third, &a) ||
                    !project_write_bytes(fourth, &b) || a != b) {
                    __builtin_trap();
                }
                project_free(fourth);
                project_free(third);
            }
            project_free(second);
        }
    } else if (project->info != nullptr || !objlist_is_empty(project->variables)) {
        // A refused text leaves the project empty.
        __builtin_trap();
    }
    project_free(project);
    if (!mem_clean()) {
        __builtin_trap();
    }
    return 0;
}
