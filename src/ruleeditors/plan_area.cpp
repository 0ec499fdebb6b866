#include "ruleeditors/plan_area.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "layout/placement.h"
#include "model/graph.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "ruleeditors/plan_geometry.h"
#include "ruleeditors/plan_picture.h"
#include "ruleeditors/plan_rules.h"
#include "ruleeditors/rule_set_view.h"
#include "ruleeditors/weight_dialog.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/orb_window.h"
#include "shell/shell_state.h"
#include "widgets/drawing_tools.h"

namespace {

// Node positions are 16 bits wide, so a value outside is held at the limit instead of wrapping:
// 40000 becomes 32767, where a bare cast would give -25536.
std::int16_t clamp16(int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

}  // namespace

PlanArea::PlanArea(RuleSet* rule_set, OrbWindow* window)
    : GridCanvas(kPlanScrollMax, window),
      rule_set_(rule_set),
      window_(window),
      tool_(CMD_DRAW_AND) {
    viewport()->setCursor(tool_cursor(tool_));
    plan_size_nodes(rule_set_, char_width, char_height);
}

Window PlanArea::owner() const {
    return window_->handle();
}

bool PlanArea::live(const FuzzyOp* node) const {
    return node && !nodes_hidden_ && model_graph::has(rule_set_->nodes, node);
}

FuzzyOp* PlanArea::selected() const {
    return live(selected_) ? selected_ : nullptr;
}

MsgResult PlanArea::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    switch (msg) {
        case WM_COMMAND: {
            const int command = static_cast<int>(wparam);
            if (command == CMD_DRAW_PLACE) {
                place_all();
            } else {
                set_tool(command);
            }
            return 0;
        }
        case UM_MEMBER_DELETING:
            forget_member(reinterpret_cast<const void*>(lparam));
            break;
        case UM_VARIABLE_DELETING:
            if (const auto* v = reinterpret_cast<const Variable*>(lparam)) {
                for (const Member* m : objlist_items<Member>(v->members)) {
                    forget_member(m);
                }
            }
            break;
        // The nodes are about to be replaced, so the selection and a drag or press in progress
        // must go with them.
        case UM_VARIABLE_CHANGING:
            selected_ = nullptr;
            dragging_ = false;
            pressed_ = false;
            nodes_hidden_ = true;
            break;
        // The repaint is only queued, so the new nodes have their sizes by the time it runs.
        case UM_VARIABLE_CHANGED:
            nodes_hidden_ = false;
            plan_size_nodes(rule_set_, char_width, char_height);
            break;
        case UM_MEMBER_ADDED:
            plan_size_nodes(rule_set_, char_width, char_height);
            break;
        case UM_MEMBERS_CHANGED:
        case UM_MEMBERS_REORDERED:
        case UM_MEMBER_EDITED:
        case UM_VARIABLE_DELETED:
        case UM_VARIABLE_EDITED:
            break;
        default:
            return 0;
    }
    viewport()->update();
    return 0;
}

// The attribute node of a member about to go loses the selection.
void PlanArea::forget_member(const void* member) {
    const FuzzyOp* node = ruleset_member_node(rule_set_, static_cast<const Member*>(member));
    if (node && node == selected_) {
        selected_ = nullptr;
        dragging_ = false;
    }
}

// Only the active plan touches the menu; an inactive one may still change its tool, and set_active
// shows the mark later.
void PlanArea::update_check_mark(bool checked) {
    if (active_) {
        check_tool_item(MenuKind::Rule, tool_, checked);
    }
}

void PlanArea::set_tool(int tool) {
    if (tool < CMD_DRAW_CONNECTION || tool > CMD_DRAW_WEIGHTING) {
        return;
    }
    // The old mark goes while tool_ still names the old tool, the new one comes after the change.
    update_check_mark(false);
    tool_ = tool;
    update_check_mark(true);
    update_cursor(viewport()->mapFromGlobal(QCursor::pos()));
    viewport()->update();
}

void PlanArea::set_active(bool active) {
    if (active == active_) {
        return;
    }
    // update_check_mark does nothing while active_ is false, so the mark is cleared before the
    // flag drops and set after it rises.
    if (!active) {
        update_check_mark(false);
    }
    active_ = active;
    if (active) {
        update_check_mark(true);
    }
    viewport()->update();
}

void PlanArea::select(FuzzyOp* node) {
    selected_ = node;
    viewport()->update();
}

// Over a node an operator tool would select and drag, hence the arrow; the connection tool keeps
// its cursor because a press there starts a line.
void PlanArea::update_cursor(QPoint viewport_point) {
    const FuzzyOp* node =
        nodes_hidden_ ? nullptr : plan_node_at(rule_set_, to_plan(viewport_point));
    if (node) {
        viewport()->setCursor(tool_ == CMD_DRAW_CONNECTION ? tool_cursor(tool_)
                                                           : QCursor(Qt::ArrowCursor));
    } else {
        viewport()->setCursor(tool_cursor(tool_));
    }
}

void PlanArea::place_all() {
    scroll_to(QPoint(0, 0));
    plan_size_nodes(rule_set_, char_width, char_height);
    place_nodes(rule_set_, char_width, char_height);
    rules_changed();
    viewport()->update();
}

void PlanArea::delete_selected() {
    FuzzyOp* node = selected();
    if (!node) {
        return;
    }
    if (node->kind != NODE_OPERATOR) {
        message_box(owner(), "Nur Operatoren dürfen hier gelöscht werden.", kAppTitle,
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (effective_locks(rule_set_) & RS_LOCK_REMOVE) {
        error_box(owner(), kErrRulesInUse);
        return;
    }
    if (node_is_connected(rule_set_, node) &&
        message_box(owner(),
                    "Der zu löschende Operator ist noch verbunden. Sollen die bestehenden "
                    "Verbindungen mitgelöscht werden?",
                    kAppTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    selected_ = nullptr;
    dragging_ = false;
    node_delete(rule_set_, node);
    rules_changed();
    viewport()->update();
}

void PlanArea::place_operator(QPoint plan_point) {
    if (effective_locks(rule_set_) & RS_LOCK_RULES) {
        message_beep();
        error_box(owner(), kErrRulesInUse);
        return;
    }
    FuzzyOp* node = ruleset_add_operator(rule_set_, tool_op_type(tool_), 1.0);
    if (!node) {
        return;
    }
    node->col = clamp16(plan_point.x());
    node->row = clamp16(plan_point.y());
    const QSize size = node_box_size(node, char_width, char_height);
    node->box_width = static_cast<std::int16_t>(size.width());
    node->box_height = static_cast<std::int16_t>(size.height());
    select(node);
    rules_changed();
}

void PlanArea::finish_line(QPoint plan_point) {
    line_to_ = plan_point;
    FuzzyOp* start = nodes_hidden_ ? nullptr : plan_node_at(rule_set_, line_from_);
    FuzzyOp* end = nodes_hidden_ ? nullptr : plan_node_at(rule_set_, line_to_);
    switch (plan_line(rule_set_, start, line_from_, end, line_to_)) {
        case LineOutcome::Made:
        case LineOutcome::Removed:
            rules_changed();
            break;
        case LineOutcome::Refused:
            message_beep();
            break;
        case LineOutcome::Locked:
            message_beep();
            error_box(owner(), kErrRulesInUse);
            break;
    }
    viewport()->update();
}

// With the connection tool a press starts a line wherever it lands, even on a node. With the other
// tools a node is selected and dragged, while the background only sets pressed_, so the operator
// is placed at the release point.
void PlanArea::left_press(QPoint viewport_point, QPoint global_point) {
    const QPoint plan = to_plan(viewport_point);
    if (tool_ == CMD_DRAW_CONNECTION) {
        line_from_ = line_to_ = plan;
        pressed_ = true;
        return;
    }
    FuzzyOp* node = nodes_hidden_ ? nullptr : plan_node_at(rule_set_, plan);
    if (!node) {
        pressed_ = true;
        return;
    }
    select(node);
    dragging_ = true;
    moved_ = false;
    drag_last_ = global_point;
}

void PlanArea::drag_to(QPoint global_point) {
    FuzzyOp* node = selected();
    if (!node) {
        dragging_ = false;
        return;
    }
    // Steps are measured in global coordinates from the last event, so a move from 500 to 507
    // takes a node at col 100 to 107. A zero step returns before moved_ is set, so a plain click
    // leaves the project unmarked.
    const QPoint delta = global_point - drag_last_;
    drag_last_ = global_point;
    if (delta.isNull()) {
        return;
    }
    node->col = clamp16(node->col + delta.x());
    node->row = clamp16(node->row + delta.y());
    moved_ = true;
    viewport()->update();
}

void PlanArea::rules_changed() {
    if (auto* view = qobject_cast<RuleSetView*>(window_)) {
        view->rules_changed(rule_set_);
    } else {
        set_modified();
    }
}

void PlanArea::edit_param(FuzzyOp* node) {
    const double before = node->param;
    const bool done =
        node->op_type == OP_WEIGHT ? weight_dialog(window_, node) : gamma_dialog(window_, node);
    if (done) {
        viewport()->update();
    }
    // The dialog marked the project itself.
    if (node->param != before) {
        if (auto* view = qobject_cast<RuleSetView*>(window_)) {
            view->announce_rules(rule_set_);
        }
    }
}

void PlanArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        left_press(event->position().toPoint(), event->globalPosition().toPoint());
    }
}

void PlanArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    // Qt delivers the first click as a normal press, which has selected the node by now, so the
    // comparison with selected() holds on the second. After the dialog neither flag is set, so the
    // release that follows does nothing.
    if (tool_ != CMD_DRAW_CONNECTION) {
        FuzzyOp* node = nodes_hidden_ ? nullptr : plan_node_at(rule_set_, to_plan(point));
        if (node && node == selected() && node->kind == NODE_OPERATOR &&
            (node->op_type == OP_WEIGHT || node->op_type == OP_GAMMA)) {
            edit_param(node);
            return;
        }
    }
    // Anywhere else the second click is one more press.
    left_press(point, event->globalPosition().toPoint());
}

void PlanArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        drag_to(event->globalPosition().toPoint());
    } else if (pressed_ && tool_ == CMD_DRAW_CONNECTION) {
        line_to_ = to_plan(point);
        viewport()->update();
    }
    update_cursor(point);
}

void PlanArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (dragging_) {
            drag_to(event->globalPosition().toPoint());
            dragging_ = false;
            if (moved_) {
                rules_changed();
            }
        } else if (pressed_) {
            pressed_ = false;
            if (tool_ == CMD_DRAW_CONNECTION) {
                finish_line(to_plan(point));
            } else {
                place_operator(to_plan(point));
            }
        }
        pressed_ = false;
        return;
    }
    if (event->button() == Qt::RightButton && event->buttons() == Qt::NoButton &&
        event->modifiers() == Qt::NoModifier) {
        set_tool(next_plan_tool(tool_));
        update_cursor(point);
    }
}

void PlanArea::keyReleaseEvent(QKeyEvent* event) {
    // A held key can send repeated releases as well; only the real one deletes.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        delete_selected();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

void PlanArea::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    if (nodes_hidden_) {
        return;
    }
    PlanPaint how;
    how.cw = char_width;
    how.ch = char_height;
    how.scroll = scroll_position();
    how.exposed = event->rect();
    how.bold = active_ && tool_ != CMD_DRAW_CONNECTION ? selected() : nullptr;
    how.font = font();
    if (const auto* view = qobject_cast<const RuleSetView*>(window_)) {
        how.activity = view->activity();
    }
    paint_plan(p, rule_set_, how);
    if (pressed_ && tool_ == CMD_DRAW_CONNECTION) {
        // The rubber band inverts what it crosses.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(to_viewport(line_from_), to_viewport(line_to_));
    }
}

// Shifts the pixels already drawn, so only the strip that comes into view needs painting;
// paintEvent then uses the new scroll position.
void PlanArea::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
}
