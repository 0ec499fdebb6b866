#pragma once
// The network plan of a rule set ("ORB:Rule"), the view of edit_mode 1: an
// MDI child titled ruleset_window_title around its plan area (PlanArea),
// with the menu "ORBRule" ("&Zeichnen": the tools 43 ... 49 and 42, and
// "Pla&zieren" 50). The tool starts as "&Und" (43). While the window is
// active, the menu's item of the current tool is checked. The rule set's
// `window` holds the window's handle while it is open.

#include <QSize>

#include "ruleeditors/rule_set_view.h"

class PlanArea;
class QMdiArea;
struct Project;
struct RuleSet;

class RulePlanWindow : public RuleSetView {
    Q_OBJECT
  public:
    // The plan of `rule_set` (not owned; it must outlive on_destroy).
    explicit RulePlanWindow(RuleSet* rule_set);

    // WM_COMMAND 42 ... 50 and the rule-set windows' notifications go to
    // the plan area.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    MenuKind menu_kind() const override;
    bool handles_command(int command) const override;
    void on_destroy() override;
    void on_mdi_activate(bool active) override;
    // Repaints the plan.
    void activity_changed() override;

    // 80 x 25 characters.
    QSize sizeHint() const override;

    PlanArea* plan() const { return plan_; }
    RuleSet* rule_set() const { return rule_set_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    RuleSet* rule_set_;
    PlanArea* plan_;
};

// The registry's factory (rule_set_views[0]): a new plan window for
// `rule_set` in the MDI area, shown.
OrbWindow* create_rule_plan_window(QMdiArea* client, Project* project, RuleSet* rule_set);
