#pragma once
// The dialog "Drucken": shows the default printer, lets the user choose
// the overview, variables and rule sets to print, offers the printer's
// set-up ("&Einrichten...") and printing into a PDF file instead.
//
// Controls: 201 the printer ("<device> an <port>", or "Kein Drucker
// vorhanden"), 202 "Über&sicht", 203 "&Variable(n)" with its list 204, 205
// "&Regel(n)" with its list 206 (sorted, extended selection, enabled only
// while their box is checked), 207 "&Einrichten...", 208 "In PDF-&Datei"
// with the file's path in 209, the rule forms 210 "Regel&text", 211
// "Regelta&belle" and 212 "Regel&matrix" (enabled with the rule sets' list),
// 213 "&Papier:" (A4, Letter) and 214 "&Ausrichtung:" ("Hochformat",
// "Querformat"), the forms and the paper remembered in the settings; 1 OK,
// 2 "Abbrechen". The set-up starts from the paper chosen and gives back
// what it sets.

#include <QDialog>
#include <QPageSize>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
struct PrintSettings;
struct Project;

class PrintDialog : public QDialog {
    Q_OBJECT
  public:
    // Reads the default printer into `settings` (print_settings_read_printer)
    // and shows the variables and rule sets of `project`. Both outlive the
    // dialog.
    PrintDialog(QWidget* owner, Project* project, PrintSettings* settings);

    void accept() override;

  private:
    // Fill the list anew with every variable (rule set) of the project,
    // enabled exactly while its box is checked; a refill loses the choice.
    void refill_variables();
    void refill_rule_sets();
    void set_up_printer();
    // The paper in the two boxes.
    void show_paper(QPageSize::PageSizeId paper, bool landscape);

    Project* project_;
    PrintSettings* settings_;
    QLabel* printer_;
    QCheckBox* overview_;
    QCheckBox* variables_box_;
    QListWidget* variables_;
    QCheckBox* rules_box_;
    QListWidget* rule_sets_;
    QCheckBox* rule_text_;
    QCheckBox* rule_table_;
    QCheckBox* rule_matrix_;
    QComboBox* paper_;
    QComboBox* orientation_;
    QCheckBox* pdf_box_;
    QLineEdit* pdf_file_;
};

// The text of control 201 for the record.
QString printer_label(const PrintSettings* settings);

// Runs the dialog. True on OK, with the choice in `settings`: the flags of
// the three parts, the chosen rows of a checked list appended in the list's
// order (a part whose list had no row chosen is off again), and the PDF
// choice; the rule forms (the rule sets are off again without one) and the
// paper, both remembered for the next dialog. False on "Abbrechen".
bool print_dialog(QWidget* owner, Project* project, PrintSettings* settings);
