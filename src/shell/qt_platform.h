#pragma once
// The Qt implementation of the platform layer: messages go to the OrbWindow
// behind a handle, boxes are QMessageBoxes, focus and the iconic state are
// the widgets' own.

#include <QString>
#include <functional>

#include "platform/platform.h"

class QMessageBox;
class QWidget;

class QtPlatform : public Platform {
  public:
    MsgResult send_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) override;
    // Queued on the event loop; false when the handle names no live window.
    // A window gone before delivery gets nothing.
    bool post_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) override;
    int message_box(Window owner, const std::string& text, const std::string& caption,
                    std::uint32_t style) override;
    Window get_focus() override;
    void set_focus(Window window) override;
    bool is_iconic(Window window) override;
    void message_beep() override;

    // One box as it would be shown, for the scripted answer.
    struct BoxRequest {
        QWidget* owner;
        QString text;
        QString caption;
        std::uint32_t style;
    };
    // When set, boxes are not shown: the answerer gives the answer (tests,
    // never a person). Beeps are counted instead of sounded while it is set.
    std::function<int(const BoxRequest&)> answerer;
    int beeps = 0;
};

// The widget behind a handle (the frame when the handle is null or stale,
// so a box always has a parent while the frame lives).
QWidget* platform_widget(Window window);

// Builds the box message_box shows: caption, text, the icon and buttons of
// the style, the second button as default when MB_DEFBUTTON2 is given.
// The caller owns the box.
QMessageBox* make_message_box(QWidget* owner, const QString& text, const QString& caption,
                              std::uint32_t style);
