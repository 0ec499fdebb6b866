#pragma once
// The membership-function editor of a variable window: the curves of all
// attributes of the variable on the grid of its resolution and the grade
// levels, and the point marks of the selected attribute, which the user
// inserts, drags and deletes.
//
// A press on a mark makes it the active one and starts dragging it at once;
// a release elsewhere inserts a point into the selected attribute; Delete
// removes the active point. The active point is shown in the bar.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>

#include "model/change_hub.h"
#include "platform/window.h"
#include "vareditor/mbf_geometry.h"
#include "vareditor/membership_picture.h"

class CoordinateBar;
struct Member;
struct Project;
struct MBPoint;
struct Variable;

class MemberEditor : public QWidget {
    Q_OBJECT
  public:
    MemberEditor(Variable* variable, QWidget* parent);

    // The bar that shows the active point (it is shown there at once); null
    // while the window re-creates it.
    void set_bar(CoordinateBar* bar);

    // The project whose hub hears of the edited points; null: nobody.
    void set_project(Project* project) { project_ = project; }

    // UM_SELECT_MEMBER (lparam the Member, or 0), UM_VARIABLE_REDRAW,
    // UM_VALUES_CHANGED, relayed by the variable window.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam);

    // The attribute whose points are shown, or null.
    Member* selected() const { return selected_; }

    // The point of the active mark, or null.
    MBPoint* active_point() const { return active_; }
    bool dragging() const { return dragging_; }

    // The mapping of the current client size, inset by half a mark.
    MbfMapping mapping() const;
    // The pixels the grid spans: from grade 1 at the top to grade 0 at the
    // bottom, from the first grid index to the last.
    QRect grid_rect() const;
    // The pixel of a grid position and grade in this widget.
    QPoint device_point(int x, int y) const;

    // Coordinates typed into the bar for `point` (a point of the selected
    // attribute): moved there within the move rule's bounds, the project
    // marked modified. False when the point is not one of the selected
    // attribute's.
    bool place_point(MBPoint* point, double position, double grade);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void select_member(Member* member);
    void set_active(MBPoint* point);
    // The mark under a pixel, or null.
    MBPoint* mark_at(QPoint pos) const;
    // Where `point`, one of the selected attribute's, may move between its
    // neighbours.
    MoveBounds move_bounds(const MBPoint* point) const;
    void drag_to(QPoint pos);
    void insert_at(QPoint pos);
    void delete_active();
    // Marks the project modified after a change of the points and
    // announces it.
    void points_changed(const Change& change);
    // Tells the model that a point moved (each drag step).
    void points_moved();
    // Repaints the segments next to the active point and its mark.
    void update_around_active();
    void tell_bar(MBPoint* point);

    Variable* variable_;
    Project* project_ = nullptr;
    CoordinateBar* bar_ = nullptr;
    Member* selected_ = nullptr;
    MBPoint* active_ = nullptr;
    bool dragging_ = false;
    QPoint drag_ref_;
    MembershipScratch scratch_;
};
