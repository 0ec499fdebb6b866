#pragma once
// What the views of a rule set share as MDI children: the button-face
// background and the way a new view is put into the MDI area.

class OrbWindow;
class QMdiArea;
class QWidget;

// Fills the widget's background with the button-face colour.
void set_button_face_background(QWidget* widget);

// Puts a new view into the MDI area under the rule set's window title, its
// client area at the view's size hint; returns the view.
OrbWindow* show_rule_set_view(QMdiArea* client, OrbWindow* view);
