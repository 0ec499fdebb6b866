#pragma once
// The rule-set dialog "RULESET": the name (edit 100) and the "Eingabeart",
// the view the rule set opens in (radio buttons 101 "Netz&plan", 102
// "&Matrix", 103 "&Text", 104 "Ta&belle" for edit_mode 1 ... 4). Matrix and
// table are greyed when ruleset_can_show refuses them. The rule net calls
// the two functions below through the registry of window kinds.

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QLineEdit;
class QPushButton;
struct Project;
struct RuleSet;

// "Neue Regelmenge": a new rule set with an empty name and "&Matrix"
// chosen; on OK it gets name and mode, is appended to the project's
// rule_sets (the list is made when missing) and returned. Null, with
// nothing left allocated, on "Abbrechen", exhaustion or when the list
// cannot take it.
RuleSet* new_ruleset_dialog(QWidget* owner, Project* project);

// "Regelmenge bearbeiten": a mode the rules cannot be shown in is set to 1
// (network plan) first. True on OK, which stores name and mode; when one of
// them changed the project is marked modified.
bool edit_ruleset_dialog(QWidget* owner, Project* project, RuleSet* rule_set);

class RuleSetDialog : public QDialog {
    Q_OBJECT
  public:
    // Shows `rule_set` (not owned) under `caption`; writes nothing before
    // OK.
    RuleSetDialog(QWidget* owner, RuleSet* rule_set, const QString& caption);

    // The name as typed (UTF-8, cut to what the field takes) and the mode
    // chosen: 1 ... 4, the table (4) when no button is checked.
    QString name() const;
    std::int16_t mode() const;

  private:
    QLineEdit* name_;
    QButtonGroup* modes_;
    QPushButton* ok_ = nullptr;
};
