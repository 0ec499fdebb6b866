#pragma once
// The workbench's own file dialog ("ORBFileDlg"): lists the files of the
// current directory that match the mode's extension and the directories,
// lets the user type a name, a wildcard filter or a directory, enforces the
// extension, asks before overwriting, and returns a full path.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

constexpr int FILEDLG_OPEN = 1;     // open a project
constexpr int FILEDLG_SAVEAS = 2;   // save a project under a name
constexpr int FILEDLG_CSOURCE = 3;  // target of the C-source generation

// Runs the dialog modally in the process's current directory. On entry in
// modes 2 and 3 `path` holds the base name to offer (empty: the filter).
// Returns 1 with the full path in `path` on OK, 0 on Cancel (path unchanged).
int file_dialog(QWidget* owner, int mode, QString& path);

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

  private:
    void on_ok();
    void on_text_changed(const QString& text);
    void on_file_selected();
    void on_dir_selected();
    void on_dir_activated(QListWidgetItem* item);
    bool relist(const QString& spec);
    bool list_dirs(const QString& spec);
    void list_files();
    void select_edit();
    bool finish_existing_or_new(const QString& text);
    bool confirm_overwrite(const QString& full);
    QString full_path(const QString& text) const;
    QString selected_dir_spec() const;

    int mode_;
    QString ext_;     // "FP" or "C"
    QString filter_;  // "*.FP" or "*.C" at start, then what the user listed
    QString dir_;
    QString chosen_;
    QLineEdit* edit_;
    QListWidget* files_;
    QLabel* dir_label_;
    QListWidget* dirs_;
    QPushButton* ok_;
};
