#include "platform/dynlib.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::string last_error;

void remember_error() {
    const char* text = dlerror();
    last_error = text ? text : "";
}

// Whether nobody but root and the caller can change what `st` describes,
// or, for a folder, put something else under one of its names.
DynlibRefusal check_owner_and_mode(const struct stat& st) {
    if (st.st_uid != 0 && st.st_uid != geteuid()) {
        return DynlibRefusal::foreign;
    }
    const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (others_write && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))) {
        return DynlibRefusal::writable;
    }
    return DynlibRefusal::none;
}

DynlibOpenResult refused(DynlibRefusal refusal, std::string detail = {}) {
    DynlibOpenResult result;
    result.refusal = refusal;
    result.detail = std::move(detail);
    return result;
}

// The folders of an absolute, resolved path from "/" down, then the file
// itself: each one's owner and mode. `*file` is the file's lstat.
DynlibOpenResult check_path(const std::string& path, struct stat* file) {
    for (std::size_t end = 1; end != std::string::npos; end = path.find('/', end + 1)) {
        const std::string folder = end == 1 ? "/" : path.substr(0, end);
        struct stat st {};
        if (lstat(folder.c_str(), &st) != 0) {
            return refused(DynlibRefusal::missing);
        }
        if (!S_ISDIR(st.st_mode)) {
            return refused(DynlibRefusal::moved, folder);
        }
        const DynlibRefusal refusal = check_owner_and_mode(st);
        if (refusal != DynlibRefusal::none) {
            return refused(refusal, folder);
        }
    }
    if (lstat(path.c_str(), file) != 0) {
        return refused(DynlibRefusal::missing);
    }
    if (!S_ISREG(file->st_mode)) {
        return refused(S_ISLNK(file->st_mode) ? DynlibRefusal::moved : DynlibRefusal::not_regular,
                       path);
    }
    const DynlibRefusal refusal = check_owner_and_mode(*file);
    return refusal == DynlibRefusal::none ? DynlibOpenResult{} : refused(refusal, path);
}

// The file a loaded object was mapped from, as the loader names it.
bool loaded_file(LibHandle lib, struct stat* st) {
    link_map* map = nullptr;
    return dlinfo(lib, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
           stat(map->l_name, st) == 0;
}

// The path as realpath() gives it, then check_path.
DynlibOpenResult check_resolved(const std::string& path, struct stat* file) {
    if (path.empty() || path[0] != '/') {
        return refused(DynlibRefusal::not_absolute);
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        return errno == ENOENT || errno == ENOTDIR
                   ? refused(DynlibRefusal::missing)
                   : refused(DynlibRefusal::loader, path + ": " + std::strerror(errno));
    }
    if (path != resolved.get()) {
        return refused(DynlibRefusal::moved, resolved.get());
    }
    return check_path(path, file);
}

}  // namespace

LibHandle dynlib_open(const std::string& path) {
    LibHandle lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        remember_error();
    }
    return lib;
}

DynlibOpenResult dynlib_check_file(const std::string& path) {
    struct stat named {};
    return check_resolved(path, &named);
}

DynlibOpenResult dynlib_open_file(const std::string& path) {
    struct stat named {};
    const DynlibOpenResult checked = check_resolved(path, &named);
    if (checked.refusal != DynlibRefusal::none) {
        return checked;
    }
    // O_NONBLOCK should a pipe have taken the file's place meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? refused(DynlibRefusal::missing)
                               : refused(DynlibRefusal::loader, path + ": " + std::strerror(errno));
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        close(fd);
        return refused(DynlibRefusal::moved, path);
    }
    // Loaded by the checked path, which nobody but root and the caller can
    // change, while the checked file is held open. The loader may hand out
    // an object loaded before under another name: that name must lead to
    // the checked file too.
    DynlibOpenResult result;
    result.lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!result.lib) {
        close(fd);
        remember_error();
        result.refusal = DynlibRefusal::loader;
        result.detail = last_error;
        return result;
    }
    struct stat mapped {};
    if (!loaded_file(result.lib, &mapped) || mapped.st_dev != opened.st_dev ||
        mapped.st_ino != opened.st_ino) {
        dlclose(result.lib);
        close(fd);
        return refused(DynlibRefusal::moved, path);
    }
    close(fd);
    return result;
}

void* dynlib_symbol(LibHandle lib, const char* name) {
    if (!lib || !name) {
        return nullptr;
    }
    // Clears an older message, so that remember_error() reads only what dlsym reports.
    dlerror();
    void* symbol = dlsym(lib, name);
    if (!symbol) {
        remember_error();
    }
    return symbol;
}

void dynlib_close(LibHandle lib) {
    if (lib) {
        dlclose(lib);
    }
}

std::string dynlib_error() {
    return last_error;
}
