#pragma once
// The window of one variable ("ORB:LingVar"), an MDI child: the
// membership-function editor at the left, the list of the variable's
// attributes at the right, the coordinate bar under the editor, and the
// grade labels beside the editor. It carries out the commands of its menu
// "ORBLingVar" (new, edit and sort attributes), deletes attributes from the
// list with the Delete key, types the selected attribute's points as
// numbers ("&Punkte..."), and relays the project-wide notifications to its
// children. A variable has at most one such window: its handle is in the
// variable's `window` while it is open.

#include <QSize>

#include "shell/orb_window.h"

class CoordinateBar;
class MemberEditor;
class QListWidget;
class QMdiArea;
struct Member;
struct Project;
struct Variable;

class VariableWindow : public OrbWindow {
    Q_OBJECT
  public:
    // The window of `variable`, a variable of `project` (neither owned; both
    // must outlive the window's on_destroy).
    VariableWindow(Project* project, Variable* variable);

    // WM_COMMAND 30, 31, 32, 33 ("&Punkte...", registered in
    // vareditor_register.cpp); UM_VARIABLE_REDRAW, UM_VALUES_CHANGED,
    // UM_VARIABLE_CHANGING / CHANGED, UM_SIM_STARTED / STOPPED.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    MenuKind menu_kind() const override;
    bool handles_command(int command) const override;
    void on_destroy() override;
    void on_mdi_activate(bool active) override;

    // 60 × 17 characters.
    QSize sizeHint() const override;

    Variable* variable() const { return variable_; }
    MemberEditor* editor() const { return editor_; }
    QListWidget* list() const { return list_; }
    // Null between UM_VARIABLE_CHANGING and UM_VARIABLE_CHANGED.
    CoordinateBar* bar() const { return bar_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fill_list();
    // A row for `member` at the end of the list.
    void add_row(Member* member);
    void create_bar();
    void place_children();
    void set_active(bool active);
    // Sends a key the window has while it has the focus itself on to the
    // editor; false for one it keeps.
    bool forward_key(QKeyEvent* event);
    int selected_row() const;
    Member* selected_member() const;
    void select_row(int row);
    // The attribute an attribute command works on: the selected row's; null
    // after error 50 when no row is selected, after a beep for a row
    // without one.
    Member* commanded_member() const;
    void tell_editor_selection();
    bool list_mouse(QEvent* event);
    bool activating_click(QEvent* event);
    void note_activating_click();

    void new_member();
    void edit_member();
    void sort_members();
    void edit_points();
    void delete_member();

    Project* project_;
    Variable* variable_;
    MemberEditor* editor_ = nullptr;
    QListWidget* list_ = nullptr;
    CoordinateBar* bar_ = nullptr;
    bool forwarding_key_ = false;
    // The click that activates the window (see focusInEvent).
    bool just_activated_ = false;
    bool mouse_focus_ = false;
    bool activating_press_ = false;
    bool swallow_release_ = false;
};

// "Variable: name (unit)", or "Variable: name" without a unit.
QString variable_window_title(const Variable* variable);

// The variable window that is the frame's active MDI child, or null.
VariableWindow* active_variable_window();

// The registry's factory: a new window for `variable` in the MDI area,
// shown, with a client area of 60 × 17 characters.
OrbWindow* create_variable_window(QMdiArea* client, Project* project, Variable* variable);
