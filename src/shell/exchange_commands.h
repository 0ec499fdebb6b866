#pragma once
// "&Importieren..." and "&Exportieren..." (commands 17 and 18) in "&Datei":
// a controller in FCL or .fis brought in as the project, and the project
// written as FCL, .fis or C source. The file dialog takes the format from
// the file's extension (.fcl, .fis; for the export also .c).
//
// An import replaces the project as opening a file does (the save question
// first). What the import can only approximate is listed before the
// project is replaced, and Abbrechen there keeps the old project.

#include <QDialog>
#include <QStringList>

class Frame;
struct FclImportReport;
class QListWidget;
struct WindowKinds;

// The list of an import's approximations and warnings, one line each with
// the place in the file: OK takes the imported project, Abbrechen not.
// The lines of an import's report, as the list shows them: the file's
// name, line and column, the term, what was approximated and the largest
// deviation in grade; then the warnings.
QStringList import_report_lines(const QString& path, const FclImportReport& report);

class ImportReportDialog : public QDialog {
    Q_OBJECT
  public:
    ImportReportDialog(QWidget* owner, const QStringList& lines);

    QListWidget* list() const { return list_; }

  private:
    QListWidget* list_;
};

// Runs the import on the frame: 1 when the project was replaced, 0 on
// Cancel (the save question, the file dialog, the list) and after an error
// (shown in a box).
int import_command(Frame* frame);

// Runs the export of the frame's project: 1 when the file was written, 0
// without a project, on Cancel and after an error (shown in a box).
int export_command(Frame* frame);

// Fills `commands[17]` and `commands[18]` of the registry, with their items
// in "&Datei".
void exchange_commands_register(WindowKinds& kinds);
