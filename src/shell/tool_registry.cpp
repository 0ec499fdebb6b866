#include "shell/tool_registry.h"

#include <QMenu>

#include "model/change_hub.h"
#include "model/project.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/orb_window.h"
#include "shell/window_kinds.h"

namespace {

ToolEntry entries[kToolCount] = {
    {0, nullptr, "&Datenschreiber", CMD_RECORDER},
    {0, nullptr, "Daten&generator", CMD_GENERATOR},
};

// Each open tool's place among the hub's tools.
Subscription subscriptions[kToolCount];

// The notifications a tool window hears, as its private messages.
bool tool_hears(std::uint32_t msg) {
    switch (msg) {
        case UM_VARIABLE_CHANGING:
        case UM_VARIABLE_CHANGED:
        case UM_VARIABLE_DELETING:
        case UM_SIM_CYCLE:
        case UM_SIM_STARTED:
        case UM_SIM_STOPPED:
            return true;
        default:
            return false;
    }
}

Subscription subscribe_tool(Project* project, Window instance) {
    if (!project || !project->hub) {
        return {};
    }
    return project->hub->subscribe(Audience::Tool, [instance](const Change& change) {
        const ChangeMessage m = change_message(change);
        if (tool_hears(m.msg)) {
            OrbWindow::deliver(instance, m.msg, m.wparam, m.lparam);
        }
    });
}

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
    return entry.command == CMD_RECORDER ? window_kinds().recorder : window_kinds().generator;
}

void tools_init() {
    for (auto& e : entries) {
        const ToolKind& kind = tool_kind(e);
        if (e.active || !kind) {
            continue;
        }
        if (kind.init && !kind.init()) {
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
        if (!e.active || e.instance || !kind) {
            continue;
        }
        OrbWindow* window = kind.open(client, project);
        if (!window) {
            tools_close();
            return false;
        }
        e.instance = window->handle();
        subscriptions[&e - entries] = subscribe_tool(project, e.instance);
    }
    return true;
}

void tools_close() {
    for (auto& e : entries) {
        if (e.instance) {
            const Window instance = e.instance;
            e.instance = nullptr;
            subscriptions[&e - entries].reset();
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
