#pragma once
// The attribute dialog "MEMBER": the name of a new or an existing attribute
// (edit 10, OK 1, "Abbrechen" 2).

#include <QDialog>

class QLineEdit;
class QPushButton;
struct Member;
struct Variable;

// "Neues Attribut": on OK a new attribute for the variable's resolution
// (points (0, 0) and (resolution - 1, 0)) with the typed name and the next
// colour number (the last attribute's + 1, or 1). It is not yet in the
// variable: the caller inserts it. Null on "Abbrechen" or exhaustion.
Member* new_member_dialog(QWidget* owner, Variable* variable);

// "Attribut bearbeiten": on OK the typed name is copied into the attribute,
// on "Abbrechen" nothing is written. True unless the dialog could not run.
bool edit_member_dialog(QWidget* owner, Member* member);

class MemberDialog : public QDialog {
    Q_OBJECT
  public:
    // `member` null: a new attribute of `variable`. The edit is greyed when
    // the attribute's name is locked.
    MemberDialog(QWidget* owner, Variable* variable, Member* member);

    // The name as typed, UTF-8.
    std::string name() const;

    // OK only for a name the variable's other attributes do not have;
    // otherwise a beep and error 51, and the dialog stays open.
    void accept() override;

  private:
    void on_edited();

    Variable* variable_;
    Member* member_;
    QLineEdit* name_;
    QPushButton* ok_;
    bool filling_ = false;
};
