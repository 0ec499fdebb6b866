#include "vareditor/member_editor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "model/project.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "shell/shell_state.h"
#include "vareditor/coordinate_bar.h"
#include "vareditor/membership_picture.h"

namespace {

QPoint to_qpoint(DevicePoint d) {
    return {d.x, d.y};
}

DevicePoint to_device(QPoint p) {
    return {p.x(), p.y()};
}

bool points_locked(const Member* member) {
    return (effective_locks(member) & MEMBER_LOCK_POINTS) != 0;
}

}  // namespace

MemberEditor::MemberEditor(Variable* variable, QWidget* parent)
    : QWidget(parent), variable_(variable) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
    // Qt then does not erase the background, so paintEvent has to fill the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MemberEditor::set_bar(CoordinateBar* bar) {
    bar_ = bar;
    // A bar made anew (after a change of the variable) shows the point that
    // is still active.
    if (active_ != nullptr) {
        tell_bar(active_);
    }
}

MsgResult MemberEditor::on_message(std::uint32_t msg, WParam, LParam lparam) {
    switch (msg) {
        case UM_SELECT_MEMBER:
            select_member(from_lparam<Member>(lparam));
            break;
        case UM_VARIABLE_REDRAW:
        case UM_VALUES_CHANGED:
            update();
            break;
        default:
            break;
    }
    return 0;
}

MbfMapping MemberEditor::mapping() const {
    // Half a mark free on every side: the marks of the end points and of
    // grades 0 and 1 are drawn whole and can be hit all over.
    const MarkInset inset = mbf_mark_inset(char_width, char_height);
    return {width(), height(), variable_->resolution, grade_levels, inset.x, inset.y};
}

QRect MemberEditor::grid_rect() const {
    const MbfMapping m = mapping();
    return QRect(QPoint(m.inset_x, m.inset_y),
                 QPoint(width() - 1 - m.inset_x, height() - 1 - m.inset_y));
}

QPoint MemberEditor::device_point(int x, int y) const {
    return to_qpoint(mbf_to_device(mapping(), x, y));
}

void MemberEditor::select_member(Member* member) {
    // The attribute shown so far may be gone already (deleted from the
    // list): only forget its point, never look at it.
    dragging_ = false;
    if (active_ != nullptr) {
        // set_active(nullptr) would not do here: it repaints around the old point first and would
        // read its coordinates.
        active_ = nullptr;
        tell_bar(nullptr);
    }
    // An attribute with locked points is treated as no selection, which shuts off marks, dragging
    // and insertion together.
    if (member != nullptr && points_locked(member)) {
        member = nullptr;
    }
    // No attribute means none: a later click must not insert into the one
    // shown before.
    selected_ = member;
    update();
}

void MemberEditor::set_active(MBPoint* point) {
    if (point == active_) {
        return;
    }
    // update_around_active works on whatever active_ holds, so it runs once before the assignment
    // to repaint the old mark and once after it for the new one.
    if (active_ != nullptr) {
        update_around_active();
    }
    active_ = point;
    if (active_ != nullptr) {
        update_around_active();
    }
    tell_bar(active_);
}

void MemberEditor::tell_bar(MBPoint* point) {
    if (bar_ != nullptr) {
        bar_->on_message(UM_VALUES_CHANGED, 0, to_lparam(point));
    }
}

MBPoint* MemberEditor::mark_at(QPoint pos) const {
    if (selected_ == nullptr) {
        return nullptr;
    }
    // Both vectors are filled in list order, so the index of a hit centre is also the index of its
    // point.
    const MbfMapping m = mapping();
    std::vector<DevicePoint> centres;
    std::vector<MBPoint*> points;
    for (MBPoint* p : objlist_items<MBPoint>(selected_->points)) {
        centres.push_back(mbf_to_device(m, p->x, p->y));
        points.push_back(p);
    }
    const int hit = mbf_mark_hit(centres, char_width, char_height, to_device(pos));
    return hit < 0 ? nullptr : points[static_cast<std::size_t>(hit)];
}

void MemberEditor::update_around_active() {
    if (active_ == nullptr || selected_ == nullptr) {
        return;
    }
    const auto* prev = static_cast<const MBPoint*>(objlist_prev(selected_->points, active_));
    const auto* next = static_cast<const MBPoint*>(objlist_next(selected_->points, active_));
    // Moving a point changes only the lines to its two neighbours, and the box around the three
    // pixels covers both.
    QRect dirty(device_point(active_->x, active_->y), QSize(1, 1));
    if (prev != nullptr) {
        dirty |= QRect(device_point(prev->x, prev->y), QSize(1, 1));
    }
    if (next != nullptr) {
        dirty |= QRect(device_point(next->x, next->y), QSize(1, 1));
    }
    // The margin is one pixel more than half a mark: a character of 8 by 16 has marks reaching 4
    // pixels each way and gets a margin of 5.
    const int mx = char_width / 2 + 1;
    const int my = char_height / 4 + 1;
    update(dirty.adjusted(-mx, -my, mx, my));
}

MoveBounds MemberEditor::move_bounds(const MBPoint* point) const {
    // Needs a selected attribute with the point in its list: the neighbours found here decide how
    // far it may go.
    const auto* prev = static_cast<const MBPoint*>(objlist_prev(selected_->points, point));
    const auto* next = static_cast<const MBPoint*>(objlist_next(selected_->points, point));
    return mbf_move_bounds(prev, next, variable_->resolution, grade_levels);
}

void MemberEditor::drag_to(QPoint pos) {
    const MoveBounds b = move_bounds(active_);
    // The old surroundings are marked for repainting before the point changes, the new ones
    // afterwards; with one call missing, traces of the curve could stay behind.
    update_around_active();
    *active_ = mbf_move(mapping(), b, *active_, to_device(drag_ref_), to_device(pos));
    points_moved();
    update_around_active();
    tell_bar(active_);
    // The next step measures from here. The grid distances of successive steps add up to the whole
    // distance, so rounding errors do not pile up during a long drag.
    drag_ref_ = pos;
}

void MemberEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    MBPoint* mark = mark_at(event->position().toPoint());
    // A press beside the marks changes nothing yet; the insertion waits for the release.
    if (mark == nullptr) {
        return;
    }
    // A press on any mark activates it and starts its drag at once.
    set_active(mark);
    dragging_ = true;
    drag_ref_ = event->position().toPoint();
}

void MemberEditor::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && active_ != nullptr) {
        drag_to(event->position().toPoint());
    }
}

void MemberEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (dragging_) {
        dragging_ = false;
        if (active_ != nullptr) {
            drag_to(event->position().toPoint());
            points_changed(change::PointMoved{variable_, selected_, active_});
        }
        return;
    }
    insert_at(event->position().toPoint());
}

void MemberEditor::insert_at(QPoint pos) {
    if (selected_ == nullptr) {
        return;
    }
    const LogicalPoint l = mbf_to_logical(mapping(), pos.x(), pos.y());
    const PointEdit done =
        mbf_insert_point(selected_->points, l.x, l.y, variable_->resolution, grade_levels);
    if (done == PointEdit::NoMemory) {
        return;
    }
    if (done == PointEdit::Refused) {
        message_beep();
        return;
    }
    select_member(selected_);
    if (MBPoint* mark = mark_at(pos)) {
        set_active(mark);
    }
    points_changed(change::PointInserted{variable_, selected_, active_});
}

void MemberEditor::keyPressEvent(QKeyEvent* event) {
    // Every key ends here, as in a window of its own: an ignored key would
    // travel back to the variable window that forwarded it.
    event->accept();
    if (event->key() == Qt::Key_Delete) {
        delete_active();
    }
}

void MemberEditor::delete_active() {
    if (active_ == nullptr || selected_ == nullptr ||
        mbf_delete_point(selected_->points, active_, variable_->resolution) != PointEdit::Done) {
        message_beep();
        return;
    }
    active_ = nullptr;
    tell_bar(nullptr);
    select_member(selected_);
    points_changed(change::PointDeleted{variable_, selected_});
}

bool MemberEditor::place_point(MBPoint* point, double position, double grade) {
    if (selected_ == nullptr || point == nullptr) {
        return false;
    }
    bool found = false;
    for (const MBPoint* p : objlist_items<MBPoint>(selected_->points)) {
        found = found || p == point;
    }
    if (!found) {
        return false;
    }
    *point = mbf_typed(*variable_, move_bounds(point), grade_levels, position, grade);
    update();
    points_changed(change::PointMoved{variable_, selected_, point});
    return true;
}

void MemberEditor::points_changed(const Change& change) {
    announce(project_, change);
    set_modified();
}

void MemberEditor::points_moved() {
    // A running simulation uses the new points at its next step.
    project_touch();
}

void MemberEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    const MbfMapping m = mapping();
    // A mid grey, as the button face of the first platform was: Qt's own
    // button colour is nearly white and would hide the areas.
    const MembershipStyle style{palette().color(QPalette::Midlight)};
    paint_membership(painter, *variable_, m, style, scratch_);
    // The marks are painted last so that they lie on top of the curves.
    if (selected_ != nullptr) {
        paint_membership_marks(painter, m, selected_->points, active_, char_width, char_height,
                               event->rect());
    }
}
