#include "ruleeditors/ruleeditors_register.h"

#include "ruleeditors/ruleset_dialog.h"
#include "shell/window_kinds.h"

void ruleeditors_register(WindowKinds& kinds) {
    kinds.new_ruleset_dialog = new_ruleset_dialog;
    kinds.edit_ruleset_dialog = edit_ruleset_dialog;
}
