#include "channels/channel_assign.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "channels/channel_library.h"
#include "channels/channel_registry.h"
#include "foundation/bounded_read.h"
#include "foundation/error_codes.h"
#include "foundation/profile_file.h"
#include "foundation/safe_file.h"
#include "model/text.h"
#include "model/variable.h"

namespace {

// Settings files are small; a larger one is no settings file of ours.
constexpr std::size_t kSettingsLimit = std::size_t{1} << 20;

bool has_library_extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
        return false;
    }
    const std::string ext = path.substr(dot + 1);
    return ext.size() == 2 && (ext[0] | 0x20) == 's' && (ext[1] | 0x20) == 'o';
}

}  // namespace

std::int16_t channel_registry_add_check(const std::string& path,
                                        const std::vector<std::string>& entries, std::string* entry,
                                        std::string* reason) {
    if (path.empty() || path[0] != '/') {
        return kErrFileName;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    struct stat st {};
    if (!resolved || stat(resolved.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return kErrFileName;
    }
    *entry = resolved.get();
    if (!channel_path_fits(*entry)) {
        return kErrFileName;
    }
    if (!has_library_extension(*entry)) {
        return kErrWrongExtension;
    }
    for (const std::string& e : entries) {
        if (channel_path_equal(e, *entry)) {
            *entry = e;
            return kErrRegistered;
        }
    }
    const DynlibOpenResult checked = dynlib_check_file(*entry);
    if (checked.refusal != DynlibRefusal::none) {
        if (reason) {
            *reason = channel_library_refusal(checked.refusal, checked.detail);
        }
        return kErrDllOpen;
    }
    return 0;
}

FileStatus channel_registry_write(const std::string& settings_path,
                                  const std::vector<std::string>& entries) {
    std::string text;
    const FileStatus read = read_bounded_file(settings_path.c_str(), kSettingsLimit, &text);
    if (read != FileStatus::ok && read != FileStatus::missing) {
        return read;
    }
    ProfileFile file = profile_parse(text);
    channel_registry_store(&file, entries);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(settings_path).parent_path(),
                                        ignored);
    const std::string out = profile_text(file);
    return safe_file_write(settings_path.c_str(), out.data(), out.size());
}

bool data_source_assign(Variable* variable, bool external, const std::string& dll,
                        const std::string& channel, const std::string& file) {
    const std::int16_t source = external ? SOURCE_EXTERNAL : SOURCE_INTERNAL;
    char dll_name[kDllNameBytes] = {};
    char channel_name[kChannelNameBytes] = {};
    std::int16_t channel_id = -1;
    if (!dll.empty()) {
        text_set(dll_name, dll.c_str(), kDllNameChars);
        if (!channel.empty()) {
            text_set(channel_name, channel.c_str(), kChannelNameChars);
            channel_id = channel_number(file.empty() ? dll_name : file.c_str(), channel_name);
        }
    }
    const bool changed = variable->data_source != source ||
                         std::strcmp(variable->dll_name, dll_name) != 0 ||
                         std::strcmp(variable->channel_name, channel_name) != 0 ||
                         variable->channel_id != channel_id;
    if (changed) {
        variable->data_source = source;
        std::memcpy(variable->dll_name, dll_name, sizeof dll_name);
        std::memcpy(variable->channel_name, channel_name, sizeof channel_name);
        variable->channel_id = channel_id;
    }
    return changed;
}
