#pragma once
// The registry of channel libraries: the full paths of the libraries the
// user registered in "DLL Verwaltung", spelt as the file system spells
// them and compared without regard to the case of ASCII letters (so a
// library is registered once however it is typed), kept in the settings
// file's section "DLLs" ("NumDLLs" and one
// "DLL<i>" per entry, i from 0). The shell keeps the process-wide list
// (shell/settings.h: dll_registry); the command-line tool reads the same
// file.

#include <string>
#include <vector>

#include "foundation/file_status.h"

struct ObjList;
struct ProfileFile;

// An entry is a text of kDllPathBytes bytes from the memory manager, with
// at most kDllPathChars characters.
constexpr int kDllPathBytes = 97;
constexpr int kDllPathChars = 95;

// Whether an entry holds `path` whole: at most kDllPathChars characters in
// kDllPathBytes - 1 bytes. A path that does not fit is refused, never cut:
// the cut text would name another file. Entries are registered absolute
// and resolved (realpath); that they still are is checked when they are
// loaded (platform/dynlib.h), so an entry written by hand that is
// relative or leads through a link is refused then.
bool channel_path_fits(const std::string& path);

// Whether two paths are the same entry: equal but for the case of ASCII
// letters.
bool channel_path_equal(const std::string& a, const std::string& b);

// The entry of `registry` (texts; null counts as empty) that `path` is,
// in the registry's spelling; null when there is none.
const char* channel_registry_entry(const ObjList* registry, const char* path);

// The entry a variable's library names. A project may name a library by a
// path relative to the project file's folder `base` (so that a project and
// a library beside it travel together); such a name is resolved there (links
// too) and must then be an entry like any other. Otherwise, and for an
// absolute name, the name is looked up as it stands. Null when there is
// none.
const char* channel_registry_entry_for(const ObjList* registry, const char* name,
                                       const std::string& base);

// Whether `path` is an entry of `registry`.
bool channel_registered(const ObjList* registry, const char* path);

// The entries of a settings file in order, read in linear time. The list
// ends at the first missing or empty "DLL<i>", so a gap hides the entries
// behind it, and after "NumDLLs" entries; a missing or unreadable "NumDLLs"
// counts as 0, one too large for an int as no limit. The entries are read
// verbatim, so that writing them back changes none.
std::vector<std::string> channel_registry_load(const ProfileFile& file);

// The entries of the settings file at `path` (foundation/profile_file.h:
// profile_user_settings_path), read as the workbench reads them. A
// missing file has none and is ok; any other failure to read it (no
// regular file, unreadable, larger than 1 MiB) leaves `paths` empty and
// returns why.
FileStatus channel_registry_read(const std::string& path, std::vector<std::string>* paths);

// Replaces the whole "DLLs" section by the entries.
void channel_registry_store(ProfileFile* file, const std::vector<std::string>& paths);

// A new list of owned texts (kDllPathBytes each) holding the paths in
// order, those that do not fit (channel_path_fits) left out, so no library
// is ever looked up by a cut path; copying ends when memory runs out. Null only when not even the
// list can be had. Free it with objlist_destroy_all.
ObjList* channel_registry_create(const std::vector<std::string>& paths);

// The texts of such a list, in order.
std::vector<std::string> channel_registry_paths(const ObjList* registry);
