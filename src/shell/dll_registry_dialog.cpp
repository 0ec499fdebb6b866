#include "shell/dll_registry_dialog.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "channels/channel_registry.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "platform/debug.h"
#include "shell/dir_listing.h"
#include "shell/dll_add_rule.h"
#include "shell/file_dialog.h"
#include "shell/orb_window.h"
#include "shell/settings.h"
#include "widgets/control_id.h"
#include "widgets/dialog_size.h"

namespace {

QPushButton* make_button(QWidget* parent, int id, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    set_control_id(button, id);
    // The default button follows the focus rules, not Qt's own.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

DllRegistryDialog::DllRegistryDialog(QWidget* owner, const QStringList& entries,
                                     const QString& start_dir)
    : QDialog(owner), pattern_(kDllPattern) {
    setWindowTitle(QStringLiteral("DLL Verwaltung"));
    setObjectName(QStringLiteral("DLLDIALOG"));
    // Never shown: it only supplies the window handle that the error boxes take as their owner.
    anchor_ = new OrbWindow(this);
    anchor_->hide();

    auto* name_label = new QLabel(QStringLiteral("DLL &Name:"), this);
    // The file-name box: an edit with its list of matching files below.
    name_ = new QLineEdit(this);
    set_control_id(name_, 201);
    // One character more than dll_add_rule keeps; the rule cuts the text itself.
    name_->setMaxLength(kDllPathChars + 1);
    name_label->setBuddy(name_);
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("id201_list"));
    dir_label_ = new QLabel(this);
    set_control_id(dir_label_, 202);
    // Without this a label asks for the width of its whole text, and a deep directory would widen
    // the dialog.
    dir_label_->setMinimumWidth(1);
    auto* dirs_label = new QLabel(QStringLiteral("&Verzeichnis:"), this);
    dirs_ = new QListWidget(this);
    set_control_id(dirs_, 203);
    dirs_label->setBuddy(dirs_);
    auto* registered_label = new QLabel(QStringLiteral("&Registrierte DLLs:"), this);
    registered_ = new QListWidget(this);
    set_control_id(registered_, 204);
    registered_label->setBuddy(registered_);
    registered_->addItems(entries);
    add_ = make_button(this, 205, "&Zufügen");
    remove_ = make_button(this, 206, "&Entfernen");
    ok_ = make_button(this, 1, "OK");
    auto* cancel = make_button(this, 2, "Abbrechen");

    auto* grid = new QGridLayout(this);
    grid->addWidget(name_label, 0, 0);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(files_, 2, 0, 2, 1);
    grid->addWidget(dirs_label, 0, 1);
    grid->addWidget(dir_label_, 1, 1);
    grid->addWidget(dirs_, 2, 1, 2, 1);
    grid->addWidget(registered_label, 4, 0, 1, 2);
    grid->addWidget(registered_, 5, 0, 2, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    grid->addLayout(buttons, 0, 2, 7, 1);

    connect(add_, &QPushButton::clicked, this, &DllRegistryDialog::on_add);
    connect(remove_, &QPushButton::clicked, this, &DllRegistryDialog::on_remove);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // An item can stay current after it is deselected, so both are checked before its name is
    // taken.
    connect(files_, &QListWidget::itemSelectionChanged, this, [this] {
        if (const QListWidgetItem* item = files_->currentItem(); item && item->isSelected()) {
            name_->setText(item->text());
        }
    });
    // The first click of the pair has already put a newly selected name into the box, so on_add
    // finds it there.
    connect(files_, &QListWidget::itemDoubleClicked, this, &DllRegistryDialog::on_add);
    connect(dirs_, &QListWidget::itemSelectionChanged, this, &DllRegistryDialog::on_dir_selected);
    connect(dirs_, &QListWidget::itemDoubleClicked, this, &DllRegistryDialog::on_add);
    connect(registered_, &QListWidget::itemDoubleClicked, this, &DllRegistryDialog::on_remove);
    connect(qApp, &QApplication::focusChanged, this, &DllRegistryDialog::on_focus_changed);

    // dll_add_rule needs an absolute directory, so a relative start is resolved here.
    list_directory(
        QDir::cleanPath(QDir(start_dir.isEmpty() ? QDir::currentPath() : start_dir).absolutePath()),
        pattern_);
    // The label is still empty when the start directory could not be read and list_directory
    // returned early; the path is then shown all the same.
    if (dir_label_->text().isEmpty()) {
        dir_label_->setText(dir_);
    }
    name_->setText(pattern_);
    // Sets by hand the state that on_focus_changed gives for the name box, which receives the
    // focus below.
    add_->setDefault(true);
    remove_->setEnabled(false);
    name_->selectAll();
    name_->setFocus();
    fit_dialog(this);
}

// Focus can still move while the base class tears down the child widgets. By then this class's
// part is gone, so the slot must not be reachable any more.
DllRegistryDialog::~DllRegistryDialog() {
    disconnect(qApp, &QApplication::focusChanged, this, &DllRegistryDialog::on_focus_changed);
}

Window DllRegistryDialog::handle() const {
    return anchor_->handle();
}

QStringList DllRegistryDialog::entries() const {
    QStringList list;
    for (int i = 0; i < registered_->count(); ++i) {
        list << registered_->item(i)->text();
    }
    return list;
}

// Fills both lists for a directory and makes it and the pattern current. For an unreadable
// directory only dir_ changes: lists, label and pattern stay as they were.
void DllRegistryDialog::list_directory(const QString& dir, const QString& pattern) {
    if (dir.isEmpty() || !QDir(dir).isReadable()) {
        dir_ = dir;
        return;
    }
    // Keeps the selection handlers, which write to the name box, from running while the lists are
    // rebuilt.
    const QSignalBlocker block_files(files_);
    const QSignalBlocker block_dirs(dirs_);
    dir_ = dir;
    pattern_ = pattern;
    files_->clear();
    files_->addItems(matching_files(dir_, pattern_));
    dirs_->clear();
    dirs_->addItems(directory_rows(dir_));
    dir_label_->setText(QDir::toNativeSeparators(dir_));
}

// Each button belongs to the group of the widgets it serves, so moving the focus onto it does not
// disable it. OK, "Abbrechen" and a null widget give 0.
int DllRegistryDialog::group_of(const QWidget* widget) const {
    if (widget == name_ || widget == files_ || widget == dirs_ || widget == add_) {
        return 1;
    }
    if (widget == registered_ || widget == remove_) {
        return 2;
    }
    return 0;
}

// Focus going to another window, such as an error box, or to none leaves the buttons alone.
void DllRegistryDialog::on_focus_changed(QWidget* old, QWidget* now) {
    if (!now || now->window() != this) {
        return;
    }
    const int group = group_of(now);
    if (group == 1 || group == 2) {
        add_->setEnabled(group == 1);
        remove_->setEnabled(group == 2);
        (group == 1 ? add_ : remove_)->setDefault(true);
        (group == 1 ? remove_ : add_)->setDefault(false);
        return;
    }
    // Here the focus is on a widget of neither group. Going from the name box to "Abbrechen"
    // disables "&Zufügen" and makes OK the default; going on from there to OK changes nothing, as
    // the old group is 0.
    const int left = group_of(old);
    if (left != 0) {
        (left == 1 ? add_ : remove_)->setEnabled(false);
        add_->setDefault(false);
        remove_->setDefault(false);
        ok_->setDefault(true);
    }
}

void DllRegistryDialog::on_dir_selected() {
    const QListWidgetItem* item = dirs_->currentItem();
    if (item && item->isSelected()) {
        name_->setText(directory_row_name(item->text()) + QLatin1Char('/') + pattern_);
    }
}

// Carries out the verdict of dll_add_rule. Except for a blank text, each case ends with the name
// box selected and focused; after an error it still holds the typed text, ready to be overtyped.
void DllRegistryDialog::on_add() {
    const DllAddResult r = dll_add_rule(name_->text(), dir_, pattern_, entries());
    const QByteArray text = r.text.toUtf8();
    switch (r.kind) {
        case DllAddResult::nothing:
            return;
        case DllAddResult::add:
            registered_->addItem(r.path);
            name_->setText(pattern_);
            break;
        case DllAddResult::registered:
            error_box(handle(), kErrRegistered, text.constData());
            break;
        case DllAddResult::wrong_extension: {
            const QByteArray wanted = kDllExtension.toUtf8();
            error_box(handle(), kErrWrongExtension, wanted.constData());
            break;
        }
        case DllAddResult::list:
            list_directory(r.dir, r.pattern);
            // list_directory has made the listed pattern the current one, so the box shows the new
            // pattern without its directory part.
            name_->setText(pattern_);
            break;
        case DllAddResult::bad_name:
            error_box(handle(), kErrFileName, text.constData());
            break;
    }
    name_->selectAll();
    name_->setFocus();
}

void DllRegistryDialog::on_remove() {
    QListWidgetItem* item = registered_->currentItem();
    if (!item || !item->isSelected()) {
        message_beep();
        return;
    }
    // Deleting a list item also takes it out of its list widget.
    delete item;
}

void edit_dll_registry(QWidget* owner, const Project* project) {
    QStringList entries;
    for (const std::string& path : channel_registry_paths(dll_registry)) {
        entries << QString::fromStdString(path);
    }
    // Libraries usually lie beside the project that uses them.
    DllRegistryDialog dialog(owner, entries, project_folder(project));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    std::vector<std::string> paths;
    for (const QString& entry : dialog.entries()) {
        paths.push_back(entry.toStdString());
    }
    objlist_destroy_all(dll_registry);
    dll_registry = channel_registry_create(paths);
}
