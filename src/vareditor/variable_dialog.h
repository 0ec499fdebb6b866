#pragma once
// The variable dialog "VARIABLE": name (101), unit (102), lower (103) and
// upper (104) interval bound and resolution (105) of a variable, with the
// buttons "Datenquelle..." (106) and "Defuzzifizierung..." (107). It runs
// in three modes: a new variable, an edit, and the copy the rule net has
// just made. The rule net calls the three functions below (also through the
// registry of window kinds).

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;
struct Project;
struct Variable;

enum class VariableDialogMode { New = 0, Edit = 1, Copy = 2 };

// A new variable on [0, 100] with 256 grid points, edited in "Neue
// Variable"; on OK appended to the project's variables and returned. Null
// (nothing left allocated) on "Abbrechen", exhaustion or when the list
// cannot take it.
Variable* new_variable(QWidget* owner, Project* project);

// "Variable bearbeiten": true on OK. When the bounds, the resolution, the
// name or the unit changed and the variable's window is open, it gets
// UM_VARIABLE_REDRAW.
bool edit_variable(QWidget* owner, Project* project, Variable* variable);

// "Variable kopieren" for a copy the caller has just made: as
// edit_variable, but the copy's name is emptied first while the field still
// shows the source's, so OK needs a name no other variable has.
bool copy_variable(QWidget* owner, Project* project, Variable* variable);

// A bound as the dialog shows it: "%2.2f" without trailing zeros, and
// without the point when nothing follows it (100.00 → "100", 0.50 → "0.5").
std::string bound_text(double value);

class VariableDialog : public QDialog {
    Q_OBJECT
  public:
    // Works on `variable` of `project` (the other variables are checked for
    // the name). Fields locked in the variable's lock bits or the global
    // mask are greyed; "Datenquelle..." only works when a data-source
    // dialog is registered and no simulation runs.
    VariableDialog(QWidget* owner, Project* project, Variable* variable, VariableDialogMode mode);

    // Checks the fields (name, bounds, resolution, in this order) and only
    // when all pass writes them and closes; a refusal shows its error and
    // leaves the dialog open and the variable untouched.
    void accept() override;

    // After OK: what the edit changed.
    bool bounds_changed() const { return bounds_changed_; }
    bool resolution_changed() const { return resolution_changed_; }
    bool texts_changed() const { return texts_changed_; }

  private:
    void update_ok();

    Project* project_;
    Variable* variable_;
    QLineEdit* name_;
    QLineEdit* unit_;
    QLineEdit* lower_;
    QLineEdit* upper_;
    QLineEdit* resolution_;
    QPushButton* ok_;
    bool bounds_changed_ = false;
    bool resolution_changed_ = false;
    bool texts_changed_ = false;
};
