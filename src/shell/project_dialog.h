#pragma once
// The project dialog "PROJECT": shows the project's name and dates and lets
// the user edit its description, author and department.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

struct Project;

// Runs the dialog modally.
// - An existing project (new_project false, caption "Projekt"): on OK the
//   three texts are copied into project->info and the result is 1; Cancel
//   leaves the info unchanged and gives 0. Without info: 0, nothing shown.
// - A new project (caption "Neues Projekt"), after KillProject (info null):
//   the fields start empty with today's dates; whatever the answer,
//   project_new then gives the project a fresh info with the dialog's texts
//   (empty ones on Cancel). 1 on OK, 0 on Cancel or when project_new failed
//   (info null then). When the caller ran project_new already, the dialog
//   shows and stores that fresh info as for an existing project.
// Every edit after the fields were filled marks the project modified. The
// fields take only what a project file can store; Enter in the description
// presses OK, Ctrl+Enter starts a new line there.
int project_dialog(QWidget* owner, Project* project, bool new_project);

class ProjectDialog : public QDialog {
    Q_OBJECT
  public:
    ProjectDialog(QWidget* owner, Project* project, bool new_project);

    // Ends with r (1 OK, 0 Cancel) after storing the texts as
    // project_dialog describes.
    void done(int r) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fill();
    void on_edited();
    void on_description_changed();
    QString description_text() const;

    Project* project_;
    bool new_project_;
    bool filling_ = false;
    bool fixing_ = false;
    QString last_description_;
    QLabel* name_;
    QPlainTextEdit* description_;
    QLineEdit* author_;
    QLineEdit* department_;
    QLabel* start_date_;
    QLabel* last_edit_date_;
    QPushButton* ok_;
};
