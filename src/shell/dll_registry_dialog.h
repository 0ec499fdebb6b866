#pragma once
// "DLL Verwaltung": the user registers channel libraries by typing or
// picking their file names, and removes them again. OK replaces the
// registry (dll_registry, shell/settings.h) with the dialog's list,
// "Abbrechen" leaves it as it was.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/window.h"

class OrbWindow;
struct Project;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Runs the dialog modally (the frame's command 80, and "DLL Registrieren"
// of "Datenquelle"), starting in the folder of the project's file
// (project_folder: the current directory while it is unsaved).
void edit_dll_registry(QWidget* owner, const Project* project = nullptr);

class DllRegistryDialog : public QDialog {
    Q_OBJECT
  public:
    // Starts in `start_dir` (empty: the process's current directory) with
    // the pattern "*.so" and the entries of `entries`.
    DllRegistryDialog(QWidget* owner, const QStringList& entries,
                      const QString& start_dir = QString());
    ~DllRegistryDialog() override;

    // The dialog's list, in order.
    QStringList entries() const;
    QString current_dir() const { return dir_; }
    QString pattern() const { return pattern_; }
    // The owner of the boxes the dialog shows.
    Window handle() const;

  private:
    void on_add();
    void on_remove();
    void on_focus_changed(QWidget* old, QWidget* now);
    void on_dir_selected();
    void list_directory(const QString& dir, const QString& pattern);
    // The group of "&Zufügen" (1), of "&Entfernen" (2), or none (0).
    int group_of(const QWidget* widget) const;

    QString dir_;
    QString pattern_;
    QLineEdit* name_;
    QListWidget* files_;
    QLabel* dir_label_;
    QListWidget* dirs_;
    QListWidget* registered_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* ok_;
    OrbWindow* anchor_;
};
