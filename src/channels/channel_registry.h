#pragma once
// The registry of channel libraries: the full paths of the libraries the
// user registered in "DLL Verwaltung", in lower case (entries are compared
// so), kept in the settings file's section "DLLs" ("NumDLLs" and one
// "DLL<i>" per entry, i from 0). The shell keeps the process-wide list
// (shell/settings.h: dll_registry); the command-line tool reads the same
// file.

#include <string>
#include <vector>

struct ObjList;
struct ProfileFile;

// An entry is a text of kDllPathBytes bytes from the memory manager, with
// at most kDllPathChars characters.
constexpr int kDllPathBytes = 97;
constexpr int kDllPathChars = 95;

// The registry's spelling of a path: ASCII letters in lower case, every
// other byte as it is.
std::string channel_path_lower(const std::string& path);

// Whether `path`, in the registry's spelling, is an entry of `registry`
// (texts; null counts as empty).
bool channel_registered(const ObjList* registry, const char* path);

// The entries of a settings file in order. The list ends at the first
// missing or empty "DLL<i>", so a gap hides the entries behind it; a
// missing or unreadable "NumDLLs" counts as 0.
std::vector<std::string> channel_registry_load(const ProfileFile& file);

// Replaces the whole "DLLs" section by the entries.
void channel_registry_store(ProfileFile* file, const std::vector<std::string>& paths);

// A new list of owned texts (kDllPathBytes each) holding the paths in
// order; copying ends when memory runs out. Null only when not even the
// list can be had. Free it with objlist_destroy_all.
ObjList* channel_registry_create(const std::vector<std::string>& paths);

// The texts of such a list, in order.
std::vector<std::string> channel_registry_paths(const ObjList* registry);
