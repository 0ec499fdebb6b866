#pragma once
// The tool windows at run time: which registered tools initialised, and
// their open windows. What a tool is comes from the registry of window
// kinds (window_kinds.h, a CommandKind with a `tool`); the frame opens,
// closes and notifies the tools only through these functions, and a tool
// that is not registered, or whose init failed, is simply absent. Tools are
// walked in the order of their commands.

#include <cstdint>

#include "platform/window.h"

class QMdiArea;
struct RecordRebind;
struct Project;

struct ToolEntry {
    std::int16_t active;  // 1 once the kind's init succeeded
    Window instance;      // the open tool window, null when not open
    int command;
};

// The entry of a registered tool's command, or null.
ToolEntry* tool_entry(int command);

// Start: init of every registered tool, in order, marking each active; when
// one fails, exit runs for every active entry and all are marked inactive.
void tools_init();
// Shutdown: exit of every active entry (closing open windows first); all
// inactive afterwards.
void tools_exit();

// open of every active entry in order, each window then hearing the
// project's changes (model/change_hub.h); when one fails, every tool is
// closed again and the result is false.
bool tools_open(QMdiArea* client, Project* project);
// Destroys the window of every entry that has one; instances become null.
void tools_close();
// The project's records were replaced: every open tool window hears
// UM_RECORDS_REPLACED with `rebind`; one that does not answer 1 is closed
// (tools_open opens it again on the new records).
void tools_rebind(const RecordRebind& rebind);

// The message to the window of every active entry with an instance, in
// order; the first nonzero result ends the walk and is returned.
MsgResult tools_notify(std::uint32_t msg, WParam wparam, LParam lparam);

// The message to one entry's window; 0 when it is inactive or not open.
MsgResult tool_notify_one(ToolEntry* entry, std::uint32_t msg, WParam wparam, LParam lparam);
