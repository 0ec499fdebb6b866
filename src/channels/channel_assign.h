#pragma once
// What the command line shares with "DLL Verwaltung" and "Datenquelle":
// the rule for registering a library by its path, the registry written back
// into the settings file, and a variable's data source set as the dialog
// sets it.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_status.h"

struct Variable;

// The outcome of registering `path` against the registry's `entries`: 0 and
// the entry to add in `*entry` (the path as the file system spells it, links
// resolved), or the error code of the dialog's refusal:
//   68 not an absolute path, no existing regular file, or longer than an
//      entry holds (kDllPathChars);
//   66 a file without the extension ".so" (any case);
//   67 the library is registered already (its entry in `*entry`);
//   53 the library or a folder above it can be changed by others, so it
//      would never be loaded (the reason, message 53's second line, in
//      `*reason` when given).
std::int16_t channel_registry_add_check(const std::string& path,
                                        const std::vector<std::string>& entries, std::string* entry,
                                        std::string* reason = nullptr);

// Replaces the registry section of the settings file at `settings_path` by
// `entries`, keeping every other line; a missing file (and its folder) is
// made. The file is written through the safe writer.
FileStatus channel_registry_write(const std::string& settings_path,
                                  const std::vector<std::string>& entries);

// Sets the variable's data source as "Datenquelle" does on OK: internal, or
// external with the library `dll` (a registry entry, or empty) and its
// channel `channel` (empty for none; the number is taken from the
// library's table, read from `file` when the name `dll` is relative to the
// project's folder, else from `dll` itself). True when anything changed;
// the caller marks the project modified.
bool data_source_assign(Variable* variable, bool external, const std::string& dll,
                        const std::string& channel, const std::string& file = "");
