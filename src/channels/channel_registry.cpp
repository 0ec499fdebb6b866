/*
 * Moves the list of library paths between three forms: the keys of a settings file, a vector of
 * strings, and an ObjList of fixed-size texts for lookups. Loading goes from profile text to
 * vector, and channel_registry_create builds the list from that; channel_registry_paths and
 * channel_registry_store lead back the other way. Lookups rest on channel_path_equal, so whether a
 * path is registered and which spelling comes back follow one rule.
 */
#include "channels/channel_registry.h"

#include <cstdlib>

#include "foundation/bounded_read.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "foundation/profile_file.h"
#include "model/text.h"

namespace {

constexpr const char* kSection = "DLLs";

// Far more than the keys the program keeps; a larger file is no settings
// file of ours.
constexpr std::size_t kSettingsReadLimit = std::size_t{1} << 20;

// The leading decimal number of a text, else 0, as the profile functions
// read numbers.
int leading_int(const std::string& text) {
    // A text without leading digits gives 0 and "12abc" gives 12; a negative count passes through
    // and merely keeps the load loop from running.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

bool channel_path_equal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Folds A to Z without asking the locale, so the bytes of an umlaut in UTF-8 must match
    // exactly.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

const char* channel_registry_entry(const ObjList* registry, const char* path) {
    if (!path) {
        return nullptr;
    }
    for (const char* entry : objlist_items<const char>(registry)) {
        if (channel_path_equal(path, entry)) {
            // The pointer leads into the registry's own text, so it is good only while that entry
            // lives.
            return entry;
        }
    }
    return nullptr;
}

bool channel_registered(const ObjList* registry, const char* path) {
    return channel_registry_entry(registry, path) != nullptr;
}

std::vector<std::string> channel_registry_load(const ProfileFile& file) {
    std::vector<std::string> paths;
    const int count = leading_int(profile_get(file, kSection, "NumDLLs").value_or(""));
    // The count is just an upper bound: with NumDLLs 3 and DLL1 empty, only DLL0 is returned.
    for (int i = 0; i < count; ++i) {
        const std::string path =
            profile_get(file, kSection, "DLL" + std::to_string(i)).value_or("");
        if (path.empty()) {
            break;
        }
        paths.push_back(path);
    }
    return paths;
}

FileStatus channel_registry_read(const std::string& path, std::vector<std::string>* paths) {
    paths->clear();
    std::string text;
    const FileStatus status = read_bounded_file(path.c_str(), kSettingsReadLimit, &text);
    if (status == FileStatus::missing) {
        return FileStatus::ok;
    }
    if (status == FileStatus::ok) {
        *paths = channel_registry_load(profile_parse(text));
    }
    return status;
}

void channel_registry_store(ProfileFile* file, const std::vector<std::string>& paths) {
    // Removing the section first drops stale keys; going from three entries to one would otherwise
    // leave DLL1 and DLL2 behind.
    profile_remove_section(file, kSection);
    profile_set(file, kSection, "NumDLLs", std::to_string(paths.size()));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        profile_set(file, kSection, "DLL" + std::to_string(i), paths[i]);
    }
}

ObjList* channel_registry_create(const std::vector<std::string>& paths) {
    ObjList* registry = objlist_create();
    if (!registry) {
        return nullptr;
    }
    for (const std::string& path : paths) {
        auto* text = static_cast<char*>(mem_alloc(kDllPathBytes));
        if (!text) {
            break;
        }
        text_copy(text, kDllPathBytes, path.c_str(), kDllPathChars);
        // The list owns the text only once the append succeeds; until then it must be freed here.
        if (!objlist_append(registry, text)) {
            mem_free(text);
            break;
        }
    }
    return registry;
}

std::vector<std::string> channel_registry_paths(const ObjList* registry) {
    std::vector<std::string> paths;
    for (const char* entry : objlist_items<const char>(registry)) {
        paths.emplace_back(entry);
    }
    return paths;
}
