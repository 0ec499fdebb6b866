#pragma once
// The two simulation tool windows (the data recorder and the data
// generator) at run time: which of them initialised, and their open
// windows. What a tool is comes from the registry of window kinds
// (window_kinds.h); the frame opens, closes and notifies the tools only
// through these functions, and a tool that is not registered, or whose init
// failed, is simply absent.

#include <cstdint>

#include "platform/window.h"

class CommandActions;
class QMdiArea;
class QMenu;
struct Project;
struct ToolKind;

struct ToolEntry {
    std::int16_t active;  // 1 once the kind's init succeeded
    Window instance;      // the open tool window, null when not open
    const char* menu_text;
    int command;
};

constexpr int kToolCount = 2;

// The table: command 62 "&Datenschreiber", command 64 "Daten&generator".
ToolEntry* tool_entries();

// The entry of a command, or null.
ToolEntry* tool_entry(int command);

// The registered kind of an entry (window_kinds().recorder or .generator).
const ToolKind& tool_kind(const ToolEntry& entry);

// Start: init of every registered kind, in order, marking each active; when
// one fails, exit runs for every active entry and all are marked inactive.
void tools_init();
// Shutdown: exit of every active entry (closing open windows first); all
// inactive afterwards.
void tools_exit();

// open of every active entry in order; when one fails, every tool is
// closed again and the result is false.
bool tools_open(QMdiArea* client, Project* project);
// Destroys the window of every active entry that has one; instances become
// null.
void tools_close();

// The message to the window of every active entry with an instance, in
// order; the first nonzero result ends the walk and is returned.
MsgResult tools_notify(std::uint32_t msg, WParam wparam, LParam lparam);

// The message to one entry's window; 0 when it is inactive or not open.
MsgResult tool_notify_one(ToolEntry* entry, std::uint32_t msg, WParam wparam, LParam lparam);

// Appends the item of every entry (its command's one action) to a popup,
// behind its separator. Every "&Simulator" popup gets them.
void tool_append_menu(QMenu* popup, CommandActions& actions);
