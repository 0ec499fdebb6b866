/*
 * Routes the core's free functions for windows and boxes to one installed Platform object. A call
 * such as message_box() goes through the installed pointer to a virtual method, whose base version
 * gives the headless answer. That pointer is never null, because platform_install() puts the
 * static headless object in place of null, so the forwarders use it unchecked. The frame window is
 * kept apart and survives a change of platform.
 */
#include "platform/platform.h"

#include <cstdio>

#include "platform/message_box.h"
#include "platform/scoped_platform.h"

namespace {

Platform headless_platform;
Platform* installed = &headless_platform;
Window the_frame = nullptr;

}  // namespace

MsgResult Platform::send_message(Window, std::uint32_t, WParam, LParam) {
    return 0;
}

bool Platform::post_message(Window, std::uint32_t, WParam, LParam) {
    return false;
}

int Platform::message_box(Window, const std::string& text, const std::string& caption,
                          std::uint32_t style) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return message_box_default_answer(style);
}

Window Platform::get_focus() {
    return nullptr;
}

void Platform::set_focus(Window) {}

bool Platform::is_iconic(Window) {
    return false;
}

void Platform::message_beep() {}

Platform* platform_install(Platform* platform) {
    // The built-in object is reported as null, so passing the result back to platform_install()
    // restores the defaults, as ScopedPlatform's destructor does.
    Platform* before = installed == &headless_platform ? nullptr : installed;
    installed = platform ? platform : &headless_platform;
    return before;
}

Platform& platform_current() {
    return *installed;
}

MsgResult send_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) {
    return installed->send_message(window, msg, wparam, lparam);
}

bool post_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) {
    return installed->post_message(window, msg, wparam, lparam);
}

Window get_focus() {
    return installed->get_focus();
}

void set_focus(Window window) {
    installed->set_focus(window);
}

bool is_iconic(Window window) {
    return installed->is_iconic(window);
}

Window frame_window() {
    return the_frame;
}

void set_frame_window(Window window) {
    the_frame = window;
}

void message_beep() {
    installed->message_beep();
}

int message_box(Window owner, const std::string& text, const std::string& caption,
                std::uint32_t style) {
    return installed->message_box(owner, text, caption, style);
}

int message_box_default_answer(std::uint32_t style) {
    // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124: the type mask leaves 4 and the default
    // mask 0x0100, so the answer is IDNO.
    const bool second = (style & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return second ? IDCANCEL : IDOK;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return second ? IDNO : IDYES;
        default:
            return IDOK;
    }
}

int QuietPlatform::message_box(Window, const std::string&, const std::string&,
                               std::uint32_t style) {
    return message_box_default_answer(style);
}
