#pragma once
// The coordinate bar below the membership-function editor: the interval
// bounds, the coordinates of the active point (editable), and the current
// crisp value (for inputs editable and steppable, for outputs computed).

#include <QWidget>
#include <cstdint>

#include "platform/window.h"

class MemberEditor;
struct Project;
struct Variable;

class CoordinateBar : public QWidget {
    Q_OBJECT
  public:
    CoordinateBar(Project* project, Variable* variable, MemberEditor* editor, QWidget* parent);

    // UM_VALUES_CHANGED (wparam 0: lparam the MBPoint to show, or 0; wparam
    // 1: new values), UM_VARIABLE_REDRAW, UM_SIM_STARTED, UM_SIM_STOPPED.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam);

  private:
    Project* project_;
    Variable* variable_;
    MemberEditor* editor_;
};
