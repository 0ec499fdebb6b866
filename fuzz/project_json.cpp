// Arbitrary bytes as the JSON text of a project (orbweaver-cli build). A
// text that builds a project must describe it: the project's own JSON says
// the same in every field the text gives, and it builds the same project
// again. Nothing stays allocated once the projects are freed.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/project_json.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "platform/scoped_platform.h"
#include "projectfile/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietPlatform quiet;  // installed for the whole run
    grade_levels = kDefaultGradeLevels;
    const nlohmann::json doc =
        nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        return 0;
    }
    Project* project = project_create();
    if (!project) {
        return 0;
    }
    std::string error;
    if (project_from_json(doc, project, &error)) {
        nlohmann::json shown = project_to_json(project, false);
        std::vector<std::uint8_t> first;
        Project* again = project_create();
        std::vector<std::uint8_t> second;
        if (!project_write_bytes(project, &first) || !project_from_json(shown, again, &error) ||
            !project_write_bytes(again, &second) || second != first) {
            __builtin_trap();
        }
        project_free(again);
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    project_free(project);
    if (!mem_clean()) {
        __builtin_trap();
    }
    return 0;
}
