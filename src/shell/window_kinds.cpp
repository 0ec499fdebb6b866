#include "shell/window_kinds.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "model/ruleset.h"
#include "model/variable.h"
#include "shell/frame.h"
#include "shell/orb_window.h"

namespace {

WindowKinds*& current_slot() {
    static WindowKinds empty;
    static WindowKinds* current = &empty;
    return current;
}

void bring_to_front(Window window) {
    OrbWindow* w = OrbWindow::from_handle(window);
    if (!w) {
        return;
    }
    QWidget* top = w->mdi_frame() ? static_cast<QWidget*>(w->mdi_frame()) : w;
    top->showNormal();
    if (QMdiSubWindow* sub = w->mdi_frame(); sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    top->raise();
}

// Opens a window through `factory` unless `slot` already names a live one.
template <typename Factory, typename Record>
bool open_window(Window& slot, const Factory& factory, Record* record) {
    if (!record) {
        return false;
    }
    if (slot && OrbWindow::from_handle(slot)) {
        bring_to_front(slot);
        return true;
    }
    Frame* frame = main_frame();
    if (!factory || !frame) {
        return false;
    }
    OrbWindow* window = factory(frame->mdi_client(), frame->project(), record);
    slot = window ? window->handle() : nullptr;
    if (window) {
        bring_to_front(slot);
    }
    return window != nullptr;
}

}  // namespace

std::vector<int> WindowKinds::tool_commands() const {
    std::vector<int> tools;
    for (const auto& [number, kind] : commands) {
        if (kind.tool) {
            tools.push_back(number);
        }
    }
    return tools;
}

const CommandKind* WindowKinds::command(int number) const {
    const auto it = commands.find(number);
    return it == commands.end() ? nullptr : &it->second;
}

WindowKinds& window_kinds() {
    return *current_slot();
}

ScopedWindowKinds::ScopedWindowKinds(WindowKinds kinds)
    : kinds_(std::move(kinds)), previous_(current_slot()) {
    current_slot() = &kinds_;
}

ScopedWindowKinds::~ScopedWindowKinds() {
    current_slot() = previous_;
}

bool open_variable_window(Variable* variable) {
    if (!variable) {
        return false;
    }
    return open_window(variable->window, window_kinds().variable_window, variable);
}

bool open_ruleset_window(RuleSet* rule_set) {
    if (!rule_set) {
        return false;
    }
    // A view that cannot show all the rules (a file saved with a mode its
    // rules do not fit, or no valid mode at all) would show and edit only
    // part of them; the network plan shows every graph.
    if (!rule_set->window && !ruleset_can_show(rule_set, rule_set->edit_mode)) {
        rule_set->edit_mode = EDIT_NETWORK;
    }
    const int mode = rule_set->edit_mode;
    return open_window(rule_set->window, window_kinds().rule_set_views[mode - 1], rule_set);
}

QString ruleset_window_title(const RuleSet* rule_set) {
    return QStringLiteral("Regelmenge: %1")
        .arg(rule_set ? QString::fromUtf8(rule_set->name) : QString());
}
