#include "shell/tool_registry.h"

#include <QAction>
#include <QMenu>

namespace {

ToolEntry entries[kToolCount] = {
    {0, nullptr, "&Datenschreiber", 62, {}},
    {0, nullptr, "Daten&generator", 64, {}},
};

bool has_functions(const ToolEntry& e) {
    return e.functions.tool_init != nullptr;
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

bool tool_set_functions(int command, const ToolFunctions& functions) {
    ToolEntry* e = tool_entry(command);
    if (!e || e->active) {
        return false;
    }
    e->functions = functions;
    return true;
}

void tools_init() {
    for (auto& e : entries) {
        if (e.active || !has_functions(e)) {
            continue;
        }
        if (!e.functions.tool_init()) {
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
            e.functions.tool_exit();
            e.active = 0;
        }
    }
}

bool tools_open(QMdiArea* client, Project* project) {
    for (auto& e : entries) {
        if (!e.active || e.instance) {
            continue;
        }
        e.instance = e.functions.tool_open(client, project);
        if (!e.instance) {
            tools_close();
            return false;
        }
    }
    return true;
}

void tools_close() {
    for (auto& e : entries) {
        if (e.active && e.instance) {
            void* instance = e.instance;
            e.instance = nullptr;
            e.functions.tool_close(instance);
        }
    }
}

MsgResult tool_notify_one(ToolEntry* e, std::uint32_t msg, WParam wparam, LParam lparam) {
    if (!e || !e->active || !e->instance) {
        return 0;
    }
    return e->functions.tool_notify(e->instance, msg, wparam, lparam);
}

MsgResult tools_notify(std::uint32_t msg, WParam wparam, LParam lparam) {
    for (auto& e : entries) {
        if (MsgResult r = tool_notify_one(&e, msg, wparam, lparam)) {
            return r;
        }
    }
    return 0;
}

void tool_append_menu(QMenu* popup) {
    if (!popup) {
        return;
    }
    for (const auto& e : entries) {
        QAction* a = popup->addAction(QString::fromUtf8(e.menu_text));
        a->setData(e.command);
    }
}
