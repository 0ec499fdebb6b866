#pragma once
// The services the core needs from the windowing system, as one installable
// interface. The GUI installs the Qt implementation at start, tests install a
// recorder, the command-line tool keeps the headless defaults of this base
// class.

#include <cstdint>
#include <string>

#include "platform/window.h"

class Platform {
  public:
    virtual ~Platform() = default;

    virtual MsgResult send_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam);
    virtual bool post_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam);
    // Headless: the text on stderr, the default button as the answer.
    virtual int message_box(Window owner, const std::string& text, const std::string& caption,
                            std::uint32_t style);
    virtual Window get_focus();
    virtual void set_focus(Window window);
    virtual bool is_iconic(Window window);
    virtual void message_beep();
};

// Installs a platform; null goes back to the headless defaults. The platform
// must live until it is replaced. Returns the one installed before.
Platform* platform_install(Platform* platform);

// The installed platform (the headless one when none was installed).
Platform& platform_current();
