#pragma once
// The outcome of reading or writing a whole file (bounded_read.h,
// safe_file.h), for callers that report it in their own words.

#include <cstdint>

enum class FileStatus : std::uint8_t {
    ok,
    missing,        // no such file, or a folder on the way is missing
    not_regular,    // a folder, a device, a pipe or a socket, or a link loop
    denied,         // the calling user may not read, or not write, it
    too_large,      // longer than the reader's limit, or than the writer may make a file
    failed,         // reading or writing failed (an I/O error)
    no_space,       // the file system (or the user's quota) is full
    name_too_long,  // the file name, or the path, is longer than the system allows
};

// Whether the writing itself failed (an I/O error, a full disk, a file size
// limit), as opposed to a target that cannot be written at all.
bool file_status_write_failed(FileStatus status);

// The status of a failed open, stat or rename with this errno.
FileStatus file_status_from_errno(int error);

// A short English phrase for a status, to follow "FILE: ": "no such file",
// "not a regular file", ... ; "" for ok.
const char* file_status_text(FileStatus status);
