#include "shell/tool_registry.h"

#include <map>

#include "model/change_hub.h"
#include "model/project.h"
#include "platform/messages.h"
#include "shell/orb_window.h"
#include "shell/window_kinds.h"

namespace {

struct ToolState {
    ToolEntry entry;
    // The open window's place among the hub's tools.
    Subscription changes;
};

// By command; an entry outlives a registry that is replaced (a test's), so
// what it opened is still closed.
std::map<int, ToolState>& states() {
    static std::map<int, ToolState> all;
    return all;
}

const ToolKind* kind_of(int command) {
    const CommandKind* kind = window_kinds().command(command);
    return kind && kind->tool ? &kind->tool : nullptr;
}

ToolState& state_of(int command) {
    auto [it, added] = states().try_emplace(command);
    if (added) {
        it->second.entry = {0, nullptr, command};
    }
    return it->second;
}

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

ToolEntry* tool_entry(int command) {
    if (kind_of(command)) {
        return &state_of(command).entry;
    }
    const auto it = states().find(command);
    return it == states().end() ? nullptr : &it->second.entry;
}

void tools_init() {
    for (int command : window_kinds().tool_commands()) {
        ToolEntry& e = state_of(command).entry;
        const ToolKind& kind = *kind_of(command);
        if (e.active) {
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
    for (auto& [command, state] : states()) {
        if (state.entry.active) {
            if (const ToolKind* kind = kind_of(command); kind && kind->exit) {
                kind->exit();
            }
            state.entry.active = 0;
        }
    }
}

bool tools_open(QMdiArea* client, Project* project) {
    for (int command : window_kinds().tool_commands()) {
        ToolState& state = state_of(command);
        if (!state.entry.active || state.entry.instance) {
            continue;
        }
        OrbWindow* window = kind_of(command)->open(client, project);
        if (!window) {
            tools_close();
            return false;
        }
        state.entry.instance = window->handle();
        state.changes = subscribe_tool(project, state.entry.instance);
    }
    return true;
}

void tools_close() {
    for (auto& [command, state] : states()) {
        if (state.entry.instance) {
            const Window instance = state.entry.instance;
            state.entry.instance = nullptr;
            state.changes.reset();
            OrbWindow::destroy(OrbWindow::from_handle(instance));
        }
    }
}

void tools_rebind(const RecordRebind& rebind) {
    for (auto& [command, state] : states()) {
        const Window instance = state.entry.instance;
        if (instance &&
            OrbWindow::deliver(instance, UM_RECORDS_REPLACED, 0, to_lparam(&rebind)) != 1) {
            state.entry.instance = nullptr;
            state.changes.reset();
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
    for (auto& [command, state] : states()) {
        if (MsgResult r = tool_notify_one(&state.entry, msg, wparam, lparam)) {
            return r;
        }
    }
    return 0;
}
