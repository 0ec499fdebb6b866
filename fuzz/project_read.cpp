// Arbitrary bytes as a project file. A file the reader accepts is written
// and read again: that must succeed and write the same bytes, and every read
// must leave nothing allocated once the project is freed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/memory.h"
#include "model/project.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "projectfile/project_file.h"

namespace {

// Boxes answer with their default button and print nothing.
class SilentPlatform : public Platform {
  public:
    int message_box(Window, const std::string&, const std::string&, std::uint32_t style) override {
        return message_box_default_answer(style);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SilentPlatform platform;
    static const bool installed = (platform_install(&platform), true);
    (void)installed;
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
