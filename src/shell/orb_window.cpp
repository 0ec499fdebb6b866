/*
 * Keeps a table from handle to live window and routes messages through it. The constructor enters
 * a window under a fresh handle, retire() takes it out again, and deliver() looks the handle up
 * before it calls on_message(). deliver() also counts how deep the target is inside its handlers;
 * destroy() reads that count to choose between deleting at once and leaving the deletion to the
 * event loop. The table has no lock and relies on widgets living on the GUI thread.
 */
#include "shell/orb_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMdiSubWindow>
#include <unordered_map>

#include "shell/menus.h"

namespace {

// Live windows by handle. Handles count up and are never reused, so a
// stale handle finds nothing instead of a newer window at the same address.
std::unordered_map<std::uintptr_t, OrbWindow*>& live_windows() {
    static std::unordered_map<std::uintptr_t, OrbWindow*> windows;
    return windows;
}

std::uintptr_t next_handle = 1;

std::uintptr_t key(Window window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

}  // namespace

// The counter starts at 1, so the handles run 16, 32, 48 and none is null, the value from_handle()
// takes for no window.
OrbWindow::OrbWindow(QWidget* parent) : QWidget(parent) {
    // Multiples of 16 look like aligned pointers to anything that prints them.
    handle_ = reinterpret_cast<Window>(next_handle++ * 16);
    live_windows()[key(handle_)] = this;
}

// Erasing a missing key does nothing, so a window that destroy() has already retired passes
// through here without harm.
OrbWindow::~OrbWindow() {
    retire();
}

void OrbWindow::retire() {
    live_windows().erase(key(handle_));
}

MsgResult OrbWindow::on_message(std::uint32_t, WParam, LParam) {
    return 0;
}

MenuKind OrbWindow::menu_kind() const {
    return MenuKind::Init;
}

bool OrbWindow::handles_command(int) const {
    return false;
}

QMdiSubWindow* OrbWindow::mdi_frame() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

OrbWindow* OrbWindow::from_handle(Window window) {
    if (!window) {
        return nullptr;
    }
    auto it = live_windows().find(key(window));
    return it == live_windows().end() ? nullptr : it->second;
}

OrbWindow* OrbWindow::enclosing(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* orb = qobject_cast<OrbWindow*>(w)) {
            return orb;
        }
    }
    return nullptr;
}

MsgResult OrbWindow::deliver(Window window, std::uint32_t msg, WParam wparam, LParam lparam) {
    OrbWindow* target = from_handle(window);
    if (!target) {
        return 0;
    }
    // Raised before the handler runs, so a destroy() made inside on_message() sees a depth above 0
    // and keeps the object alive for the decrement below.
    ++target->dispatch_depth_;
    MsgResult result = target->on_message(msg, wparam, lparam);
    // The receiver may have retired itself; it is still alive until the
    // event loop deletes it.
    --target->dispatch_depth_;
    return result;
}

void OrbWindow::destroy(OrbWindow* window) {
    if (!window) {
        return;
    }
    // Runs while the handle still works, so on_destroy() can find and compare it.
    window->run_destroy();
    // The sub-window is the Qt parent, so deleting it deletes this window as well.
    QWidget* outer = window->mdi_frame() ? static_cast<QWidget*>(window->mdi_frame()) : window;
    if (window->dispatch_depth_ > 0) {
        window->retire();
        outer->hide();
        outer->deleteLater();
    } else {
        delete outer;
    }
}

void OrbWindow::run_destroy() {
    // The flag is set before the call: a close followed by destroy(), or a destroy() from within
    // on_destroy(), does not detach twice.
    if (!destroyed_) {
        destroyed_ = true;
        on_destroy();
    }
}

void OrbWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        run_destroy();
    }
}

bool OrbWindow::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    &OrbWindow::sub_window_state_changed, Qt::UniqueConnection);
        }
    }
    return QWidget::event(event);
}

void OrbWindow::sub_window_state_changed(Qt::WindowStates before, Qt::WindowStates now) {
    // XOR keeps the bits that changed. Going from active to active and maximized changes only the
    // maximized bit, so no activation is reported.
    if ((before ^ now) & Qt::WindowActive) {
        on_mdi_activate(now & Qt::WindowActive);
    }
}
