#pragma once
// The text files of orbweaver-cli's subcommands, read and written through
// the core's bounded reader and safe writer. On a failure these print
// "FILE: cannot be read: REASON" (or "cannot be written") on stderr and set
// the exit status to 1; the caller just returns.

#include <cstddef>
#include <string>

#include "foundation/file_status.h"

// Reads the regular file at `path`, at most `limit` bytes, into `*text`.
bool cli_read_text(const std::string& path, std::size_t limit, std::string* text);

// Reads standard input to its end, at most `limit` bytes, into `*text`
// (reported as the file "-").
bool cli_read_stdin(std::size_t limit, std::string* text);

// Replaces the file at `path` by `text` (the old file stays on failure).
bool cli_write_text(const std::string& path, const std::string& text);

// The outcome of a write of `path` made elsewhere: a failure is reported as
// cli_write_text reports it. True when `status` is ok.
bool cli_written(const std::string& path, FileStatus status);
