#include "foundation/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr const char* kTempMark = ".orbtmp-";
constexpr std::size_t kTempRandom = 6;

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file that writing to `path` writes: symbolic links followed as an
// open would follow them, to the end of the chain even when nothing stands
// there yet. False for a chain that does not end.
bool link_target(const std::string& path, std::string* target, FileStatus* status) {
    *target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target->c_str(), &st) != 0) {
            if (errno == ENOENT) {
                return true;
            }
            *status = file_status_from_errno(errno);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target->c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
            *status = FileStatus::failed;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        const std::size_t slash = target->find_last_of('/');
        if (link[0] != '/' && slash != std::string::npos) {
            link = target->substr(0, slash + 1) + link;
        }
        *target = link;
    }
    *status = FileStatus::not_regular;
    return false;
}

// ".<name>~<hash>.orbtmp-": the name is cut (on a character boundary) so
// that the whole temporary name fits NAME_MAX; the hash of the full name
// keeps two long names that share their beginning apart.
std::string temp_prefix(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : name) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const std::size_t fixed = 1 + 1 + 16 + std::strlen(kTempMark) + kTempRandom;
    std::size_t keep = std::min(name.size(), static_cast<std::size_t>(NAME_MAX) - fixed);
    while (keep > 0 && keep < name.size() && (name[keep] & 0xC0) == 0x80) {
        --keep;
    }
    return "." + name.substr(0, keep) + "~" + hex + kTempMark;
}

// True when `name` in the folder is still the file open as `fd`: a sweep
// may have removed it (no links left) or, after that, a new file may stand
// under the name.
bool still_named(int dir, const std::string& name, int fd) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
           fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

SafeFileCreateHook create_hook = nullptr;

// A new temporary file `folder + prefix + XXXXXX`, created exclusively
// and locked, so a sweep of another save leaves it alone. Between the
// create and the lock another save's sweep can take the file, which is
// then gone: the file is kept only when its name still leads to it once it
// is locked, else a new name is tried. -1 with errno on failure.
int create_temp(const std::string& folder, const std::string& prefix, mode_t mode,
                std::string* name) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                           static_cast<std::uint64_t>(getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (std::size_t i = 0; i < kTempRandom; ++i) {
            candidate += kChars[random() % (sizeof kChars - 1)];
        }
        const std::string path = folder + candidate;
        if (create_hook) {
            create_hook(path.c_str());
        }
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (flock(fd, LOCK_EX) == 0 && still_named(AT_FDCWD, path, fd)) {
                *name = candidate;
                return fd;
            }
            close(fd);
            continue;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Removes what killed saves of the same target left: regular files of the
// pattern that no running save holds locked, and only while the name still
// leads to the file that was locked.
void remove_stale(const std::string& folder, const std::string& prefix, const std::string& own) {
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return;
    }
    DIR* listing = fdopendir(dir);
    if (!listing) {
        close(dir);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == own || name.size() != prefix.size() + kTempRandom ||
            name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            still_named(dir, name, fd)) {
            unlinkat(dir, name.c_str(), 0);
        }
        close(fd);
    }
    closedir(listing);
}

// The target's permission bits when it exists and may be replaced.
FileStatus check_target(const std::string& target, bool* exists, struct stat* st) {
    *exists = false;
    if (stat(target.c_str(), st) != 0) {
        return errno == ENOENT ? FileStatus::ok : file_status_from_errno(errno);
    }
    *exists = true;
    if (!S_ISREG(st->st_mode)) {
        return FileStatus::not_regular;
    }
    // Refused exactly when an open for writing would be refused to this
    // user (permission bits, ACLs, a read-only file system). The open
    // changes nothing: no O_TRUNC, and O_NONBLOCK should a pipe have taken
    // the file's place.
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return file_status_from_errno(errno);
    }
    struct stat opened {};
    const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    close(fd);
    return regular ? FileStatus::ok : FileStatus::not_regular;
}

}  // namespace

void safe_file_set_create_hook(SafeFileCreateHook hook) {
    create_hook = hook;
}

bool SafeFileOut::write(const void* data, std::size_t size) {
    if (failed_) {
        return false;
    }
    if (used_ + size > sizeof buffer_) {
        if (!flush()) {
            return false;
        }
        if (size >= sizeof buffer_) {
            failed_ = !write_all(fd_, static_cast<const char*>(data), size);
            error_ = failed_ ? errno : 0;
            return !failed_;
        }
    }
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
    return true;
}

bool SafeFileOut::flush() {
    if (!failed_ && used_ > 0) {
        failed_ = !write_all(fd_, buffer_, used_);
        error_ = failed_ ? errno : 0;
        used_ = 0;
    }
    return !failed_;
}

FileStatus safe_file_write(const char* path, const SafeFileProducer& produce) {
    if (!path || !*path) {
        return FileStatus::missing;
    }
    std::string target;
    FileStatus status = FileStatus::ok;
    if (!link_target(path, &target, &status)) {
        return status;
    }
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = target.substr(folder.size());
    if (name.empty() || name == "." || name == "..") {
        return FileStatus::not_regular;
    }
    bool exists = false;
    struct stat st {};
    status = check_target(target, &exists, &st);
    if (status != FileStatus::ok) {
        return status;
    }
    const std::string prefix = temp_prefix(name);
    std::string temp_name;
    // A new file gets 0666 less the umask from the open itself.
    const int fd = create_temp(folder, prefix, exists ? 0600 : 0666, &temp_name);
    if (fd < 0) {
        return file_status_from_errno(errno);
    }
    const std::string temp = folder + temp_name;
    if (exists) {
        // Some file systems (FAT) refuse modes or owners they cannot hold;
        // the file then keeps what it was created with.
        (void)fchown(fd, st.st_uid, st.st_gid);
        (void)fchmod(fd, st.st_mode & 07777);
    }
    bool ok = false;
    int error = 0;  // why the writing failed, 0 when the producer gave up
    {
        auto out = std::make_unique<SafeFileOut>(fd);
        ok = produce(*out) && out->flush();
        error = out->error();
    }
    if (ok && fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) {
        remove_stale(folder, prefix, temp_name);
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
    }
    if (!ok) {
        unlink(temp.c_str());
        close(fd);
        // A full disk, a size limit or a long name say so; the rest is an
        // input/output error.
        const FileStatus why = file_status_from_errno(error);
        return file_status_write_failed(why) || why == FileStatus::name_too_long
                   ? why
                   : FileStatus::failed;
    }
    // The lock lasts until the rename: a sweep must not take the file first.
    close(fd);
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return FileStatus::ok;
}

FileStatus safe_file_write(const char* path, const void* data, std::size_t size) {
    return safe_file_write(path, [data, size](SafeFileOut& out) { return out.write(data, size); });
}
