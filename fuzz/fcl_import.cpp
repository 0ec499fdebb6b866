// Arbitrary text into the FCL importer. Nothing may crash, hang or leak. A
// text the importer accepts and the exporter can write must come back from
// the exported text as the same project, byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/fcl_export.h"
#include "exchange/fcl_import.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "platform/scoped_platform.h"
#include "projectfile/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietPlatform quiet;  // installed for the whole run
    grade_levels = kDefaultGradeLevels;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Project* project = project_create();
    if (project == nullptr) {
        return 0;
    }
    FclDiag error;
    std::vector<FclDiag> warnings;
    if (fcl_import(text, 64, project, &error, &warnings)) {
        std::string fcl;
        std::string why;
        std::vector<std::string> renamed;
        if (fcl_export(project, &fcl, &why, &renamed) && renamed.empty()) {
            Project* again = project_create();
            std::vector<std::uint8_t> first;
            std::vector<std::uint8_t> second;
            if (!fcl_import(fcl, 64, again, &error, &warnings) ||
                !project_write_bytes(project, &first) || !project_write_bytes(again, &second) ||
                first != second) {
                __builtin_trap();
            }
            project_free(again);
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
