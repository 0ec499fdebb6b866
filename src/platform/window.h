#pragma once
// Windows as the core sees them: opaque handles it stores and passes on, and
// the private messages it sends through the installed platform.

#include <cstdint>

// Never defined in the core; the GUI maps handles to its widgets.
struct WindowObject;
using Window = WindowObject*;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MsgResult = std::intptr_t;

// Sends a message and returns the receiver's answer. Headless: 0.
MsgResult send_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam);

// Queues a message for later delivery; true when it was queued. Headless:
// nothing is queued, the result is false.
bool post_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam);

// The window that has the keyboard focus, and giving it back (the error
// display restores it after a box). Headless: null / no effect.
Window get_focus();
void set_focus(Window window);

// True when the window is shown as an icon (minimized). Headless: false.
bool is_iconic(Window window);

// The frame window of the workbench: the owner of informational boxes.
// Null until the shell sets it.
Window frame_window();
void set_frame_window(Window window);

// A packed pointer for lparam, and back.
template <typename T>
inline LParam to_lparam(T* p) {
    return reinterpret_cast<LParam>(p);
}
template <typename T>
inline T* from_lparam(LParam l) {
    return reinterpret_cast<T*>(l);
}
