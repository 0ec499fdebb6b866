/*
 * Fills the registry's entries for the rule editors. A view's slot is its edit_mode minus 1, so
 * mode 1, the network plan, sits at index 0 and mode 4, the table, at index 3.
 */
#include "ruleeditors/ruleeditors_register.h"

#include "model/ruleset.h"
#include "ruleeditors/rule_matrix_window.h"
#include "ruleeditors/rule_plan_window.h"
#include "ruleeditors/rule_table_window.h"
#include "ruleeditors/rule_text_window.h"
#include "ruleeditors/ruleset_dialog.h"
#include "shell/window_kinds.h"

void ruleeditors_register(WindowKinds& kinds) {
    kinds.rule_set_views[EDIT_NETWORK - 1] = create_rule_plan_window;
    kinds.new_ruleset_dialog = new_ruleset_dialog;
    kinds.edit_ruleset_dialog = edit_ruleset_dialog;
    kinds.rule_set_views[EDIT_MATRIX - 1] = create_rule_matrix_window;
    kinds.rule_set_views[EDIT_TEXT - 1] = create_rule_text_window;
    kinds.rule_set_views[EDIT_TABLE - 1] = create_rule_table_window;
}
