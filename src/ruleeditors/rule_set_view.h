#pragma once
// What the views of a rule set share as MDI children: the button-face
// background, the rule net's icon and the way a new view is put into the
// MDI area.

#include "shell/orb_window.h"

class QMdiArea;

class RuleSetView : public OrbWindow {
    Q_OBJECT
  public:
    RuleSetView();
};

// Puts a new view into the MDI area under its window title, its client
// area at the view's size hint; returns the view.
OrbWindow* show_rule_set_view(QMdiArea* client, OrbWindow* view);
