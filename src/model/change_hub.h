#pragma once
// What changed in a project, announced to whoever listens. Every edit that
// marks the project modified announces one of the notifications below on
// the project's hub (Project::hub, through announce()); windows, tools and
// anything else that must follow the model subscribe to it.
//
// Who hears a notification, in this order:
//
//  1. the windows of the project's records, through the handles the
//     records keep (Variable::window, RuleSet::window), as the private
//     message named with each notification below; these windows do not
//     subscribe, the record leads to them;
//  2. the subscribers of Audience::Tool (the simulation tools), in the
//     order they subscribed;
//  3. the subscribers of Audience::Listener (every other window, the undo
//     history, tests), in the order they subscribed.
//
// A run's start and end go to the tools first (2, 1, 3): the tools lock
// their inputs before the editors look at the run flag.
//
// The notifications and their payloads (pointers into the model, valid
// during the delivery; an "identity" may no longer point to a record):
//
// Variables
//   VariableCreated{variable}   a variable was added to the project (the
//                               rule net's "Variable" tool, a copy).
//   VariableChanging{variable}  its links or its kind are about to change;
//                               record windows: the variable's own window,
//                               then every rule-set window in the order of
//                               the project's rule sets (UM_VARIABLE_CHANGING).
//   VariableChanged{variable}   they did change; record windows as for
//                               VariableChanging (UM_VARIABLE_CHANGED).
//   VariableRenamed{variable}   the variable dialog changed its name, unit,
//                               range or resolution (the dialog and the
//                               rule net redraw the record windows).
//   VariableDeleting{variable}  it is about to be deleted; the rule net has
//                               told the windows of its rule sets first
//                               (tools: UM_VARIABLE_DELETING).
//   VariableDeleted{identity}   it is gone.
//
// Attributes (record windows: those of the rule sets the variable is an
// input of, then of those it is an output of)
//   AttributeAdded{variable, member}      a new attribute (UM_MEMBER_ADDED).
//   AttributeChanged{variable, member}    its name or shape was edited in
//                                         the dialog (UM_MEMBER_EDITED).
//   AttributesReordered{variable}         sorted (UM_MEMBERS_REORDERED).
//   AttributeRemoving{variable, member}   about to be deleted
//                                         (UM_MEMBER_DELETING).
//   AttributeRemoved{variable}            it was deleted (UM_MEMBERS_CHANGED).
//
// Points of a membership function (no record window: the variable's own
// window made the change)
//   PointMoved{variable, member, point}     a point was placed (the end of
//                                           a drag, typed coordinates).
//   PointInserted{variable, member, point}  a new point.
//   PointDeleted{variable, member}          a point was removed.
//
// Rule sets
//   RuleSetCreated{rule_set}    added to the project.
//   RuleSetChanged{rule_set}    its view or its settings changed.
//   RuleSetRenamed{rule_set}    its name changed (its views are retitled).
//   RuleSetDeleted{identity}    it is gone.
//   RulesChanged{rule_set}      its rules were edited in one of its views
//                               (nodes, their places, lines, operators,
//                               weights, gammas, an applied rule text).
//
// The run (record windows of RunStarted and RunStopped: every variable
// window in the order of the project's variables, where the first one
// that answers nonzero ends this part, then every rule-set window)
//   RunStarted{sender}          a run began (UM_SIM_STARTED, wparam the
//                               sender); the run flag and locks are set.
//   RunCycle{}                  one step is done (tools: UM_SIM_CYCLE).
//   RunStopped{sender}          it ended (UM_SIM_STOPPED); flag and locks
//                               are cleared.
//
// The project
//   Modified{modified}          true: an edit marked the project modified
//                               (every edit does, also when the flag was
//                               set already; a dialog may do so while it
//                               is up, before its own notification). false: the flag
//                               was cleared (read, saved, a new project).
//
// Delivery is synchronous. A subscriber may unsubscribe itself or others
// while a notification travels (those not yet reached are skipped), may
// subscribe (reached from the next notification on) and may announce
// further changes (delivered at once, inside the current delivery).

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include "platform/window.h"

struct MBPoint;
struct Member;
struct Project;
struct RuleSet;
struct Variable;

namespace change {

struct VariableCreated {
    Variable* variable;
};
struct VariableChanging {
    Variable* variable;
};
struct VariableChanged {
    Variable* variable;
};
struct VariableRenamed {
    Variable* variable;
};
struct VariableDeleting {
    Variable* variable;
};
struct VariableDeleted {
    const Variable* identity;
};

struct AttributeAdded {
    Variable* variable;
    Member* member;
};
struct AttributeChanged {
    Variable* variable;
    Member* member;
};
struct AttributesReordered {
    Variable* variable;
};
struct AttributeRemoving {
    Variable* variable;
    Member* member;
};
struct AttributeRemoved {
    Variable* variable;
};

struct PointMoved {
    Variable* variable;
    Member* member;
    MBPoint* point;
};
struct PointInserted {
    Variable* variable;
    Member* member;
    MBPoint* point;
};
struct PointDeleted {
    Variable* variable;
    Member* member;
};

struct RuleSetCreated {
    RuleSet* rule_set;
};
struct RuleSetChanged {
    RuleSet* rule_set;
};
struct RuleSetRenamed {
    RuleSet* rule_set;
};
struct RuleSetDeleted {
    const RuleSet* identity;
};
struct RulesChanged {
    RuleSet* rule_set;
};

struct RunStarted {
    Window sender;
};
struct RunCycle {};
struct RunStopped {
    Window sender;
};

struct Modified {
    bool modified;
};

}  // namespace change

using Change =
    std::variant<change::VariableCreated, change::VariableChanging, change::VariableChanged,
                 change::VariableRenamed, change::VariableDeleting, change::VariableDeleted,
                 change::AttributeAdded, change::AttributeChanged, change::AttributesReordered,
                 change::AttributeRemoving, change::AttributeRemoved, change::PointMoved,
                 change::PointInserted, change::PointDeleted, change::RuleSetCreated,
                 change::RuleSetChanged, change::RuleSetRenamed, change::RuleSetDeleted,
                 change::RulesChanged, change::RunStarted, change::RunCycle, change::RunStopped,
                 change::Modified>;

// The private message of a notification, as the windows have always
// received it; msg 0 when it has none.
struct ChangeMessage {
    std::uint32_t msg;
    WParam wparam;
    LParam lparam;
};
ChangeMessage change_message(const Change& change);

enum class Audience { Tool, Listener };

namespace detail {
struct HubState;
}

// A subscription; ends when destroyed or reset (also after the hub is gone).
class Subscription {
  public:
    Subscription() = default;
    ~Subscription();
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void reset();
    // True while it is subscribed to a live hub.
    explicit operator bool() const;

  private:
    friend class ChangeHub;
    Subscription(std::weak_ptr<detail::HubState> state, std::uint64_t id)
        : state_(std::move(state)), id_(id) {}
    std::weak_ptr<detail::HubState> state_;
    std::uint64_t id_ = 0;
};

class ChangeHub {
  public:
    using Handler = std::function<void(const Change&)>;

    // The hub of `project`, whose records lead to their windows.
    explicit ChangeHub(Project* project);
    ~ChangeHub();
    ChangeHub(const ChangeHub&) = delete;
    ChangeHub& operator=(const ChangeHub&) = delete;

    [[nodiscard]] Subscription subscribe(Audience audience, Handler handler);

    // Delivers the notification in the order described above.
    void publish(const Change& change);

  private:
    void tell_record_windows(const Change& change);

    Project* project_;
    std::shared_ptr<detail::HubState> state_;
};

// Announces a change on the project's hub; nothing without a project or hub.
void announce(Project* project, const Change& change);
