#include "foundation/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

FileStatus read_all(int fd, std::size_t limit, std::string* text) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return FileStatus::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        return FileStatus::not_regular;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        return FileStatus::too_large;
    }
    // The size is a hint only: a file may grow while it is read, and those
    // of /proc say 0.
    text->reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return FileStatus::failed;
        }
        if (n == 0) {
            return FileStatus::ok;
        }
        if (text->size() + static_cast<std::size_t>(n) > limit) {
            return FileStatus::too_large;
        }
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

BoundedReadHook open_hook = nullptr;

}  // namespace

void bounded_read_set_open_hook(BoundedReadHook hook) {
    open_hook = hook;
}

FileStatus read_bounded_file(const char* path, std::size_t limit, std::string* text) {
    text->clear();
    if (!path || !*path) {
        return FileStatus::missing;
    }
    // Looked at before it is opened: opening a device can do something.
    struct stat st {};
    if (stat(path, &st) != 0) {
        return file_status_from_errno(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return FileStatus::not_regular;
    }
    if (open_hook) {
        open_hook(path);
    }
    // O_NONBLOCK in case a pipe took the file's place meanwhile: the open
    // then returns at once and fstat refuses it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return file_status_from_errno(errno);
    }
    const FileStatus status = read_all(fd, limit, text);
    close(fd);
    if (status != FileStatus::ok) {
        text->clear();
        text->shrink_to_fit();
    }
    return status;
}
