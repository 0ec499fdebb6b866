#pragma once
// The numbered error messages and their display. Every user-visible error of
// the system has a code 0..75 (named in error_codes.h); a context header says
// which activity failed.
// Formats are printf-style ("%s", "%d", "%i", "%ld", "%lf"); pass int for
// "%d", long for "%ld", double for "%lf", const char* for "%s".

#include <cstdint>
#include <string>

#include "foundation/error_codes.h"
#include "platform/window.h"

// Contexts.
constexpr std::int16_t ERR_CTX_LOAD = 0;
constexpr std::int16_t ERR_CTX_FP3000 = 1;
constexpr std::int16_t ERR_CTX_FB30AT = 2;
constexpr std::int16_t ERR_CTX_CSOURCE = 3;
constexpr std::int16_t ERR_CTX_SIMULATION = 4;
constexpr std::int16_t ERR_CTX_PRINT = 5;
constexpr std::int16_t ERR_CTX_SAVE = 6;
constexpr std::int16_t ERR_CTX_NONE = 7;

// The message of a code (its format), mapped as the display maps it: an
// unknown code gives the text of code 1. Code 70 and 71 have empty texts.
const char* error_message(int code);
// The header of a context; an unknown context gives the empty header.
const char* error_context_header(int context);

// The composed text the display would show: header (or nothing) + message,
// formatted with the arguments. Code 0 gives "".
std::string error_text(int code, int context, ...);
std::string error_text_prefixed(int code, const char* prefix, ...);

// The display routines. Code 0 shows nothing. The focus is given back to the
// window that had it before the box.
void error_box(Window owner, int code, ...);
void error_box_main(int code, ...);
void error_box_prefixed(Window owner, int code, const char* prefix, ...);
void error_box_prefixed_main(int code, const char* prefix, ...);
void error_box_context(Window owner, int code, int context, ...);
void error_box_context_main(int code, int context, ...);

// A free diagnostic text, formatted; owned by the frame window; the focus
// is not restored.
void info_box(const char* format, ...);
