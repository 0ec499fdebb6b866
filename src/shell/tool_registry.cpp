/*
 * Holds the run-time state of the simulation tools in one table, which the start, open, notify and
 * shutdown functions walk in order. An entry becomes active in tools_init and gets its window in
 * tools_open; tools_close takes the window away, tools_exit the active mark too. The callbacks are
 * looked up in the window-kind registry at each use, so that must be filled before tools_init.
 */
#include "shell/tool_registry.h"

#include <QMenu>

#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/orb_window.h"
#include "shell/window_kinds.h"

namespace {

ToolEntry entries[kToolCount] = {
    {0, nullptr, "&Datenschreiber", CMD_RECORDER},
    {0, nullptr, "Daten&generator", CMD_GENERATOR},
};

}  // namespace

ToolEntry* tool_entries() {
    return entries;
}

ToolEntry* tool_entry(int command) {
    for (auto& e : entries) {
        if (e.command == command) {
            return &e;
        }
    }
    return nullptr;
}

const ToolKind& tool_kind(const ToolEntry& entry) {
    // Every command but CMD_RECORDER selects the generator, so pass only entries of the table.
    return entry.command == CMD_RECORDER ? window_kinds().recorder : window_kinds().generator;
}

void tools_init() {
    for (auto& e : entries) {
        const ToolKind& kind = tool_kind(e);
        if (e.active || !kind) {
            continue;
        }
        if (kind.init && !kind.init()) {
            // The failing entry is not marked yet, so exit runs only for those whose init
            // succeeded.
            tools_exit();
            return;
        }
        e.active = 1;
    }
}

void tools_exit() {
    tools_close();
    for (auto& e : entries) {
        if (e.active) {
            if (const ToolKind& kind = tool_kind(e); kind.exit) {
                kind.exit();
            }
            e.active = 0;
        }
    }
}

bool tools_open(QMdiArea* client, Project* project) {
    for (auto& e : entries) {
        const ToolKind& kind = tool_kind(e);
        // An entry with a window is skipped, so a repeated call opens only what is missing.
        if (!e.active || e.instance || !kind) {
            continue;
        }
        OrbWindow* window = kind.open(client, project);
        if (!window) {
            tools_close();
            return false;
        }
        e.instance = window->handle();
    }
    return true;
}

void tools_close() {
    for (auto& e : entries) {
        if (e.instance) {
            const Window instance = e.instance;
            // Cleared before the destruction, so a message sent meanwhile finds no window here and
            // returns 0.
            e.instance = nullptr;
            OrbWindow::destroy(OrbWindow::from_handle(instance));
        }
    }
}

MsgResult tool_notify_one(ToolEntry* e, std::uint32_t msg, WParam wparam, LParam lparam) {
    if (!e || !e->active || !e->instance) {
        return 0;
    }
    return OrbWindow::deliver(e->instance, msg, wparam, lparam);
}

MsgResult tools_notify(std::uint32_t msg, WParam wparam, LParam lparam) {
    for (auto& e : entries) {
        if (MsgResult r = tool_notify_one(&e, msg, wparam, lparam)) {
            return r;
        }
    }
    return 0;
}

void tool_append_menu(QMenu* popup, CommandActions& actions) {
    if (!popup) {
        return;
    }
    for (const auto& e : entries) {
        popup->addAction(actions.action(e.command, e.menu_text));
    }
}
