#include "vareditor/vareditor_register.h"

#include "shell/commands.h"
#include "shell/window_kinds.h"
#include "vareditor/variable_dialog.h"
#include "vareditor/variable_window.h"

void vareditor_register(WindowKinds& kinds) {
    kinds.variable_window = create_variable_window;
    kinds.new_variable = new_variable;
    kinds.edit_variable = edit_variable;
    kinds.copy_variable = copy_variable;
    // "&Punkte..." after "&Bearbeiten..." of "&Attribute": the command of
    // the active variable window.
    CommandKind& points = kinds.commands[CMD_MEMBER_POINTS];
    points = CommandKind([]() -> MsgResult {
        VariableWindow* window = active_variable_window();
        return window ? send_message(window->handle(), WM_COMMAND, CMD_MEMBER_POINTS, 0) : 0;
    });
    points.enabled = [] { return active_variable_window() != nullptr; };
    points.menu = {{"&Attribute", "&Punkte...", 2}};
}
