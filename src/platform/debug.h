#pragma once
// Signals to the user and the developer.

#include <cstdint>

// The short warning sound (a beep). Headless: nothing.
void message_beep();

// A breakpoint for a program error found at run time (a bad free, say).
// Traps only while a debugger is attached; otherwise it is counted and the
// program goes on.
void debug_break();

// How many debug_break() calls were counted since start.
std::uint32_t debug_break_count();
