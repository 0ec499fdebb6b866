#pragma once
// Dynamic libraries (channel plug-ins are shared objects).

#include <cstdint>
#include <string>

using LibHandle = void*;

// Loads a shared object as the loader finds it (a bare name through the
// loader's search path); null on failure (dynlib_error() tells why). For
// system libraries only: a plug-in goes through dynlib_open_file.
LibHandle dynlib_open(const std::string& path);

// Why dynlib_open_file refused a library.
enum class DynlibRefusal : std::uint8_t {
    none,
    not_absolute,  // a relative path or a bare name
    missing,       // nothing there, or a folder on the way is missing
    moved,         // the path leads elsewhere now (a link, "..", a swapped folder)
    not_regular,   // a folder, a device, a pipe
    foreign,       // the file or a folder belongs to another user than root or the caller
    writable,      // the file or a folder can be written by its group or by others
    loader,        // the loader refused it (no shared object, a missing dependency)
};

// What dynlib_open_file tells besides the handle.
struct DynlibOpenResult {
    LibHandle lib = nullptr;
    DynlibRefusal refusal = DynlibRefusal::none;
    // moved: where the path leads now; foreign, writable: the file or the
    // folder at fault; loader: the loader's text.
    std::string detail;
};

// Loads the shared object at `path` only when the path names exactly the
// file it did when it was resolved: absolute, with no link, "." or ".." on
// the way (the path as realpath() gives it), and neither the file nor any
// folder above it writable by anyone but root and the caller — as ssh
// treats private keys, so nobody else can put another file under the name.
// A folder that others may write is accepted when it is sticky (/tmp): the
// entries in it are then changed only by their owners, which are checked.
// So nobody else can swap the file between the checks and the load; the
// file is held open meanwhile, and the name under which the loader keeps
// the object it hands out must lead to that file (else the object is
// unloaded again and refused as moved: the loader found it loaded before
// under a name that leads elsewhere now).
DynlibOpenResult dynlib_open_file(const std::string& path);

// The checks of dynlib_open_file on the path and the file, without opening
// or loading it: what a registration refuses at once. `lib` stays null.
DynlibOpenResult dynlib_check_file(const std::string& path);

// The address of an exported symbol, or null.
void* dynlib_symbol(LibHandle lib, const char* name);

// Unloads; null is accepted.
void dynlib_close(LibHandle lib);

// The loader's text for the last failure, empty when none.
std::string dynlib_error();
