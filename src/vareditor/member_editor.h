#pragma once
// The membership-function editor of a variable window: the curves of all
// attributes of the variable on the grid of its resolution and the grade
// levels, and the point marks of the selected attribute, which the user
// inserts, drags and deletes.

#include <QWidget>
#include <cstdint>

#include "platform/window.h"

class CoordinateBar;
struct Member;
struct Variable;

class MemberEditor : public QWidget {
    Q_OBJECT
  public:
    MemberEditor(Variable* variable, QWidget* parent);

    // The bar that shows the active point; null while the window re-creates
    // it.
    void set_bar(CoordinateBar* bar);

    // UM_SELECT_MEMBER (lparam the Member, or 0), UM_VARIABLE_REDRAW,
    // UM_VALUES_CHANGED, relayed by the variable window.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam);

    // The attribute whose points are shown, or null.
    Member* selected() const { return selected_; }

  private:
    Variable* variable_;
    CoordinateBar* bar_ = nullptr;
    Member* selected_ = nullptr;
};
