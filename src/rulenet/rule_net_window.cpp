#include "rulenet/rule_net_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "model/project.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "rulenet/rule_net_canvas.h"
#include "rulenet/rule_net_picture.h"
#include "shell/commands.h"
#include "shell/mdi.h"
#include "shell/menus.h"
#include "shell/shell_state.h"
#include "widgets/rule_net_icon.h"

namespace {

const char* const kTitle = "Regelmengenübersicht";

}  // namespace

RuleNetWindow::RuleNetWindow(Project* project) : project_(project) {
    setObjectName(QStringLiteral("ORB:RuleNet"));
    canvas_ = new RuleNetCanvas(project, this);
    setFocusProxy(canvas_);
    setWindowTitle(QString::fromUtf8(kTitle));
    setWindowIcon(rule_net_icon());
}

MenuKind RuleNetWindow::menu_kind() const {
    return MenuKind::RuleNet;
}

bool RuleNetWindow::handles_command(int command) const {
    // Only the two ends are tested, so the drawing commands must keep consecutive numbers.
    return command >= CMD_DRAW_VARIABLE && command <= CMD_DRAW_CONNECTION;
}

MsgResult RuleNetWindow::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    switch (msg) {
        case WM_COMMAND:
            canvas_->set_tool(static_cast<int>(wparam));
            return 0;
        case WM_INITMENUPOPUP:
            canvas_->show_check_mark(true);
            return 0;
        case UM_NET_DISCARD_COPY:
            canvas_->discard_copy(from_lparam<Variable>(lparam));
            return 0;
        default:
            return 0;
    }
}

void RuleNetWindow::on_destroy() {
    canvas_->show_check_mark(false);
    // The project's entry is cleared only while it still names this window; the handle of another
    // one stays.
    if (project_ && project_->rule_net_window == handle()) {
        project_->rule_net_window = nullptr;
    }
    project_ = nullptr;
    canvas_->detach();
}

QSize RuleNetWindow::sizeHint() const {
    const QRect extent = net_extent(project_, char_width, char_height);
    const QSize margin(2 * char_width, char_height);
    QSize size(60 * char_width, 20 * char_height);
    if (!extent.isEmpty()) {
        // With characters of 8 x 16 the minimum is 480 x 320; a diagram whose right and bottom are
        // 599 and 199 needs 615 x 215 with the margin, which gives 615 x 320.
        size = size.expandedTo(QSize(extent.right(), extent.bottom()) + margin);
    }
    return size;
}

void RuleNetWindow::closeEvent(QCloseEvent* event) {
    // The project's main window lives as long as the project.
    message_beep();
    event->ignore();
}

void RuleNetWindow::resizeEvent(QResizeEvent* event) {
    OrbWindow::resizeEvent(event);
    // No layout manages the canvas, so it is fitted to the window by hand.
    canvas_->setGeometry(rect());
}

bool RuleNetWindow::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        hook_sub_window();
    }
    return OrbWindow::event(event);
}

// Once inside its MDI sub-window: no close button, and the close entry
// of the system menu grey.
void RuleNetWindow::hook_sub_window() {
    QMdiSubWindow* sub = mdi_frame();
    // Without a sub-window the flag stays unset and the next change of parent tries again; once
    // set, it keeps the menu connection from being made twice.
    if (!sub || hooked_) {
        return;
    }
    hooked_ = true;
    // Without the customise hint the sub-window shows a close button
    // whatever the other hints say (and the system-menu hint brings it
    // back).
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowMinMaxButtonsHint);
    QMenu* menu = sub->systemMenu();
    if (!menu) {
        return;
    }
    QAction* close_entry = nullptr;
    for (QAction* action : menu->actions()) {
        // The entry is recognised by its standard shortcut, since its text depends on the
        // language.
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Close))) {
            close_entry = action;
        }
    }
    if (!close_entry) {
        return;
    }
    close_entry->setEnabled(false);
    // Without the system-menu hint the sub-window hides the entry each time
    // its state changes; it is shown grey whenever the menu opens.
    connect(menu, &QMenu::aboutToShow, close_entry, [close_entry] {
        close_entry->setVisible(true);
        close_entry->setEnabled(false);
    });
}

void RuleNetWindow::on_mdi_activate(bool active) {
    canvas_->set_window_active(active);
    canvas_->show_check_mark(active);
    if (active) {
        canvas_->setFocus();
    }
}

OrbWindow* open_rule_net(QMdiArea* client, Project* project) {
    auto* net = new RuleNetWindow(project);
    QSize size = net->sizeHint();
    // An area not yet laid out can have no width, and bounding by it would shrink the window to
    // nothing.
    if (client && client->viewport()->width() > 0) {
        size = size.boundedTo(client->viewport()->size());
    }
    mdi_create(client, net, QString::fromUtf8(kTitle), size);
    return net;
}
