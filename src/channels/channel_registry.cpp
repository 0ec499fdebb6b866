#include "channels/channel_registry.h"

#include <cstdlib>
#include <limits>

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

// How many entries "NumDLLs" allows: its leading decimal number as the
// profile functions read numbers, 0 for a text without one and for a
// negative one. A number too large for an int is no count the program
// wrote: it is not taken as any number (it would hide every entry, or all
// but one), and the entries then run to the first gap.
std::size_t entry_limit(const std::string& text) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    long long count = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        count = count * 10 + (text[i] - '0');
        if (count > std::numeric_limits<int>::max()) {
            return std::numeric_limits<std::size_t>::max();
        }
    }
    return !digits || negative ? 0 : static_cast<std::size_t>(count);
}

}  // namespace

bool channel_path_fits(const std::string& path) {
    if (path.empty() || path.size() >= static_cast<std::size_t>(kDllPathBytes) ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    // The entry's copy keeps whole sequences only: a byte that opens one
    // the end cuts short is left out, so the copy must be the path itself.
    char entry[kDllPathBytes];
    text_copy(entry, sizeof entry, path.c_str(), kDllPathChars);
    return path == entry;
}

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

const char* channel_registry_entry_for(const ObjList* registry, const char* name,
                                       const std::string& base) {
    if (name && name[0] != '/' && name[0] != '\0' && !base.empty()) {
        const std::string joined = base + (base.back() == '/' ? "" : "/") + name;
        if (char* resolved = realpath(joined.c_str(), nullptr)) {
            const char* entry = channel_registry_entry(registry, resolved);
            std::free(resolved);
            if (entry) {
                return entry;
            }
        }
    }
    // As it stands: an entry that is itself relative is the loader's to
    // refuse, with its reason.
    return channel_registry_entry(registry, name);
}

bool channel_registered(const ObjList* registry, const char* path) {
    return channel_registry_entry(registry, path) != nullptr;
}

std::vector<std::string> channel_registry_load(const ProfileFile& file) {
    std::vector<std::string> paths;
    const ProfileSection section = profile_section(file, kSection);
    const std::size_t limit = entry_limit(profile_section_get(section, "NumDLLs").value_or(""));
    // No more entries than the section holds keys, whatever the count says.
    for (std::size_t i = 0; i < limit && i < section.values.size(); ++i) {
        const std::string path =
            profile_section_get(section, "DLL" + std::to_string(i)).value_or("");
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
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(paths.size() + 1);
    entries.emplace_back("NumDLLs", std::to_string(paths.size()));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        entries.emplace_back("DLL" + std::to_string(i), paths[i]);
    }
    profile_replace_section(file, kSection, entries);
}

ObjList* channel_registry_create(const std::vector<std::string>& paths) {
    ObjList* registry = objlist_create();
    if (!registry) {
        return nullptr;
    }
    for (const std::string& path : paths) {
        if (!channel_path_fits(path)) {
            continue;
        }
        auto* text = static_cast<char*>(mem_alloc(kDllPathBytes));
        if (!text) {
            break;
        }
        text_copy(text, kDllPathBytes, path.c_str(), kDllPathChars);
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
