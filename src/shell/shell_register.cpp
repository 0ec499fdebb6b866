#include "shell/shell_register.h"

#include "shell/c_source_command.h"
#include "shell/commands.h"
#include "shell/data_source_dialog.h"
#include "shell/dll_registry_dialog.h"
#include "shell/window_kinds.h"

void shell_register(WindowKinds& kinds) {
    c_source_command_register(kinds);
    kinds.commands[CMD_DLLS] = [](QWidget* owner, Project*) -> MsgResult {
        edit_dll_registry(owner);
        return 0;
    };
    kinds.data_source_dialog = edit_data_source;
}
