// Arbitrary bytes as a project file. A file the reader accepts is written
// and read again: that must succeed and write the same bytes, and every read
// must leave nothing allocated once the project is freed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/memory.h"
#include "model/project.h"
#include "platform/scoped_platform.h"
#include "projectfile/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietPlatform quiet;  // installed for the whole run
    grade_levels = kDefaultGradeLevels;

    Project* project = project_create();
    if (!project) {
        return 0;
    }
    if (project_read_bytes(project, data, size)) {
        std::vector<std::uint8_t> first;
        if (!project_write_bytes(project, &first)) {
            __builtin_trap();
        }
        Project* again = project_create();
        std::vector<std::uint8_t> second;
        if (!project_read_bytes(again, first.data(), first.size()) ||
            !project_write_bytes(again, &second) || second != first) {
            __builtin_trap();
        }
        project_free(again);
    }
    project_free(project);
    if (!mem_clean()) {
        __builtin_trap();
    }
    return 0;
}
