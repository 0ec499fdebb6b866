#pragma once
// The workbench's own file dialog ("ORBFileDlg"): lists the files of the
// current directory that match the mode's extension and the directories,
// lets the user type a name, a wildcard filter or a directory, enforces the
// extension, asks before overwriting, and returns a full path.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/window.h"

struct Project;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class OrbWindow;
class QPushButton;

constexpr int FILEDLG_OPEN = 1;     // open a project
constexpr int FILEDLG_SAVEAS = 2;   // save a project under a name
constexpr int FILEDLG_CSOURCE = 3;  // target of the C-source generation
constexpr int FILEDLG_IMPORT = 4;   // a controller to import: .fcl or .fis
constexpr int FILEDLG_EXPORT = 5;   // target of an export: .fcl, .fis or .c

// Runs the dialog modally, starting in the directory the last one ended in
// (at first the process's current directory). On entry in modes 2 and 3
// `path` holds the base name to offer (empty: the filter); a folder in front
// of it ("dir/name") is where the dialog starts instead.
// Returns 1 with the full path in `path` on OK, 0 on Cancel (path unchanged).
int file_dialog(QWidget* owner, int mode, QString& path);

// The folder of the project's file (absolute, no trailing "/"), where the
// dialogs that write or pick files beside a project start; the process's
// current directory for a project never saved, or one whose folder is gone.
QString project_folder(const Project* project);

// The dialog itself. Its current directory is its own state, starting at
// `start_dir` (empty: the process's current directory).
class FileDialog : public QDialog {
    Q_OBJECT
  public:
    FileDialog(QWidget* owner, int mode, const QString& name, const QString& start_dir = QString());

    // The chosen full path after the dialog ended with 1.
    QString chosen_path() const { return chosen_; }
    // The directory the dialog lists now (absolute, no trailing "/").
    QString current_dir() const { return dir_; }
    // The owner of the boxes the dialog shows.
    Window handle() const;

  private:
    void on_ok();
    void on_text_changed(const QString& text);
    void on_file_selected();
    void on_dir_selected();
    void on_dir_activated(QListWidgetItem* item);
    // Lists both boxes for a typed "[dir/]pattern" or "[dir/]name"
    // of a directory; false (nothing changed) when it cannot be listed.
    bool relist(const QString& spec);
    bool relist_or_error(const QString& spec);
    void fill_lists();
    void select_edit();
    void take_file(const QString& text, const QString& fallback);
    bool confirm_overwrite(const QString& full);
    void finish(const QString& full);
    QString full_path(const QString& text) const;
    QString selected_dir_spec() const;

    int mode_;
    bool reading_;      // the open and import modes: existing files only
    QString ext_;       // "FP", "c", ...: given to a name without one
    QStringList exts_;  // every extension the mode takes
    QString filter_;    // "*.FP", "*.fis;*.fcl", ...
    QString pattern_;   // the pattern listed now
    QString dir_;
    QString chosen_;
    QLineEdit* edit_;
    QListWidget* files_;
    QLabel* dir_label_;
    QListWidget* dirs_;
    QPushButton* ok_;
    OrbWindow* anchor_;
};
