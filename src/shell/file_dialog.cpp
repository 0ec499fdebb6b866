#include "shell/file_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

FileDialog::FileDialog(QWidget* owner, int mode, const QString& name, const QString& start_dir)
    : QDialog(owner), mode_(mode) {
    (void)name;
    dir_ = start_dir.isEmpty() ? QDir::currentPath() : start_dir;
    edit_ = new QLineEdit(this);
    files_ = new QListWidget(this);
    dir_label_ = new QLabel(this);
    dirs_ = new QListWidget(this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
}

int file_dialog(QWidget* owner, int mode, QString& path) {
    FileDialog dialog(owner, mode, path);
    if (dialog.exec() != 1) {
        return 0;
    }
    path = dialog.chosen_path();
    return 1;
}
