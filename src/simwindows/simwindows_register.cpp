#include "simwindows/simwindows_register.h"

#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/orb_window.h"
#include "shell/shell_state.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/generator_window.h"
#include "simwindows/recorder_window.h"

namespace {

GeneratorWindow* generator() {
    const ToolEntry* entry = tool_entry(CMD_GENERATOR);
    return entry && entry->active
               ? qobject_cast<GeneratorWindow*>(OrbWindow::from_handle(entry->instance))
               : nullptr;
}

MsgResult start_command() {
    GeneratorWindow* g = generator();
    if (!g || g->sim_active()) {
        return 0;
    }
    if (!g->shown()) {
        g->on_message(UM_TOOL_SHOW, 1, 0);
    }
    if (g->shown()) {
        g->click_start();
    }
    return 0;
}

MsgResult stop_command() {
    if (GeneratorWindow* g = generator()) {
        g->stop_run();
    }
    return 0;
}

}  // namespace

void simwindows_register(WindowKinds& kinds) {
    kinds.commands[CMD_RECORDER].tool.open = create_recorder_window;
    kinds.commands[CMD_GENERATOR].tool.open = create_generator_window;
    kinds.commands[CMD_SIM_START] = start_command;
    kinds.commands[CMD_SIM_STOP] = stop_command;
}
