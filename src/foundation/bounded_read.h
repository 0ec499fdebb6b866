#pragma once
// Reading a whole input (FCL, rule texts, CSV, the settings file, projects) with
// a size limit. Only regular files are read: a folder, a device or a pipe is
// refused without waiting for it, so /dev/zero or a FIFO nobody writes to
// cannot fill the memory or block the caller.

#include <cstddef>
#include <string>

#include "foundation/file_status.h"

// Limits suited to the inputs.
constexpr std::size_t kTextReadLimit = std::size_t{16} << 20;  // FCL and rule texts
constexpr std::size_t kCsvReadLimit = std::size_t{64} << 20;   // CSV tables
// ".fp" projects: those the editors make are kilobytes, a network plan of
// 2 401 rules well below a megabyte; 64 MiB leaves room for any real one
// while a file that only pretends to be a project cannot take the memory.
constexpr std::size_t kProjectReadLimit = std::size_t{64} << 20;

// Reads the file at `path` (symbolic links followed) into `*text`. ok with
// the bytes as they stand; too_large when it holds more than `limit` bytes;
// missing, not_regular, denied or failed otherwise. `*text` is empty unless
// ok.
FileStatus read_bounded_file(const char* path, std::size_t limit, std::string* text);

// For tests: called with the path between the look at the file and its
// open, where another process could put something else in its place. Null
// (the default) calls nothing.
using BoundedReadHook = void (*)(const char* path);
void bounded_read_set_open_hook(BoundedReadHook hook);
