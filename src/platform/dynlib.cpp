/*
 * Wraps dlopen, dlsym and dlclose, and keeps the loader's message from a failed open or lookup in
 * one shared string; a later success leaves that text in place.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>

namespace {

std::string last_error;

void remember_error() {
    const char* text = dlerror();
    last_error = text ? text : "";
}

}  // namespace

LibHandle dynlib_open(const std::string& path) {
    LibHandle lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        remember_error();
    }
    return lib;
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
