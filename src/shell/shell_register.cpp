#include "shell/shell_register.h"

#include "shell/c_source_command.h"
#include "shell/commands.h"
#include "shell/data_source_dialog.h"
#include "shell/dll_registry_dialog.h"
#include "shell/edit_commands.h"
#include "shell/exchange_commands.h"
#include "shell/frame.h"
#include "shell/help_window.h"
#include "shell/window_kinds.h"

void shell_register(WindowKinds& kinds) {
    c_source_command_register(kinds);
    edit_commands_register(kinds);
    exchange_commands_register(kinds);
    kinds.commands[CMD_DLLS] = [](QWidget* owner, Project* project) -> MsgResult {
        edit_dll_registry(owner, project);
        return 0;
    };
    kinds.data_source_dialog = edit_data_source;
    CommandKind& contents = kinds.commands[CMD_HELP];
    contents = CommandKind([](QWidget* owner, Project*) -> MsgResult {
        show_help(owner, help_page_for(MenuKind::Init));
        return 1;
    });
    contents.menu = {{"&Hilfe", "&Inhalt", 0}};
    // The help of the active window: its menu says which one it is.
    CommandKind& context = kinds.commands[CMD_HELP_CONTEXT];
    context = CommandKind([](QWidget* owner, Project*) -> MsgResult {
        const Frame* frame = main_frame();
        show_help(owner, help_page_for(frame ? frame->installed_menu() : MenuKind::Init));
        return 1;
    });
    context.shortcut = QKeySequence(Qt::Key_F1);
}
