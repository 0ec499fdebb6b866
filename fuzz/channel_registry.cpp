// Arbitrary bytes as the settings file that holds the channel registry.
// Nothing may crash or leak; the entries read are not empty, and stored
// into the file, written and read again, they come back the same, as does
// the registry list made from them: each entry that fits is registered,
// and nothing is listed that was not read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "channels/channel_registry.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "foundation/profile_file.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "channel_registry: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int32_t blocks = mem_stats().used_blocks;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ProfileFile file = profile_parse(text);
    const std::vector<std::string> paths = channel_registry_load(file);
    for (const std::string& path : paths) {
        check(!path.empty(), "an empty entry");
    }

    channel_registry_store(&file, paths);
    const ProfileFile again = profile_parse(profile_text(file));
    check(channel_registry_load(again) == paths, "stored entries read back otherwise");

    ObjList* registry = channel_registry_create(paths);
    if (registry) {
        // An entry that does not fit the list is left out, never cut.
        for (const std::string& entry : channel_registry_paths(registry)) {
            check(std::find(paths.begin(), paths.end(), entry) != paths.end(),
                  "a listed entry was never read");
        }
        for (const std::string& path : paths) {
            check(!channel_path_fits(path) || channel_registered(registry, path.c_str()),
                  "an entry that fits is not registered");
        }
        objlist_destroy_all(registry);
    }
    check(mem_stats().used_blocks == blocks, "blocks left behind");
    return 0;
}
