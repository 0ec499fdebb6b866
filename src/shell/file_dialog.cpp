#include "shell/file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "foundation/errors.h"
#include "model/project.h"
#include "platform/message_box.h"
#include "shell/dir_listing.h"
#include "shell/orb_window.h"
#include "widgets/control_id.h"
#include "widgets/dialog_size.h"

namespace {

constexpr int kMaxNameChars = 128;

// The directory the last dialog ended in: the next one starts there, as a
// process-wide current directory would, without changing the process's.
QString g_last_dir;

}  // namespace

FileDialog::FileDialog(QWidget* owner, int mode, const QString& name, const QString& start_dir)
    : QDialog(owner), mode_(mode) {
    QString caption;
    switch (mode) {
        case FILEDLG_SAVEAS:
            caption = QStringLiteral("Projekt speichern unter");
            ext_ = QStringLiteral("FP");
            break;
        case FILEDLG_CSOURCE:
            caption = QStringLiteral("C-Quelltext erzeugen");
            ext_ = QStringLiteral("c");  // gcc reads ".C" as C++
            break;
        case FILEDLG_IMPORT:
            caption = QStringLiteral("Importieren");
            exts_ = QStringList{QStringLiteral("fis"), QStringLiteral("fcl")};
            break;
        case FILEDLG_EXPORT:
            caption = QStringLiteral("Exportieren");
            exts_ = QStringList{QStringLiteral("fis"), QStringLiteral("fcl"), QStringLiteral("c")};
            break;
        default:
            mode_ = FILEDLG_OPEN;
            caption = QStringLiteral("Projekt öffnen");
            ext_ = QStringLiteral("FP");
            break;
    }
    if (exts_.isEmpty()) {
        exts_ = QStringList{ext_};
    }
    ext_ = exts_.front();
    reading_ = mode_ == FILEDLG_OPEN || mode_ == FILEDLG_IMPORT;
    QStringList filters;
    for (const QString& ext : exts_) {
        filters << QStringLiteral("*.") + ext;
    }
    filter_ = filters.join(QLatin1Char(';'));
    setWindowTitle(caption);
    setObjectName(QStringLiteral("ORBFileDlg"));
    // Boxes are owned by a window handle: a hidden window of ours inside the
    // dialog stands for it, so they come up over the dialog.
    anchor_ = new OrbWindow(this);
    anchor_->hide();

    dir_ =
        QDir::cleanPath(QDir(start_dir.isEmpty() ? QDir::currentPath() : start_dir).absolutePath());
    pattern_ = filter_;

    auto* name_label = new QLabel(QStringLiteral("Datei&name:"), this);
    edit_ = new QLineEdit(this);
    set_control_id(edit_, 301);
    edit_->setMaxLength(kMaxNameChars);
    name_label->setBuddy(edit_);
    files_ = new QListWidget(this);
    set_control_id(files_, 302);
    auto* dir_caption = new QLabel(QStringLiteral("&Verzeichnis:"), this);
    dir_label_ = new QLabel(this);
    set_control_id(dir_label_, 303);
    // A deep directory widens the dialog up to the screen, then is cut off:
    // the label's text is no minimum width.
    dir_label_->setMinimumWidth(1);
    dirs_ = new QListWidget(this);
    set_control_id(dirs_, 304);
    dir_caption->setBuddy(dirs_);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok_, 1);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    set_control_id(cancel, 2);

    auto* grid = new QGridLayout(this);
    grid->addWidget(name_label, 0, 0);
    grid->addWidget(edit_, 1, 0);
    grid->addWidget(files_, 2, 0, 3, 1);
    grid->addWidget(dir_caption, 0, 1);
    grid->addWidget(dir_label_, 1, 1);
    grid->addWidget(dirs_, 2, 1, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 2);

    connect(edit_, &QLineEdit::textChanged, this, &FileDialog::on_text_changed);
    connect(ok_, &QPushButton::clicked, this, &FileDialog::on_ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(files_, &QListWidget::itemSelectionChanged, this, &FileDialog::on_file_selected);
    connect(files_, &QListWidget::itemDoubleClicked, this, &FileDialog::on_ok);
    connect(dirs_, &QListWidget::itemSelectionChanged, this, &FileDialog::on_dir_selected);
    connect(dirs_, &QListWidget::itemDoubleClicked, this, &FileDialog::on_dir_activated);

    // The initial text: the filter, or in the writing modes the base name
    // with the mode's extension. A directory in front of it is listed.
    QString initial = filter_;
    if (!reading_ && !name.trimmed().isEmpty()) {
        initial = name.trimmed();
        initial.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString given;
        if (!extension_of(last_component(initial), &given) ||
            !exts_.contains(given, Qt::CaseInsensitive)) {
            initial += QLatin1Char('.') + ext_;
        }
    }
    const int slash = initial.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        relist(initial.left(slash + 1) + filter_);
        initial = initial.mid(slash + 1);
    } else if (has_wildcard(initial)) {
        relist(initial);
    } else {
        relist(filter_);
    }
    if (dir_label_->text().isEmpty()) {
        // The start directory could not be listed: show it all the same.
        dir_label_->setText(QDir::toNativeSeparators(dir_));
    }
    edit_->setText(initial);
    on_text_changed(edit_->text());
    files_->setEnabled(reading_);
    select_edit();
    fit_dialog(this);
}

Window FileDialog::handle() const {
    return anchor_->handle();
}

void FileDialog::on_text_changed(const QString& text) {
    // Blanks alone name nothing: OK needs some other character.
    ok_->setEnabled(!text.trimmed().isEmpty());
}

void FileDialog::on_file_selected() {
    const QListWidgetItem* item = files_->currentItem();
    if (item && item->isSelected()) {
        edit_->setText(item->text());
    }
}

QString FileDialog::selected_dir_spec() const {
    const QListWidgetItem* item = dirs_->currentItem();
    if (!item || !item->isSelected()) {
        return QString();
    }
    return directory_row_name(item->text()) + QLatin1Char('/') + filter_;
}

void FileDialog::on_dir_selected() {
    const QString spec = selected_dir_spec();
    if (!spec.isEmpty()) {
        edit_->setText(spec);
    }
}

void FileDialog::on_dir_activated(QListWidgetItem*) {
    const QString spec = selected_dir_spec();
    if (spec.isEmpty()) {
        return;
    }
    if (relist(spec)) {
        edit_->setText(pattern_);
        select_edit();
    } else {
        error_box(handle(), kErrBadName);
    }
}

void FileDialog::select_edit() {
    edit_->selectAll();
    edit_->setFocus();
}

QString FileDialog::full_path(const QString& text) const {
    if (QDir::isAbsolutePath(text)) {
        return QDir::cleanPath(text);
    }
    return QDir::cleanPath(dir_ + QLatin1Char('/') + text);
}

bool FileDialog::relist(const QString& spec) {
    const int slash = spec.lastIndexOf(QLatin1Char('/'));
    QString target = dir_;
    QString pattern = spec.mid(slash + 1);
    if (slash >= 0) {
        target = full_path(spec.left(slash + 1));
        if (!QFileInfo(target).isDir()) {
            return false;
        }
    }
    if (pattern.isEmpty()) {
        pattern = filter_;
    } else if (!has_wildcard(pattern)) {
        // A plain name is listed only when it is a directory: it is entered
        // and the mode's filter listed in it.
        const QString sub = QDir::cleanPath(target + QLatin1Char('/') + pattern);
        if (!QFileInfo(sub).isDir()) {
            return false;
        }
        target = sub;
        pattern = filter_;
    }
    const QDir dir(target);
    if (!dir.isReadable()) {
        return false;
    }
    dir_ = target;
    pattern_ = pattern;
    fill_lists();
    return true;
}

void FileDialog::fill_lists() {
    const QSignalBlocker block_files(files_);
    const QSignalBlocker block_dirs(dirs_);
    // Matched without regard to case: "tank.fp" and "TANK.FP" both list.
    files_->clear();
    files_->addItems(matching_files(dir_, pattern_));
    dirs_->clear();
    dirs_->addItems(directory_rows(dir_));
    dir_label_->setText(QDir::toNativeSeparators(dir_));
}

bool FileDialog::relist_or_error(const QString& spec) {
    if (!relist(spec)) {
        error_box(handle(), kErrBadName);
        return false;
    }
    edit_->setText(pattern_);
    select_edit();
    return true;
}

bool FileDialog::confirm_overwrite(const QString& full) {
    if (reading_) {
        return true;
    }
    const QString text =
        QStringLiteral("Die Datei %1 existiert bereits. Wollen Sie sie überschreiben?").arg(full);
    return message_box(handle(), text.toStdString(), kAppTitle,
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
}

void FileDialog::finish(const QString& full) {
    chosen_ = full;
    done(1);
}

// A name with the mode's extension: an existing file ends the dialog (after
// the overwrite question in the writing modes); a new one ends it in the
// writing modes when it can be created there; `fallback` is listed in the
// open mode instead.
void FileDialog::take_file(const QString& text, const QString& fallback) {
    const QString full = full_path(text);
    const QString existing = existing_file(full);
    if (!existing.isEmpty()) {
        if (confirm_overwrite(existing)) {
            finish(existing);
        }
        return;
    }
    if (reading_) {
        relist_or_error(fallback);
        return;
    }
    const QFileInfo info(full);
    if (info.exists() || !info.dir().exists() || info.fileName().isEmpty()) {
        error_box(handle(), kErrBadName);
        return;
    }
    finish(full);
}

void FileDialog::on_ok() {
    QString text = edit_->text().left(kMaxNameChars).trimmed();
    // Typed paths may use either separator.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty()) {
        return;
    }
    if (has_wildcard(text)) {
        relist_or_error(text);
        return;
    }
    QString ext;
    if (extension_of(last_component(text), &ext)) {
        if (!exts_.contains(ext, Qt::CaseInsensitive)) {
            // "fis oder .fcl": the box puts the first dot.
            QString names = exts_.front();
            for (int i = 1; i < exts_.size(); ++i) {
                names +=
                    (i + 1 == exts_.size() ? QStringLiteral(" oder .") : QStringLiteral(", ."));
                names += exts_[i];
            }
            const QByteArray wanted = names.toUtf8();
            error_box(handle(), kErrWrongExtension, wanted.constData());
            return;
        }
        take_file(text, text);
        return;
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text += QLatin1Char('/');
    }
    if (text.endsWith(QLatin1Char('/'))) {
        relist_or_error(text + filter_);
        return;
    }
    take_file(text + QLatin1Char('.') + ext_, text + QLatin1Char('/') + filter_);
}

QString project_folder(const Project* project) {
    if (project && project->info && project->info->directory[0] != '\0') {
        const QFileInfo folder(QString::fromUtf8(project->info->directory));
        if (folder.isDir()) {
            return QDir::cleanPath(folder.absoluteFilePath());
        }
    }
    return QDir::cleanPath(QDir::currentPath());
}

int file_dialog(QWidget* owner, int mode, QString& path) {
    const bool reading = mode == FILEDLG_OPEN || mode == FILEDLG_IMPORT;
    FileDialog dialog(owner, mode, reading ? QString() : path, g_last_dir);
    const int result = dialog.exec();
    g_last_dir = dialog.current_dir();
    if (result != 1) {
        return 0;
    }
    path = dialog.chosen_path();
    return 1;
}
