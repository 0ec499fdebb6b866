#include "simwindows/simwindows_register.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/frame.h"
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
    // Asked again because the tool stays hidden when its contents cannot be opened, and then no
    // run may start.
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

// The recorder while it is the active window, else null.
RecorderWindow* active_recorder() {
    const ToolEntry* entry = tool_entry(CMD_RECORDER);
    const Frame* frame = main_frame();
    if (!entry || !entry->active || !frame) {
        return nullptr;
    }
    auto* recorder = qobject_cast<RecorderWindow*>(OrbWindow::from_handle(entry->instance));
    const QMdiSubWindow* sub = frame->mdi_client()->currentSubWindow();
    return recorder && sub && sub->widget() == recorder ? recorder : nullptr;
}

// The zoom of the active recorder: its item in the recorder's own popup,
// checked while the recorder shows it.
CommandKind zoom_command(RecorderZoom zoom, const char* label) {
    CommandKind kind([zoom]() -> MsgResult {
        if (RecorderWindow* recorder = active_recorder()) {
            recorder->set_zoom(zoom);
        }
        return 0;
    });
    kind.menu = {{"&Datenschreiber", label, -1, "&Simulator", "ORBTimeSim"}};
    kind.enabled = [] { return active_recorder() != nullptr; };
    kind.checked = [zoom] {
        const RecorderWindow* recorder = active_recorder();
        return recorder && recorder->model().zoom() == zoom;
    };
    return kind;
}

}  // namespace

void simwindows_register(WindowKinds& kinds) {
    kinds.commands[CMD_RECORDER].tool.open = create_recorder_window;
    kinds.commands[CMD_GENERATOR].tool.open = create_generator_window;
    kinds.commands[CMD_SIM_START] = start_command;
    kinds.commands[CMD_SIM_STOP] = stop_command;
    kinds.commands[CMD_RECORDER_PIXEL] =
        zoom_command(RecorderZoom::PixelPerStep, "&1 Pixel je Schritt");
    kinds.commands[CMD_RECORDER_WHOLE] = zoom_command(RecorderZoom::WholeRun, "&Ganzer Lauf");
}
