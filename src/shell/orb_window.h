#pragma once
// OrbWindow: the one widget base class of every window of the system that
// takes part in the private messages. A window is known to the core by its
// handle (a Window); handles are numbers handed out once, so a handle kept
// after its window is gone never reaches another window.

#include <QWidget>
#include <cstdint>

#include "platform/window.h"

// Message numbers of the windowing system that the windows still exchange.
constexpr std::uint32_t WM_COMMAND = 0x0111;        // wparam: the menu command number
constexpr std::uint32_t WM_INITMENUPOPUP = 0x0117;  // wparam: the QMenu* about to open

class QMdiSubWindow;
enum class MenuKind;

class OrbWindow : public QWidget {
    Q_OBJECT
  public:
    explicit OrbWindow(QWidget* parent = nullptr);
    ~OrbWindow() override;
    OrbWindow(const OrbWindow&) = delete;
    OrbWindow& operator=(const OrbWindow&) = delete;

    // This window's handle; valid (non-null) for the window's whole life.
    Window handle() const { return handle_; }

    // A private message or a command sent to this window. Unhandled: 0.
    virtual MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam);

    // The menu the frame shows while this window is the active MDI child;
    // MenuKind::Init, the frame's own, unless the window says otherwise.
    virtual MenuKind menu_kind() const;

    // True for the commands of its menu this window carries out itself
    // (the frame enables their items while the window is active).
    virtual bool handles_command(int command) const;

    // Called once, synchronously, when the window is closed or destroyed
    // through destroy() (the moment the window system calls WM_DESTROY):
    // detach from the model here. The destructor may run later, after the
    // model records are gone, and must not touch them.
    virtual void on_destroy() {}

    // Called when the MDI sub-window holding this window becomes the active
    // one (true) or stops being it (false).
    virtual void on_mdi_activate(bool /*active*/) {}

    // The MDI sub-window holding this window, or null when it is not an MDI
    // child.
    QMdiSubWindow* mdi_frame() const;

    // How many messages this window is handling right now (nested sends).
    int dispatch_depth() const { return dispatch_depth_; }

    // Delivers a message to the window behind a handle, counting the
    // dispatch depth; 0 when the handle names no live window.
    static MsgResult deliver(Window window, std::uint32_t msg, WParam wparam, LParam lparam);

    // The live window behind a handle, or null (never a dangling pointer).
    static OrbWindow* from_handle(Window window);

    // The nearest OrbWindow at or above a widget, or null.
    static OrbWindow* enclosing(QWidget* widget);

    // Takes the handle out of service at once (messages to it go nowhere);
    // used when the widget itself can only be deleted later.
    void retire();

    // Destroys a window with its MDI sub-window: at once, or, while the
    // window is still handling a message, retired and hidden now and deleted
    // by the event loop. Null is accepted.
    static void destroy(OrbWindow* window);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Connects on_mdi_activate when the window is put into a sub-window.
    bool event(QEvent* event) override;

  private:
    void run_destroy();
    void sub_window_state_changed(Qt::WindowStates before, Qt::WindowStates now);

    Window handle_;
    bool destroyed_ = false;
    int dispatch_depth_ = 0;
};
