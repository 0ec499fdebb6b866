#pragma once
// The defuzzification dialog "DEFUZZY": the variable's defuzzify_method as
// three radio buttons (301 centre of gravity, 302 maximum height with left
// priority, 303 with right priority).

#include <QDialog>

class QRadioButton;
struct Variable;

// Runs the dialog. On OK the method is written into the variable at once,
// whatever the dialog that opened this one does afterwards: 1. "Abbrechen"
// writes nothing: 0.
int defuzzify_dialog(QWidget* owner, Variable* variable);

class DefuzzyDialog : public QDialog {
    Q_OBJECT
  public:
    // A method outside 0..2 turns no button on.
    DefuzzyDialog(QWidget* owner, Variable* variable);

    // Writes the method (301 → 0, 303 → 2, else 1) and closes.
    void accept() override;

  private:
    Variable* variable_;
    QRadioButton* cog_;
    QRadioButton* left_;
    QRadioButton* right_;
};
