/*
 * Logs the calls made to the platform and answers them without a real window. Sent and posted
 * messages share one list in call order, told apart by their last field; each box is stored with
 * the answer it got.
 */
#include "support/recording_platform.h"

#include <algorithm>

#include "platform/message_box.h"

MsgResult RecordingPlatform::send_message(Window window, std::uint32_t msg, WParam wparam,
                                          LParam lparam) {
    RecordedMessage m{window, msg, wparam, lparam, false};
    messages.push_back(m);
    // Noted before the callback runs, which therefore finds it in the list; m is a separate copy,
    // so it stays valid if the callback sends more and the list grows.
    return on_send ? on_send(m) : 0;
}

bool RecordingPlatform::post_message(Window window, std::uint32_t msg, WParam wparam,
                                     LParam lparam) {
    messages.push_back({window, msg, wparam, lparam, true});
    return true;
}

int RecordingPlatform::message_box(Window owner, const std::string& text,
                                   const std::string& caption, std::uint32_t style) {
    int id = message_box_default_answer(style);
    if (!answers.empty()) {
        id = answers.front();
        answers.pop_front();
    }
    boxes.push_back({owner, text, caption, style, id});
    return id;
}

bool RecordingPlatform::is_iconic(Window window) {
    return std::find(iconic.begin(), iconic.end(), window) != iconic.end();
}

std::vector<RecordedMessage> RecordingPlatform::messages_of(std::uint32_t msg) const {
    std::vector<RecordedMessage> result;
    for (const auto& m : messages) {
        if (m.msg == msg) {
            result.push_back(m);
        }
    }
    return result;
}

Window fake_window(std::uintptr_t n) {
    // The handle is only a number to compare: 1 gives 16, 0 gives null.
    return reinterpret_cast<Window>(n * 16);
}
