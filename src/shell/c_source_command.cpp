/*
 * Asks for a target path through the frame's file dialog hook and hands it with the project to the
 * C source export, turning the outcome into 1 or 0.
 */
#include "shell/c_source_command.h"

#include "exchange/c_source.h"
#include "model/project.h"
#include "shell/commands.h"
#include "shell/file_dialog.h"
#include "shell/frame.h"
#include "shell/window_kinds.h"

int c_source_command(Frame* frame) {
    Project* project = frame ? frame->project() : nullptr;
    if (!project || !project->info) {
        return 0;
    }
    QString path = frame->offered_name();
    if (frame->file_dialog_hook(frame, FILEDLG_CSOURCE, path) != 1) {
        return 0;
    }
    return c_source_export(project, path.toUtf8().toStdString(), frame->handle()) ? 1 : 0;
}

void c_source_command_register(WindowKinds& kinds) {
    // The frame is looked up when the command runs, not at registration; a null frame just gives
    // 0.
    kinds.commands[CMD_C_SOURCE] = []() -> MsgResult { return c_source_command(main_frame()); };
}
