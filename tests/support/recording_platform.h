#pragma once
// The test double of the platform layer. While it lives it is the installed
// platform: it records every message and box, answers boxes from a script
// (the default button when the script is empty) and keeps a focus of its own.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/scoped_platform.h"

struct RecordedMessage {
    Window window;
    std::uint32_t msg;
    WParam wparam;
    LParam lparam;
    bool posted;
};

struct RecordedBox {
    Window owner;
    std::string text;
    std::string caption;
    std::uint32_t style;
    int answer;
};

class RecordingPlatform : public ScopedPlatform {
  public:
    MsgResult send_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) override;
    bool post_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) override;
    int message_box(Window owner, const std::string& text, const std::string& caption,
                    std::uint32_t style) override;
    Window get_focus() override { return focus; }
    void set_focus(Window window) override {
        focus = window;
        focus_changes.push_back(window);
    }
    bool is_iconic(Window window) override;
    void message_beep() override { ++beeps; }

    // Queues the answers of the next boxes, in order.
    void answer(int id) { answers.push_back(id); }

    // Only the messages of one number, in the order they came.
    std::vector<RecordedMessage> messages_of(std::uint32_t msg) const;

    std::vector<RecordedMessage> messages;
    std::vector<RecordedBox> boxes;
    std::deque<int> answers;
    std::vector<Window> focus_changes;
    std::vector<Window> iconic;
    Window focus = nullptr;
    int beeps = 0;
    // Answers sent messages when set; otherwise they answer 0.
    std::function<MsgResult(const RecordedMessage&)> on_send;
};

// A distinct fake window handle for tests: fake_window(1), fake_window(2)...
Window fake_window(std::uintptr_t n);
