#include "shell/project_dialog.h"

ProjectDialog::ProjectDialog(QWidget* owner, Project* project, bool new_project)
    : QDialog(owner), project_(project) {
    setWindowTitle(new_project ? QStringLiteral("Neues Projekt") : QStringLiteral("Projekt"));
}

int project_dialog(QWidget* owner, Project* project, bool new_project) {
    ProjectDialog dialog(owner, project, new_project);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
