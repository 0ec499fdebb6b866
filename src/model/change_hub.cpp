#include "model/change_hub.h"

#include <algorithm>
#include <vector>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/messages.h"

namespace detail {

struct HubEntry {
    std::uint64_t id;
    Audience audience;
    ChangeHub::Handler handler;
    bool live;
};

struct HubState {
    std::vector<std::shared_ptr<HubEntry>> entries;
    std::uint64_t next_id = 1;
    int depth = 0;        // deliveries in progress
    bool closed = false;  // the hub itself is gone

    void sweep() {
        if (depth == 0) {
            std::erase_if(entries, [](const auto& e) { return !e->live; });
        }
    }

    void unsubscribe(std::uint64_t id) {
        for (const auto& e : entries) {
            if (e->id == id) {
                e->live = false;
                // Its captures may hold what the subscriber is tearing down.
                e->handler = nullptr;
            }
        }
        sweep();
    }

    void deliver(Audience audience, const Change& change) {
        // Subscribers added during the walk are reached from the next
        // notification on; entries are only erased outside any delivery.
        const std::size_t count = entries.size();
        for (std::size_t i = 0; i < count && !closed; ++i) {
            const std::shared_ptr<HubEntry> entry = entries[i];
            if (entry->live && entry->audience == audience) {
                const ChangeHub::Handler handler = entry->handler;
                handler(change);
            }
        }
    }
};

}  // namespace detail

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

void send_to_rule_sets(const ObjList* rule_sets, const ChangeMessage& m) {
    for (RuleSet* rs : objlist_items<RuleSet>(rule_sets)) {
        if (rs->window) {
            send_message(rs->window, m.msg, m.wparam, m.lparam);
        }
    }
}

void send_to_variables(const ObjList* variables, const ChangeMessage& m) {
    for (Variable* v : objlist_items<Variable>(variables)) {
        if (v->window && send_message(v->window, m.msg, m.wparam, m.lparam)) {
            return;
        }
    }
}

// The variable a variable or attribute notification is about, or null.
Variable* subject_variable(const Change& change) {
    return std::visit(
        [](const auto& c) -> Variable* {
            if constexpr (requires { c.variable; }) {
                return c.variable;
            } else {
                return nullptr;
            }
        },
        change);
}

bool is_run_edge(const Change& change) {
    return std::holds_alternative<change::RunStarted>(change) ||
           std::holds_alternative<change::RunStopped>(change);
}

}  // namespace

ChangeMessage change_message(const Change& change) {
    using namespace change;
    return std::visit(
        Overloaded{
            [](const VariableChanging& c) {
                return ChangeMessage{UM_VARIABLE_CHANGING, 0, to_lparam(c.variable)};
            },
            [](const VariableChanged& c) {
                return ChangeMessage{UM_VARIABLE_CHANGED, 0, to_lparam(c.variable)};
            },
            [](const VariableDeleting& c) {
                return ChangeMessage{UM_VARIABLE_DELETING, 0, to_lparam(c.variable)};
            },
            [](const AttributeAdded& c) {
                return ChangeMessage{UM_MEMBER_ADDED, 0, to_lparam(c.member)};
            },
            [](const AttributeChanged& c) {
                return ChangeMessage{UM_MEMBER_EDITED, 0, to_lparam(c.member)};
            },
            [](const AttributesReordered& c) {
                return ChangeMessage{UM_MEMBERS_REORDERED, 0, to_lparam(c.variable)};
            },
            [](const AttributeRemoving& c) {
                return ChangeMessage{UM_MEMBER_DELETING, 0, to_lparam(c.member)};
            },
            [](const AttributeRemoved& c) {
                return ChangeMessage{UM_MEMBERS_CHANGED, 0, to_lparam(c.variable)};
            },
            [](const RunStarted& c) {
                return ChangeMessage{UM_SIM_STARTED, reinterpret_cast<WParam>(c.sender), 0};
            },
            [](const RunCycle&) {
                return ChangeMessage{UM_SIM_CYCLE, 0, 0};
            },
            [](const RunStopped& c) {
                return ChangeMessage{UM_SIM_STOPPED, reinterpret_cast<WParam>(c.sender), 0};
            },
            [](const auto&) {
                return ChangeMessage{0, 0, 0};
            },
        },
        change);
}

Subscription::~Subscription() {
    reset();
}

Subscription::Subscription(Subscription&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
    other.state_.reset();
    other.id_ = 0;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.state_.reset();
        other.id_ = 0;
    }
    return *this;
}

void Subscription::reset() {
    if (const auto state = state_.lock()) {
        state->unsubscribe(id_);
    }
    state_.reset();
    id_ = 0;
}

Subscription::operator bool() const {
    const auto state = state_.lock();
    if (!state) {
        return false;
    }
    return std::any_of(state->entries.begin(), state->entries.end(),
                       [this](const auto& e) { return e->id == id_ && e->live; });
}

ChangeHub::ChangeHub(Project* project)
    : project_(project), state_(std::make_shared<detail::HubState>()) {}

ChangeHub::~ChangeHub() {
    state_->closed = true;
}

Subscription ChangeHub::subscribe(Audience audience, Handler handler) {
    if (!handler) {
        return {};
    }
    const std::uint64_t id = state_->next_id++;
    state_->entries.push_back(std::make_shared<detail::HubEntry>(
        detail::HubEntry{id, audience, std::move(handler), true}));
    return Subscription(state_, id);
}

void ChangeHub::publish(const Change& change) {
    // A subscriber may free the project, and with it this hub.
    const std::shared_ptr<detail::HubState> state = state_;
    ++state->depth;
    if (is_run_edge(change)) {
        state->deliver(Audience::Tool, change);
        if (!state->closed) {
            tell_record_windows(change);
        }
    } else {
        tell_record_windows(change);
        state->deliver(Audience::Tool, change);
    }
    state->deliver(Audience::Listener, change);
    --state->depth;
    state->sweep();
}

void ChangeHub::tell_record_windows(const Change& change) {
    const ChangeMessage m = change_message(change);
    if (m.msg == 0 || !project_) {
        return;
    }
    switch (m.msg) {
        case UM_VARIABLE_CHANGING:
        case UM_VARIABLE_CHANGED: {
            const Variable* v = subject_variable(change);
            if (v && v->window) {
                send_message(v->window, m.msg, m.wparam, m.lparam);
            }
            send_to_rule_sets(project_->rule_sets, m);
            return;
        }
        case UM_MEMBER_ADDED:
        case UM_MEMBER_EDITED:
        case UM_MEMBERS_REORDERED:
        case UM_MEMBER_DELETING:
        case UM_MEMBERS_CHANGED:
            if (const Variable* v = subject_variable(change)) {
                send_to_rule_sets(v->input_of, m);
                send_to_rule_sets(v->output_of, m);
            }
            return;
        case UM_SIM_STARTED:
        case UM_SIM_STOPPED:
            send_to_variables(project_->variables, m);
            send_to_rule_sets(project_->rule_sets, m);
            return;
        default:
            // The tools hear the rest through their subscriptions.
            return;
    }
}

void announce(Project* project, const Change& change) {
    if (project && project->hub) {
        project->hub->publish(change);
    }
}
