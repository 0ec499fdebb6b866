#pragma once
// What the views of a rule set share as MDI children: the button-face
// background, the rule net's icon and the way a new view is put into the
// MDI area.

#include "shell/orb_window.h"

class QMdiArea;
class QuietResult;
struct Project;
struct RuleSet;

class RuleSetView : public OrbWindow {
    Q_OBJECT
  public:
    RuleSetView();
    ~RuleSetView() override;

    // The project whose hub hears of the rules edited here; null: nobody.
    void set_project(Project* project) { project_ = project; }
    Project* project() const { return project_; }
    // Whether a simulation runs on the view's project.
    bool running() const;
    // After an edit of the rules: announced, then the project is marked
    // modified.
    void rules_changed(RuleSet* rule_set);
    // Only the announcement, for an edit that marked the project itself.
    void announce_rules(RuleSet* rule_set);
    // Sizes the view's MDI frame for a client area of `client`, no larger
    // than the MDI area shows (a larger view scrolls).
    void resize_frame(QSize client);

    // The firing grades at the present inputs (activity_feed.h) for the
    // view to mark, null when it marks none now.
    const QuietResult* activity() const;
    // The grades changed, or whether they are shown: a view that shows them
    // asks for a repaint of what does (the text view shows none).
    virtual void activity_changed();

  private:
    Project* project_ = nullptr;
};

// Puts a new view of the project into the MDI area under its window title,
// its client area at the view's size hint (within the MDI area); returns the
// view.
OrbWindow* show_rule_set_view(QMdiArea* client, Project* project, RuleSetView* view);
