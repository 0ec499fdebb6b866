#pragma once
// Reading and writing ".FP" project files. The reader accepts both
// generations of the format (told apart by the magic word); the writer
// always writes the new generation.
//
// The reader keeps the system's conventions: it sets a process-wide current
// error code, shows its failures through the error display with the context
// "Fehler beim Laden:\n\n" (some failures are silent, see below) and returns
// 0. A failed read frees everything it built: the project is left empty, as
// after KillProject (calling KillProject again is harmless).

#include <cstddef>
#include <cstdint>
#include <vector>

struct Project;

// Reads the file at `path` (UTF-8) into `project`; what the project held
// before is torn down first. 1 on success, 0 on failure. The file is read
// whole through the bounded reader (foundation/bounded_read.h) before its
// records are looked at: a file that is missing or cannot be opened, a
// folder, a pipe, a device or a socket, and a file larger than
// kProjectReadLimit fail with error code 14 without waiting for anything; a
// read that fails on the way is error code 11. In both cases the project is
// left as it was.
std::int16_t project_read(Project* project, const char* path);

// The same from `size` bytes in memory.
std::int16_t project_read_bytes(Project* project, const std::uint8_t* data, std::size_t size);

// The current error code of the last read (0 after a success). Some
// failures set none: a rejected header flags word, a link rebuild that finds
// a rule set without the node of an attribute.
std::int16_t project_read_error();

// A code that describes the last failure even where the reader showed
// nothing: the current error code when it is set, else 13 for a rejected
// flags word and 10 for a failed link rebuild. 0 after a
// success. For tools that must say why a file was refused.
std::int16_t project_read_reason();

// True when the last successful read found the old generation.
bool project_read_was_old_format();

// Writes `project` as a new-generation file to `path` through the safe
// writer (foundation/safe_file.h): the old file is replaced only once the
// new one is completely on disk, and left untouched on failure; a symbolic
// link is written through and stays a link; a target that is no regular
// file, or that the user could not open for writing, is refused. 1 on
// success; 0 on failure with the error code 72 (cannot be opened for
// writing: the target or its folder refused) or 36 (writing failed), shown
// with the context "Fehler beim Speichern:\n\n".
std::int16_t project_write(const Project* project, const char* path);

// The bytes project_write would write. 1 on success; 0 (error code 36, not
// shown) when the project cannot be written as a file the reader accepts:
// a reference names an object that is not part of the project, or a
// variable's resolution (or grade_levels) is outside what the reader takes.
std::int16_t project_write_bytes(const Project* project, std::vector<std::uint8_t>* out);

// The error code of the last write: 0, 36 or 72.
std::int16_t project_write_error();
