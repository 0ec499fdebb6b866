#include "channels/channel_library.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "channels/channel_registry.h"
#include "channels/orbweaver_channel.h"
#include "foundation/errors.h"
#include "model/variable.h"
#include "platform/dynlib.h"

// The record layout and the entry points are what libraries are built
// against: they must not drift from the header plug-in authors include.
static_assert(sizeof(OrbChannelInfo) == 48);
static_assert(offsetof(OrbChannelInfo, number) == 40);
static_assert(std::is_same_v<DllOpenProc, OrbDllOpenProc>);
static_assert(std::is_same_v<DllCloseProc, OrbDllCloseProc>);
static_assert(std::is_same_v<DllReadProc, OrbDllReadProc>);
static_assert(std::is_same_v<DllWriteProc, OrbDllWriteProc>);

namespace {

template <typename Proc>
Proc entry_point(LibHandle lib, const char* name) {
    return reinterpret_cast<Proc>(dynlib_symbol(lib, name));
}

// Error 53 with the reason on its second line.
void refuse_library(const char* dll_name, const std::string& reason) {
    const std::string text = error_text(kErrDllOpen, ERR_CTX_NONE, dll_name) + reason;
    error_box_main(kErrText, text.c_str());
}

// Drops the library without calling its DLLClose, so it also serves the failure paths where no
// channel was opened. The pointers are cleared with the handle because they point into the
// unloaded code.
void unload(Variable* variable) {
    dynlib_close(variable->dll_handle);
    variable->dll_handle = nullptr;
    variable->dll_open = nullptr;
    variable->dll_close = nullptr;
    variable->dll_read = nullptr;
    variable->dll_write = nullptr;
}

}  // namespace

bool open_channel(Variable* variable, const ObjList* registry, const std::string& base) {
    if (!variable) {
        return false;
    }
    close_channel(variable);
    if (variable->dll_name[0] == '\0') {
        error_box_main(kErrNoDll, variable->name);
        return false;
    }
    // The registered spelling is the one that names the file.
    const char* entry = channel_registry_entry_for(registry, variable->dll_name, base);
    if (!entry) {
        refuse_library(variable->dll_name, kDllNotRegistered);
        return false;
    }
    const DynlibOpenResult opened = dynlib_open_file(entry);
    if (!opened.lib) {
        refuse_library(variable->dll_name, channel_library_refusal(opened.refusal, opened.detail));
        return false;
    }
    variable->dll_handle = opened.lib;
    LibHandle lib = variable->dll_handle;
    variable->dll_open = entry_point<DllOpenProc>(lib, "DLLOpen");
    variable->dll_close = entry_point<DllCloseProc>(lib, "DLLClose");
    variable->dll_read = entry_point<DllReadProc>(lib, "DLLRead");
    variable->dll_write = entry_point<DllWriteProc>(lib, "DLLWrite");
    if (!variable->dll_open || !variable->dll_close ||
        (!variable->dll_read && !variable->dll_write)) {
        error_box_main(kErrNotChannelDll, variable->dll_name);
        unload(variable);
        return false;
    }
    if (variable->channel_id == -1) {
        error_box_main(kErrNoChannel, variable->name);
        unload(variable);
        return false;
    }
    if (variable->dll_open(variable->channel_id) == 0) {
        error_box_main(kErrChannelOpen, variable->channel_name, variable->dll_name);
        unload(variable);
        return false;
    }
    return true;
}

std::string channel_library_refusal(DynlibRefusal refusal, const std::string& detail) {
    switch (refusal) {
        case DynlibRefusal::none:
            return "";
        case DynlibRefusal::not_absolute:
            return "Sie ist nicht mit ihrem vollständigen Pfad angegeben.";
        case DynlibRefusal::missing:
            return "Sie wurde nicht gefunden.";
        case DynlibRefusal::moved:
            return "Ihr Pfad führt nicht mehr zu der Datei, die registriert wurde, sondern zu " +
                   detail + ".";
        case DynlibRefusal::not_regular:
            return "Sie ist keine gewöhnliche Datei.";
        case DynlibRefusal::foreign:
            return detail + " gehört weder Ihnen noch root.";
        case DynlibRefusal::writable:
            return detail + " kann auch von anderen Benutzern geändert werden.";
        case DynlibRefusal::loader:
            return detail;
    }
    return detail;
}

// Does nothing when no library is loaded, so repeated calls are harmless.
void close_channel(Variable* variable) {
    if (!variable || !variable->dll_handle) {
        return;
    }
    if (variable->dll_close) {
        variable->dll_close(variable->channel_id);
    }
    unload(variable);
}

std::vector<ChannelEntry> list_channels(const char* dll_name) {
    std::vector<ChannelEntry> channels;
    if (!dll_name || dll_name[0] == '\0') {
        return channels;
    }
    LibHandle lib = dynlib_open_file(dll_name).lib;
    if (!lib) {
        return channels;
    }
    if (const auto info = entry_point<OrbDllInfoProc>(lib, "DLLInfo")) {
        std::int16_t count = 0;
        const OrbChannelInfo* table = info(&count);
        for (std::int16_t i = 0; table && i < count; ++i) {
            // A name that fills its field without a terminator ends there.
            const char* name = table[i].name;
            channels.push_back(
                {std::string(name, strnlen(name, ORB_CHANNEL_NAME_BYTES)), table[i].number});
        }
    }
    dynlib_close(lib);
    return channels;
}

// The first match wins; -1 means not found, the value open_channel rejects as no channel.
std::int16_t channel_number(const char* dll_name, const char* channel_name) {
    for (const ChannelEntry& entry : list_channels(dll_name)) {
        if (channel_name && entry.name == channel_name) {
            return entry.number;
        }
    }
    return -1;
}
