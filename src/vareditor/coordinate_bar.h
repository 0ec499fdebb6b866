#pragma once
// The coordinate bar below the membership-function editor: the interval
// bounds, the coordinates of the active point (editable), and the current
// crisp value (for inputs editable and steppable, for outputs computed).
//
// Controls: the point's position (id 10) and grade (id 11), shown while a
// point is active; for an input the buttons "<" (12) and ">" (13) and the
// value edit (14). Each edit has its label ("Position [unit]", "Grad",
// "Wert") right above it, shown with it. Return in an edit applies it, Tab goes from the position
// to the grade and from every other edit to the position. Stepping or typing
// the value evaluates the project once, unless a simulation runs.

#include <QRect>
#include <QWidget>
#include <cstdint>

#include "platform/window.h"

class MemberEditor;
class QLabel;
class QLineEdit;
class QPushButton;
struct MBPoint;
struct Project;
struct Variable;

class CoordinateBar : public QWidget {
    Q_OBJECT
  public:
    CoordinateBar(Project* project, Variable* variable, MemberEditor* editor, QWidget* parent);

    // UM_VALUES_CHANGED (wparam 0: lparam the MBPoint to show, or 0; wparam
    // 1: new values), UM_VARIABLE_REDRAW, UM_SIM_STARTED, UM_SIM_STOPPED.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam);

    // The point whose coordinates the edits show, or null.
    MBPoint* shown_point() const { return shown_point_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_point(MBPoint* point);
    // Shows or hides the value row of an input (its buttons and edit).
    void set_value_row_visible(bool visible);
    void write_point();
    void write_value();
    // The command of a control: 10/11 Return in a point edit, 12/13 the
    // buttons, 14 Return in the value edit.
    void command(int id);
    void evaluate_once();
    QLineEdit* make_edit(int id);
    QLabel* make_label(const QString& text, QLineEdit* edit);

    Project* project_;
    Variable* variable_;
    MemberEditor* editor_;
    QLineEdit* pos_edit_;
    QLineEdit* grade_edit_;
    QPushButton* dec_button_ = nullptr;
    QPushButton* inc_button_ = nullptr;
    QLineEdit* value_edit_ = nullptr;
    QLabel* pos_label_;
    QLabel* grade_label_;
    QLabel* value_label_ = nullptr;
    MBPoint* shown_point_ = nullptr;
    QRect bounds_rect_;
    QRect row_rect_;
    QRect value_rect_;
};
