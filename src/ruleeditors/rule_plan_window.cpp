#include "ruleeditors/rule_plan_window.h"

#include <QMdiArea>

#include "model/ruleset.h"
#include "platform/messages.h"
#include "ruleeditors/plan_area.h"
#include "ruleeditors/rule_set_view.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/shell_state.h"
#include "shell/window_kinds.h"

RulePlanWindow::RulePlanWindow(RuleSet* rule_set) : rule_set_(rule_set) {
    plan_ = new PlanArea(rule_set, this);
    setFocusProxy(plan_);
    setWindowTitle(ruleset_window_title(rule_set));
}

MenuKind RulePlanWindow::menu_kind() const {
    return MenuKind::Rule;
}

bool RulePlanWindow::handles_command(int command) const {
    return command >= CMD_DRAW_CONNECTION && command <= CMD_DRAW_PLACE;
}

QSize RulePlanWindow::sizeHint() const {
    return {80 * char_width, 25 * char_height};
}

void RulePlanWindow::on_destroy() {
    plan_->set_active(false);
    // Leaves the entry alone if another window has taken it.
    if (rule_set_ && rule_set_->window == handle()) {
        rule_set_->window = nullptr;
    }
}

MsgResult RulePlanWindow::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    // Only commands are filtered; other messages, such as model notifications, reach the plan area
    // unchanged.
    if (msg == WM_COMMAND && !handles_command(static_cast<int>(wparam))) {
        return 0;
    }
    return plan_->on_message(msg, wparam, lparam);
}

void RulePlanWindow::resizeEvent(QResizeEvent* event) {
    RuleSetView::resizeEvent(event);
    plan_->setGeometry(rect());
}

void RulePlanWindow::activity_changed() {
    plan_->viewport()->update();
}

void RulePlanWindow::on_mdi_activate(bool active) {
    plan_->set_active(active);
}

OrbWindow* create_rule_plan_window(QMdiArea* client, Project* project, RuleSet* rule_set) {
    if (!client || !rule_set) {
        return nullptr;
    }
    return show_rule_set_view(client, project, new RulePlanWindow(rule_set));
}
