#include "analysis/analysis_register.h"

#include "analysis/activity_window.h"
#include "analysis/check_window.h"
#include "analysis/surface_window.h"
#include "shell/commands.h"
#include "shell/window_kinds.h"

void analysis_register(WindowKinds& kinds) {
    CommandKind& check = kinds.commands[CMD_CHECK];
    check = CommandKind([]() -> MsgResult { return open_check_window() ? 1 : 0; });
    check.menu = {{"&Simulator", "&Prüfen"}};
    CommandKind& surface = kinds.commands[CMD_SURFACE];
    surface = CommandKind([]() -> MsgResult { return open_surface_window() ? 1 : 0; });
    surface.menu = {{"&Simulator", "&Kennfeld"}};
    CommandKind& activity = kinds.commands[CMD_ACTIVITY];
    activity = CommandKind([]() -> MsgResult { return open_activity_window() ? 1 : 0; });
    activity.menu = {{"&Simulator", "&Regelaktivität"}};
}
