#pragma once
// The outcome of reading or writing a whole file (bounded_read.h,
// safe_file.h), for callers that report it in their own words.

#include <cstdint>

enum class FileStatus : std::uint8_t {
    ok,
    missing,      // no such file, or a folder on the way is missing
    not_regular,  // a folder, a device, a pipe or a socket, or a link loop
    denied,       // the calling user may not read, or not write, it
    too_large,    // longer than the reader's limit
    failed,       // reading or writing failed (an I/O error, a full disk)
};

// The status of a failed open, stat or rename with this errno.
FileStatus file_status_from_errno(int error);

// A short English phrase for a status, to follow "FILE: ": "no such file",
// "not a regular file", ... ; "" for ok.
const char* file_status_text(FileStatus status);
