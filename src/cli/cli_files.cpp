/*
 * Wraps the bounded reader, standard input and the safe writer so that a failure becomes one line
 * on stderr and exit status 1. The failing paths meet in fail, with the wording supplied by
 * reason, and the caller gets a plain bool.
 */
#include "cli/cli_files.h"

#include <cstdio>

#include "cli/commands.h"
#include "foundation/bounded_read.h"
#include "foundation/file_status.h"
#include "foundation/safe_file.h"

namespace {

void fail(const std::string& path, const char* what, const std::string& reason) {
    std::fprintf(stderr, "%s: %s: %s\n", path.c_str(), what, reason.c_str());
    cli_exit_status() = 1;
}

// The reason part of a message: the status's phrase, or the limit for a
// file too large.
std::string reason(FileStatus status, std::size_t limit = 0) {
    // The shift turns bytes into whole MiB, so a limit of 16777216 prints as 16.
    if (status == FileStatus::too_large && limit > 0) {
        return "larger than " + std::to_string(limit >> 20) + " MiB";
    }
    return file_status_text(status);
}

}  // namespace

bool cli_read_text(const std::string& path, std::size_t limit, std::string* text) {
    const FileStatus status = read_bounded_file(path.c_str(), limit, text);
    if (status != FileStatus::ok) {
        fail(path, "cannot be read", reason(status, limit));
        return false;
    }
    return true;
}

bool cli_read_stdin(std::size_t limit, std::string* text) {
    text->clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        // Checked before appending, so the text does not grow past the limit; input of exactly
        // that size is still accepted.
        if (text->size() + got > limit) {
            fail("-", "cannot be read", reason(FileStatus::too_large, limit));
            return false;
        }
        text->append(buffer, got);
    }
    // fread answers 0 both at the end of input and on an error, so only ferror tells a complete
    // text from a broken one.
    if (std::ferror(stdin)) {
        fail("-", "cannot be read", reason(FileStatus::failed));
        return false;
    }
    return true;
}

bool cli_write_text(const std::string& path, const std::string& text) {
    return cli_written(path, safe_file_write(path.c_str(), text.data(), text.size()));
}

bool cli_written(const std::string& path, FileStatus status) {
    if (status != FileStatus::ok) {
        fail(path, "cannot be written", reason(status));
        return false;
    }
    return true;
}
