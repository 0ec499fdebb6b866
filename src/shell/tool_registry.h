#pragma once
// The registry of the two simulation tool windows (the data recorder and the
// data generator). The frame opens, closes and notifies them only through
// the functions of their entry; a tool whose functions are not set, or
// whose tool_init failed, is simply absent.

#include <cstdint>

#include "platform/window.h"

class QMdiArea;
class QMenu;
struct Project;

// The functions a tool brings. All of them are required once any is set.
struct ToolFunctions {
    int (*tool_init)();   // at start; nonzero = success
    void (*tool_exit)();  // at shutdown
    // A new instance for the project, shown in the MDI area; null on failure.
    void* (*tool_open)(QMdiArea* client, Project* project);
    void (*tool_close)(void* instance);
    MsgResult (*tool_notify)(void* instance, std::uint32_t msg, WParam wparam, LParam lparam);
};

struct ToolEntry {
    std::int16_t active;  // 1 once tool_init succeeded
    void* instance;       // the open tool's record, null when not open
    const char* menu_text;
    int command;
    ToolFunctions functions;
};

constexpr int kToolCount = 2;

// The table: command 62 "&Datenschreiber", command 64 "Daten&generator".
ToolEntry* tool_entries();

// The entry of a command, or null.
ToolEntry* tool_entry(int command);

// Gives the entry of `command` its functions (the tool windows do this
// before tools_init runs). An entry that is active is left alone; false
// then or for an unknown command.
bool tool_set_functions(int command, const ToolFunctions& functions);

// Start: tool_init of every entry with functions, in order, marking each
// active; when one fails, tool_exit runs for every active entry and all are
// marked inactive.
void tools_init();
// Shutdown: tool_exit of every active entry (closing open instances first);
// all inactive afterwards.
void tools_exit();

// tool_open of every active entry in order; when one fails, every tool is
// closed again and the result is false.
bool tools_open(QMdiArea* client, Project* project);
// tool_close of every active entry with an instance; instances become null.
void tools_close();

// tool_notify of every active entry with an instance, in order; the first
// nonzero result ends the walk and is returned.
MsgResult tools_notify(std::uint32_t msg, WParam wparam, LParam lparam);

// tool_notify of one entry; 0 when it is inactive or not open.
MsgResult tool_notify_one(ToolEntry* entry, std::uint32_t msg, WParam wparam, LParam lparam);

// Appends the menu text of every entry with its command to a popup (behind
// its separator). Every "&Simulator" popup gets them.
void tool_append_menu(QMenu* popup);
