#pragma once
// The one way the program writes a file (projects, FCL, the settings file,
// C sources, CSV exports, printed pages): the new contents go into a
// temporary file beside the target, which is flushed to the disk and then
// renamed over the target. The old file is therefore either kept whole or
// replaced whole, also when the program is killed half-way.
//
// Rules:
// - the temporary file is created exclusively (never an existing name, never
//   through a link planted under its name), with the target's permission
//   bits, or with those the umask gives a new file;
// - its name is ".<target name>~<hash>.orbtmp-XXXXXX", the target name cut
//   so that the whole fits NAME_MAX; temporary files of the same target left
//   by a killed save are removed by the next save that succeeds (a file in
//   use by a running save is locked and stays; a save whose new file was
//   swept before it could lock it takes another name), so concurrent saves
//   of one target all succeed and the last rename wins;
// - a symbolic link is written through: the file it leads to is replaced and
//   the link stays;
// - a target that is no regular file (a folder, a device, a pipe, a socket,
//   a link loop) is refused, and so is one the calling user could not open
//   for writing (a read-only file, unless the user may write it anyway).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/file_status.h"

// Where a producer writes the contents; buffered. Only valid during the
// producer's call.
class SafeFileOut {
  public:
    explicit SafeFileOut(int fd) : fd_(fd) {}
    SafeFileOut(const SafeFileOut&) = delete;
    SafeFileOut& operator=(const SafeFileOut&) = delete;

    // False once any write failed; later writes are ignored then.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Hands the buffered bytes to the file.
    bool flush();
    // The errno of the write that failed; 0 while none did.
    int error() const { return error_; }

  private:
    int fd_;
    bool failed_ = false;
    int error_ = 0;
    std::size_t used_ = 0;
    char buffer_[65536];
};

// Makes the contents by writing to the given sink; false abandons the save
// (the target stays as it was, the result is failed).
using SafeFileProducer = std::function<bool(SafeFileOut&)>;

// Writes the file at `path` (UTF-8) as described above. ok on success; on
// failure the target is untouched and no temporary file is left: missing
// (the folder does not exist), not_regular, denied (the target or its
// folder cannot be written), name_too_long, no_space (the file system is
// full), too_large (the process's file size limit), failed (writing,
// flushing or renaming failed otherwise, or the producer gave up).
FileStatus safe_file_write(const char* path, const SafeFileProducer& produce);
FileStatus safe_file_write(const char* path, const void* data, std::size_t size);

// For tests: called with the path of each temporary file just before its
// exclusive create, where another process could plant a file or a link
// under that name. Null (the default) calls nothing.
using SafeFileCreateHook = void (*)(const char* path);
void safe_file_set_create_hook(SafeFileCreateHook hook);
