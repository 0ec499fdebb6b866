// The frame's project commands: new, open, save, save as, and the save
// question before a project is replaced or dropped.

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "model/project.h"
#include "platform/message_box.h"
#include "projectfile/project_file.h"
#include "shell/edit_history.h"
#include "shell/file_dialog.h"
#include "shell/frame.h"
#include "shell/window_layout.h"

namespace {

// How often a waiting request looks whether the dialogs are gone.
constexpr int kIdlePollMs = 200;

}  // namespace

bool Frame::confirm_discard() {
    if (!project_ || !project_->info || !get_modified()) {
        return true;
    }
    return ask_save(handle()) != IDCANCEL;
}

void Frame::remember_layout() {
    if (project_ && project_->info && !project_path_.isEmpty()) {
        layout_store(project_path_, layout_capture(mdi_, project_));
    }
}

int Frame::new_project() {
    if (!confirm_discard()) {
        return 0;
    }
    remember_layout();
    close_project_windows();
    KillProject(project_);
    project_path_.clear();
    if (!project_new(project_, "", "", "")) {
        update_title();
        return 0;
    }
    // The old project's changes were settled by the question above; only
    // edits of the new one count from here.
    clear_modified();
    if (project_dialog_hook(this, project_, true) == 1) {
        open_project_windows();
    }
    update_title();
    return 1;
}

int Frame::open_project() {
    if (!confirm_discard()) {
        return 0;
    }
    // The windows go only once a file was chosen: a cancelled dialog leaves
    // them, their places and what they recorded as they were.
    QString path;
    if (file_dialog_hook(this, FILEDLG_OPEN, path) != 1) {
        update_title();
        return 0;
    }
    remember_layout();
    close_project_windows();
    return load_project(path) ? 1 : 0;
}

bool Frame::open_project_file(const QString& path) {
    if (!confirm_discard()) {
        return false;
    }
    remember_layout();
    close_project_windows();
    return load_project(path);
}

bool Frame::replace_project(const std::function<bool(Project*)>& build) {
    remember_layout();
    close_project_windows();
    KillProject(project_);
    project_path_.clear();
    const bool ok = build(project_);
    // The old project's changes were settled by the save question; the
    // imported one has no file until it is saved.
    clear_modified();
    if (ok) {
        // The history starts at the project as built: what the project
        // dialog changes is its first step.
        history_->restart();
        project_dialog_hook(this, project_, false);
        open_project_windows(false);
    } else {
        KillProject(project_);
    }
    update_title();
    return ok;
}

void Frame::open_project_file_when_idle(const QString& path) {
    if (!isVisible()) {
        pending_open_.clear();
        return;
    }
    if (QApplication::activeModalWidget()) {
        pending_open_ = path;
        QTimer::singleShot(kIdlePollMs, this, [this, path] { open_project_file_when_idle(path); });
        return;
    }
    pending_open_.clear();
    open_project_file(path);
}

bool Frame::load_project(const QString& path) {
    KillProject(project_);
    clear_modified();
    project_path_.clear();
    const QByteArray file = path.toUtf8();
    const bool ok = project_read(project_, file.constData()) != 0;
    if (ok) {
        project_set_file(project_, file.constData());
        project_path_ = path;
        // The history starts at the file as read: what the project dialog
        // changes is its first step, and taking it back is the saved state.
        history_->restart();
        project_dialog_hook(this, project_, false);
        if (open_project_windows(false)) {
            layout_restore(mdi_, project_, layout_load(path));
        }
    } else {
        KillProject(project_);
    }
    update_title();
    return ok;
}

int Frame::save() {
    if (!project_ || !project_->info) {
        return 0;
    }
    if (project_path_.isEmpty()) {
        return save_as();
    }
    return write_project(project_path_);
}

QString Frame::offered_name() const {
    if (!project_ || !project_->info) {
        return QString();
    }
    // In the project's own folder: the file's, or the directory the project
    // was named from.
    QString path = QString::fromUtf8(project_->info->name);
    if (!path.isEmpty() && !project_path_.isEmpty()) {
        path = QFileInfo(project_path_).absolutePath() + QLatin1Char('/') + path;
    } else if (!path.isEmpty() && project_->info->directory[0]) {
        path = QString::fromUtf8(project_->info->directory) + path;
    }
    return path;
}

int Frame::save_as() {
    if (!project_ || !project_->info) {
        return 0;
    }
    QString path = offered_name();
    if (file_dialog_hook(this, FILEDLG_SAVEAS, path) != 1) {
        return 0;
    }
    return write_project(path);
}

// The file holds the project's name, so name and directory come from the
// target before writing; a failed write puts them back with the date.
int Frame::write_project(const QString& path) {
    ProjectInfo* info = project_->info;
    const ProjectInfo before = *info;
    const QByteArray file = path.toUtf8();
    project_set_file(project_, file.constData());
    text_set(info->last_edit_date, today_string().c_str(), kDateChars);
    // The writer shows its own message on failure.
    if (!project_write(project_, file.constData())) {
        *info = before;
        update_title();
        return 0;
    }
    project_path_ = path;
    clear_modified();
    history_->saved();
    update_title();
    return 1;
}
