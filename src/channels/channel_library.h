#pragma once
// Loading channel libraries: a variable's channel opened and closed, and
// the channel table of a library for the data-source dialog. The contract
// a library keeps is channels/orbweaver_channel.h.
//
// Only libraries the user registered are ever loaded: open_channel checks
// the variable's library against the registry, since a project file may
// name any path; the data-source dialog passes registered paths only. And
// only the very file that was registered is loaded: every library goes
// through dynlib_open_file (platform/dynlib.h), which refuses a path that
// leads elsewhere now and a file or folder that others may change.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dynlib.h"

struct ObjList;
struct Variable;

// The second line of message 53 for a library that is not registered.
inline constexpr const char* kDllNotRegistered =
    "Sie ist nicht registriert (\"DLL Verwaltung\" im Menü \"Optionen\").";

// The second line of message 53 for a library dynlib_open_file refused:
// "Sie wurde nicht gefunden.", the file or folder that others may change,
// the loader's own text, ...
std::string channel_library_refusal(DynlibRefusal refusal, const std::string& detail);

// Loads the variable's library and opens its channel, in this order, each
// failure showing its message (no context header) and leaving the library
// unloaded with dll_handle and the entry points null:
//   57 no library assigned (the variable's name);
//   53 the library is not in `registry` (texts as the shell's dll_registry
//      keeps them; null counts as empty; a name relative to the project's
//      folder `base` is resolved there first, channel_registry_entry_for)
//      or cannot be loaded (its name;
//      the entry's spelling is loaded): the message "Die DLL %s läßt sich
//      nicht öffnen." with the reason on a line of its own, kDllNotRegistered
//      or channel_library_refusal's (shown as a text, code 2);
//   56 "DLLOpen" or "DLLClose" missing, or both "DLLRead" and "DLLWrite";
//   55 no channel chosen (channel_id -1; the variable's name);
//   54 "DLLOpen" answers 0 (the channel's name, then the library's).
// On success the library stays loaded, its handle and entry points in the
// variable; close_channel undoes it. A variable still open is closed first.
bool open_channel(Variable* variable, const ObjList* registry, const std::string& base = "");

// Calls "DLLClose" for the variable's channel and unloads its library;
// nothing for a variable without a loaded library or for null.
void close_channel(Variable* variable);

struct ChannelEntry {
    std::string name;  // the record's name field up to its terminator (40 bytes at most)
    std::int16_t number;
};

// The channel table of a library: loaded (through dynlib_open_file), asked
// through "DLLInfo", copied and unloaded again. A library that cannot be
// loaded or is refused, has no "DLLInfo" or returns no table gives no
// channels, and no message.
std::vector<ChannelEntry> list_channels(const char* dll_name);

// The number of the first channel of the library whose name equals
// `channel_name`; -1 when there is none or the table cannot be had.
std::int16_t channel_number(const char* dll_name, const char* channel_name);
