/*
 * Switches a tool between shown and hidden, building its contents on the way in and dropping them
 * on the way out. The derived class may refuse either step, and the flag that answers visibility
 * queries changes after its consent, before the sub-window itself is shown or hidden.
 */
#include "simwindows/tool_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "platform/messages.h"
#include "shell/menus.h"

ToolWindow::ToolWindow(int command) : command_(command) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
}

MsgResult ToolWindow::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    switch (msg) {
        case UM_TOOL_SHOW:
            if (wparam) {
                show_tool();
            } else {
                hide_tool();
            }
            return 0;
        case UM_TOOL_ISVISIBLE:
            return shown_ ? 1 : 0;
        case UM_SIMMENU_INIT:
            menu_check_command(reinterpret_cast<QMenu*>(wparam), command_, shown_);
            return 0;
        default:
            return on_tool_message(msg, wparam, lparam);
    }
}

void ToolWindow::show_tool() {
    QMdiSubWindow* sub = mdi_frame();
    // Contents are built on the change from hidden to shown; showing a visible tool again just
    // restores, activates and raises its sub-window, keeping what it holds.
    if (!shown_) {
        if (!open_contents()) {
            return;
        }
        shown_ = true;
        if (sub) {
            sub->show();
            sub->resize(sub->sizeHint());
        }
    }
    if (sub) {
        sub->showNormal();
        if (QMdiArea* area = sub->mdiArea()) {
            area->setActiveSubWindow(sub);
        }
        sub->raise();
    }
}

void ToolWindow::hide_tool() {
    if (!shown_ || !close_contents()) {
        return;
    }
    shown_ = false;
    if (QMdiSubWindow* sub = mdi_frame()) {
        sub->hide();
    }
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the widget alive for the next showing. If close_contents refuses,
    // the tool also stays visible.
    event->ignore();
    hide_tool();
}

OrbWindow* place_tool(QMdiArea* client, ToolWindow* window, const QString& title) {
    window->setWindowTitle(title);
    QMdiSubWindow* sub = client->addSubWindow(window);
    sub->hide();
    return window;
}
