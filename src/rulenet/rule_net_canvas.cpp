#include "rulenet/rule_net_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "rulenet/net_rules.h"
#include "rulenet/rule_net_picture.h"
#include "shell/commands.h"
#include "shell/mdi.h"
#include "shell/menus.h"
#include "shell/orb_window.h"
#include "shell/shell_state.h"
#include "shell/window_kinds.h"
#include "widgets/drawing_tools.h"

namespace {

// Positions are narrowed to 16 bits. Clamping stops a far drag at the edge, where a bare cast
// would turn 40000 into -25536.
std::int16_t clamp16(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

void set_position(NetSymbol symbol, QPoint at) {
    if (symbol.variable) {
        symbol.variable->net_x = clamp16(at.x());
        symbol.variable->net_y = clamp16(at.y());
    } else if (symbol.rule_set) {
        symbol.rule_set->net_x = clamp16(at.x());
        symbol.rule_set->net_y = clamp16(at.y());
    }
}

QPoint position(NetSymbol symbol) {
    if (symbol.variable) {
        return {symbol.variable->net_x, symbol.variable->net_y};
    }
    if (symbol.rule_set) {
        return {symbol.rule_set->net_x, symbol.rule_set->net_y};
    }
    return {};
}

// A handle with no OrbWindow behind it is passed over, so callers need not check whether an editor
// is open.
void repaint_window(Window window) {
    if (OrbWindow* w = OrbWindow::from_handle(window)) {
        w->update();
    }
}

}  // namespace

RuleNetCanvas::RuleNetCanvas(Project* project, OrbWindow* owner)
    : GridCanvas(kNetScrollMax, owner), project_(project), owner_(owner) {
    setObjectName(QStringLiteral("ORB:RuleNetEdit"));
    viewport()->setCursor(tool_cursor(tool_));
}

// The shared cell width counts once it is positive; until then the widget's own font supplies it.
// ch() does the same for the height.
int RuleNetCanvas::cw() const {
    return char_width > 0 ? char_width : fontMetrics().averageCharWidth();
}

int RuleNetCanvas::ch() const {
    return char_height > 0 ? char_height : fontMetrics().height();
}

QPoint RuleNetCanvas::canvas_point(const QMouseEvent* event) const {
    return to_plan(event->position().toPoint());
}

void RuleNetCanvas::set_tool(int tool) {
    // Relies on the three tool commands being consecutive numbers, as does the step to the next
    // tool in mouseReleaseEvent.
    if (tool < CMD_DRAW_VARIABLE || tool > CMD_DRAW_CONNECTION) {
        return;
    }
    // show_check_mark works on tool_, so the old mark has to go before tool_ changes and the new
    // one can be set only after.
    show_check_mark(false);
    tool_ = tool;
    show_check_mark(true);
    viewport()->setCursor(tool_cursor(tool_));
    viewport()->update();
}

void RuleNetCanvas::show_check_mark(bool shown) {
    check_tool_item(MenuKind::RuleNet, tool_, shown);
}

void RuleNetCanvas::set_window_active(bool active) {
    window_active_ = active;
    viewport()->update();
    if (active) {
        just_activated_ = true;
        // A zero timer fires when control returns to the event loop, so only a press handled
        // before that counts as the activating click. Passing this as context cancels the call if
        // the canvas is destroyed first.
        QTimer::singleShot(0, this, [this] { just_activated_ = false; });
    }
}

void RuleNetCanvas::showEvent(QShowEvent* event) {
    GridCanvas::showEvent(event);
    // The press is seen at the top-level window before the focus it gives
    // activates this window; installing again only moves the filter.
    if (QWindow* top = window()->windowHandle()) {
        top->installEventFilter(this);
    }
}

bool RuleNetCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QWindow*>(watched)) {
        inactive_press_ = !window_active_;
        inactive_press_time_ = static_cast<QMouseEvent*>(event)->timestamp();
    }
    return GridCanvas::eventFilter(watched, event);
}

void RuleNetCanvas::set_active(NetSymbol symbol) {
    active_ = symbol;
    viewport()->update();
}

void RuleNetCanvas::discard_copy(Variable* copy) {
    // Comes before the copy is freed, so that active_ never points to a freed variable.
    set_active({});
    net_discard_copy(project_, copy);
    viewport()->update();
}

// Besides the project, each symbol pointer and pending action is dropped. The input handlers test
// project_, drag_ or connecting_ and so do nothing from here on.
void RuleNetCanvas::detach() {
    project_ = nullptr;
    active_ = {};
    drag_ = {};
    connecting_ = false;
    copy_pending_ = false;
}

void RuleNetCanvas::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    p.setFont(font());
    p.translate(-scroll_position());
    // Symbols are shown inactive while the window is, and while a line is
    // drawn (the clicks then belong to the canvas).
    const bool show_active = window_active_ && tool_ != CMD_DRAW_CONNECTION;
    paint_rule_net(p, project_, cw(), ch(), show_active ? active_ : NetSymbol{});
    if (connecting_) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(connect_from_, connect_to_);
    }
}

// Nothing is shifted here; the full repaint picks up the new offset in paintEvent.
void RuleNetCanvas::scrollContentsBy(int, int) {
    viewport()->update();
}

void RuleNetCanvas::mousePressEvent(QMouseEvent* event) {
    const bool activating =
        just_activated_ || (inactive_press_ && event->timestamp() == inactive_press_time_);
    if (activating) {
        just_activated_ = false;
        inactive_press_ = false;
        swallow_release_ = true;
        return;
    }
    if (!project_ || event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint at = canvas_point(event);
    if (tool_ == CMD_DRAW_CONNECTION) {
        connect_from_ = connect_to_ = at;
        connecting_ = true;
        return;
    }
    const NetSymbol symbol = net_symbol_at(project_, at, cw(), ch(), active_);
    if (!symbol) {
        create_at(at);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        if (symbol.rule_set) {
            message_beep();
            return;
        }
        Variable* copy = net_copy_variable(project_, symbol.variable);
        if (!copy) {
            return;
        }
        copy_pending_ = true;
        set_active({copy, nullptr});
    } else {
        set_active(symbol);
    }
    start_drag(event);
}

void RuleNetCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = canvas_point(event);
    if (connecting_ && (event->buttons() & Qt::LeftButton)) {
        connect_to_ = at;
        viewport()->update();
    } else if (drag_) {
        // Reached with any drag in progress; drag_ is emptied at the release, which ends it.
        drag_to(event);
    }
    update_cursor(at);
}

void RuleNetCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (swallow_release_) {
        swallow_release_ = false;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (connecting_) {
            connecting_ = false;
            finish_connection(canvas_point(event));
        } else if (drag_) {
            finish_drag(event);
        }
        return;
    }
    // A right click on empty canvas, with no other button or key held.
    if (event->button() == Qt::RightButton && event->buttons() == Qt::NoButton &&
        event->modifiers() == Qt::NoModifier && project_ &&
        !net_symbol_at(project_, canvas_point(event), cw(), ch(), active_)) {
        // Steps through 40, 41 and 42 and then back to 40.
        set_tool(tool_ == CMD_DRAW_CONNECTION ? CMD_DRAW_VARIABLE : tool_ + 1);
        update_cursor(canvas_point(event));
    }
}

void RuleNetCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!project_) {
        return;
    }
    // Qt sends the second press of a double click here instead of to mousePressEvent, so it starts
    // no drag and creates nothing.
    const NetSymbol symbol = net_symbol_at(project_, canvas_point(event), cw(), ch(), active_);
    if (!symbol) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (symbol.variable) {
            open_variable_window(symbol.variable);
        } else {
            open_ruleset_window(symbol.rule_set);
        }
    } else if (event->button() == Qt::RightButton) {
        edit(symbol);
    }
}

void RuleNetCanvas::keyReleaseEvent(QKeyEvent* event) {
    // Acts on the release and skips auto-repeat, so holding the key down deletes one symbol, not a
    // series.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        delete_active();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

// The connection tool never gets here, since mousePressEvent returns earlier for it. A null result
// from the dialog leaves created empty, and the project is then not marked modified.
void RuleNetCanvas::create_at(QPoint at) {
    const WindowKinds& kinds = window_kinds();
    NetSymbol created;
    if (tool_ == CMD_DRAW_VARIABLE && kinds.new_variable) {
        created.variable = kinds.new_variable(this, project_);
    } else if (tool_ == CMD_DRAW_RULE_SET && kinds.new_ruleset_dialog) {
        created.rule_set = kinds.new_ruleset_dialog(this, project_);
    }
    if (!created) {
        return;
    }
    // The top-left corner goes to the click itself, without snapping; the symbol meets the grid
    // only when it is next pressed and released.
    set_position(created, at);
    set_modified();
    set_active(created);
}

void RuleNetCanvas::start_drag(const QMouseEvent* event) {
    drag_ = active_;
    drag_ref_ = drag_press_ = event->globalPosition().toPoint();
    drag_start_ = position(drag_);
    drag_moved_ = false;
}

void RuleNetCanvas::drag_to(const QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // A hand that trembles while clicking does not move the symbol.
    if (!drag_moved_ &&
        (global - drag_press_).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    drag_moved_ = true;
    set_position(drag_, position(drag_) + global - drag_ref_);
    drag_ref_ = global;
    viewport()->update();
}

void RuleNetCanvas::finish_drag(const QMouseEvent* event) {
    const NetSymbol dropped = drag_;
    drag_ = {};
    const QPoint global = event->globalPosition().toPoint();
    const bool moved = drag_moved_ || (global - drag_press_).manhattanLength() >=
                                          QApplication::startDragDistance();
    drag_moved_ = false;
    if (moved) {
        set_position(dropped, net_snap(position(dropped) + global - drag_ref_, cw(), ch()));
    } else {
        // A click, not a drag: the symbol stays where it was, snapped or not.
        set_position(dropped, drag_start_);
    }
    viewport()->update();
    if (!copy_pending_) {
        // A click that leaves the symbol where it was changes nothing.
        if (position(dropped) != drag_start_) {
            set_modified();
        }
        return;
    }
    copy_pending_ = false;
    const auto& copy_dialog = window_kinds().copy_variable;
    if (copy_dialog && copy_dialog(this, project_, dropped.variable)) {
        set_modified();
        viewport()->update();
    } else {
        // At once: a posted discard is lost when the window goes before it
        // arrives, and the copy would stay in the project.
        send_message(owner_->handle(), UM_NET_DISCARD_COPY, 0, to_lparam(dropped.variable));
    }
}

void RuleNetCanvas::finish_connection(QPoint to) {
    // A line that asks for nothing gives an empty link, which net_apply_link answers with None; no
    // check is needed in between.
    const NetLink link = net_link_for_line(project_, connect_from_, to, cw(), ch(), active_);
    const NetLinkResult result = net_apply_link(link, owner_->handle());
    if (result != NetLinkResult::None) {
        set_modified();
    }
    if (result == NetLinkResult::Disconnected) {
        // Disconnected is returned only for a link with both ends set, so rule_set can be followed
        // here.
        repaint_window(link.rule_set->window);
    }
    viewport()->update();
}

void RuleNetCanvas::edit(NetSymbol symbol) {
    if (symbol.variable) {
        edit_variable(symbol.variable);
    } else {
        edit_ruleset(symbol.rule_set);
    }
    viewport()->update();
}

void RuleNetCanvas::edit_variable(Variable* v) {
    const auto& dialog = window_kinds().edit_variable;
    if (!dialog || !dialog(this, project_, v)) {
        return;
    }
    // The dialog has told the variable's own window (its title included).
    for (ObjList* list : {v->input_of, v->output_of}) {
        for (RuleSet* r : objlist_items<RuleSet>(list)) {
            if (!r->window) {
                continue;
            }
            if (r->edit_mode == EDIT_NETWORK) {
                // The plan shows the names in its nodes.
                for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
                    repaint_window(n->window);
                }
                repaint_window(r->window);
            } else {
                send_message(r->window, UM_VARIABLE_EDITED, 0, to_lparam(v));
            }
        }
    }
}

void RuleNetCanvas::edit_ruleset(RuleSet* r) {
    const auto& dialog = window_kinds().edit_ruleset_dialog;
    // Remembered before the dialog, which may change edit_mode in the rule set itself; the
    // comparison below detects that.
    const std::int16_t mode = r->edit_mode;
    if (!dialog || !dialog(this, project_, r) || !r->window) {
        return;
    }
    // With the view unchanged the open window can stay, and only its title has to follow the
    // edited rule set.
    if (r->edit_mode == mode) {
        if (OrbWindow* w = OrbWindow::from_handle(r->window)) {
            w->setWindowTitle(ruleset_window_title(r));
        }
        return;
    }
    // Another view: the old one goes, the new one opens, the rule net
    // stays in front.
    mdi_destroy(r->window);
    // Cleared before reopening, so that open_ruleset_window does not find the handle of the
    // destroyed window.
    r->window = nullptr;
    if (open_ruleset_window(r)) {
        bring_window_to_top();
    }
}

// Does nothing while the window has no MDI frame or the frame is in no area.
void RuleNetCanvas::bring_window_to_top() {
    QMdiSubWindow* sub = owner_->mdi_frame();
    if (sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
    }
}

void RuleNetCanvas::delete_active() {
    // While lines are drawn no symbol is shown active: Delete would take
    // away an object the user cannot see selected.
    if (!project_ || !active_ || drag_ || connecting_ || tool_ == CMD_DRAW_CONNECTION) {
        return;
    }
    const bool deleted = active_.variable
                             ? net_delete_variable(project_, active_.variable, owner_->handle())
                             : net_delete_ruleset(project_, active_.rule_set, owner_->handle());
    // After a refusal or a No the symbol still exists and stays active; only a real deletion
    // empties the pointer.
    if (deleted) {
        active_ = {};
        set_modified();
    }
    viewport()->update();
}

void RuleNetCanvas::update_cursor(QPoint at) {
    if (!project_) {
        return;
    }
    // Over a symbol the arrow, unless a line is being drawn.
    const bool on_symbol = static_cast<bool>(net_symbol_at(project_, at, cw(), ch(), active_));
    if (on_symbol && tool_ != CMD_DRAW_CONNECTION) {
        viewport()->setCursor(Qt::ArrowCursor);
    } else {
        viewport()->setCursor(tool_cursor(tool_));
    }
}
