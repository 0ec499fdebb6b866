#include "ruleeditors/ruleeditors_register.h"

#include "model/ruleset.h"
#include "ruleeditors/activity_feed.h"
#include "ruleeditors/rule_matrix_window.h"
#include "ruleeditors/rule_plan_window.h"
#include "ruleeditors/rule_table_window.h"
#include "ruleeditors/rule_text_window.h"
#include "ruleeditors/ruleset_dialog.h"
#include "shell/commands.h"
#include "shell/frame.h"
#include "shell/window_kinds.h"

void ruleeditors_register(WindowKinds& kinds) {
    kinds.rule_set_views[EDIT_NETWORK - 1] = create_rule_plan_window;
    kinds.new_ruleset_dialog = new_ruleset_dialog;
    kinds.edit_ruleset_dialog = edit_ruleset_dialog;
    kinds.rule_set_views[EDIT_MATRIX - 1] = create_rule_matrix_window;
    kinds.rule_set_views[EDIT_TEXT - 1] = create_rule_text_window;
    kinds.rule_set_views[EDIT_TABLE - 1] = create_rule_table_window;

    // The rule views' marks of the firing grades, checked while shown.
    CommandKind& show = kinds.commands[CMD_SHOW_ACTIVITY];
    show = CommandKind([](QWidget*, Project* project) -> MsgResult {
        ActivityFeed::instance().toggle(project);
        return 1;
    });
    show.menu = {{"&Simulator", "Aktivität &zeigen"}};
    show.checked = [] {
        const Frame* frame = main_frame();
        return ActivityFeed::instance().shown(frame ? frame->project() : nullptr);
    };
}
