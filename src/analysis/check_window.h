#pragma once
// The window "Prüfen": the findings of checking the frame's project
// (checks/checks.h), one line each. Choosing a line (double click or
// Return) opens what it is about: the rule set of a rule, or the variable
// window of a variable, an attribute or a gap's output.
//
// The window keeps no pointer into the model between events: it checks the
// project again whenever it is activated or a line is chosen, so an edit,
// a deletion or another project never leaves it pointing at a freed record.

#include <QString>
#include <QStringList>

#include "shell/orb_window.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
struct Project;

class CheckWindow : public OrbWindow {
    Q_OBJECT

  public:
    CheckWindow();

    // Checks the frame's project again and shows its findings.
    void refresh();
    // The lines shown, in order.
    QStringList lines() const;
    // Acts on the finding in row `row` as a double click does.
    void choose(int row);

    QListWidget* list() const { return list_; }

  protected:
    void on_mdi_activate(bool active) override;

  private:
    QLabel* summary_;
    QListWidget* list_;
};

// "&Prüfen": opens the window, or checks again and brings it to the front.
// The window, or null without a frame.
CheckWindow* open_check_window();
