#include "shell/edit_commands.h"

#include "shell/commands.h"
#include "shell/edit_history.h"
#include "shell/frame.h"
#include "shell/window_kinds.h"

namespace {

EditHistory* frame_history() {
    Frame* frame = main_frame();
    return frame ? frame->history() : nullptr;
}

MsgResult undo() {
    EditHistory* h = frame_history();
    return h && h->undo() ? 1 : 0;
}

MsgResult redo() {
    EditHistory* h = frame_history();
    return h && h->redo() ? 1 : 0;
}

bool can_undo() {
    const EditHistory* h = frame_history();
    return h && h->can_undo();
}

bool can_redo() {
    const EditHistory* h = frame_history();
    return h && h->can_redo();
}

}  // namespace

void edit_commands_register(WindowKinds& kinds) {
    CommandKind& back = kinds.commands[CMD_UNDO];
    back = undo;
    back.menu = {{"&Bearbeiten", "&Rückgängig", 0, "&Datei"}};
    back.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Z);
    back.enabled = can_undo;
    back.label = [] {
        const EditHistory* h = frame_history();
        return h ? h->undo_text() : QStringLiteral("&Rückgängig");
    };

    CommandKind& again = kinds.commands[CMD_REDO];
    again = redo;
    again.menu = {{"&Bearbeiten", "&Wiederherstellen", 1, "&Datei"}};
    again.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Y);
    again.enabled = can_redo;
    again.label = [] {
        const EditHistory* h = frame_history();
        return h ? h->redo_text() : QStringLiteral("&Wiederherstellen");
    };

    // The other key of redo, without an item of its own.
    CommandKind& again_shift = kinds.commands[CMD_REDO_SHIFT];
    again_shift = redo;
    again_shift.shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    again_shift.enabled = can_redo;
}
