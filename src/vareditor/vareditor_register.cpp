/*
 * Enters the variable editor's four functions in the registry and leaves its other entries as they
 * are.
 */
#include "vareditor/vareditor_register.h"

#include "shell/window_kinds.h"
#include "vareditor/variable_dialog.h"
#include "vareditor/variable_window.h"

void vareditor_register(WindowKinds& kinds) {
    kinds.variable_window = create_variable_window;
    kinds.new_variable = new_variable;
    kinds.edit_variable = edit_variable;
    kinds.copy_variable = copy_variable;
}
