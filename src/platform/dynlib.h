#pragma once
// Dynamic libraries (channel plug-ins are shared objects).

#include <string>

using LibHandle = void*;

// Loads a shared object; null on failure (dynlib_error() tells why).
LibHandle dynlib_open(const std::string& path);

// The address of an exported symbol, or null.
void* dynlib_symbol(LibHandle lib, const char* name);

// Unloads; null is accepted.
void dynlib_close(LibHandle lib);

// The loader's text for the last failure, empty when none.
std::string dynlib_error();
