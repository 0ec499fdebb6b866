#pragma once
// Process-wide state of the workbench shell.

#include "widgets/char_units.h"

// The version the windows were written against (major * 256 + minor);
// above 777 means the features of 3.1 and later are there, which they are.
constexpr int windows_version = 0x030A;
