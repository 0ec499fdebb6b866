#pragma once
// The project dialog "PROJECT": shows the project's name and dates and lets
// the user edit its description, author and department.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

struct Project;

// Runs the dialog modally for `project` (caption "Neues Projekt" when
// new_project, else "Projekt"). Returns 1 on OK (the three texts copied
// into the project's info), 0 on Cancel (the info unchanged).
int project_dialog(QWidget* owner, Project* project, bool new_project);

class ProjectDialog : public QDialog {
    Q_OBJECT
  public:
    ProjectDialog(QWidget* owner, Project* project, bool new_project);

  private:
    void fill();
    void on_edited();
    void on_ok();

    Project* project_;
    bool filling_ = false;
    QLabel* name_;
    QPlainTextEdit* description_;
    QLineEdit* author_;
    QLineEdit* department_;
    QLabel* start_date_;
    QLabel* last_edit_date_;
};
