#include "rulenet/net_rules.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "model/change_hub.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/mdi.h"

namespace {

void tell_frame(std::uint32_t msg, Variable* variable) {
    send_message(frame_window(), msg, 0, to_lparam(variable));
}

// The format must take exactly one string. A long name is cut to fit the 200 bytes, terminator
// included.
bool ask(Window owner, const char* format, const char* name) {
    char text[200];
    std::snprintf(text, sizeof text, format, name);
    return message_box(owner, text, kAppTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Compares instead of subtracting, because a difference can exceed the 16-bit result: 20000 -
// (-20000) is 40000.
std::int16_t compare_height(void* a, void* b) {
    const int ya = static_cast<Variable*>(a)->net_y;
    const int yb = static_cast<Variable*>(b)->net_y;
    return static_cast<std::int16_t>(ya > yb ? 1 : (ya < yb ? -1 : 0));
}

bool connected(const Variable* v, const RuleSet* r) {
    for (const RuleSet* x : objlist_items<RuleSet>(v->input_of)) {
        if (x == r) {
            return true;
        }
    }
    for (const RuleSet* x : objlist_items<RuleSet>(v->output_of)) {
        if (x == r) {
            return true;
        }
    }
    return false;
}

// The attribute node windows of V that R's editor may still show.
void close_node_windows(RuleSet* r, const Variable* v) {
    // Operator nodes have no attribute to compare and are skipped. The handle is cleared after the
    // window is destroyed, so that later code does not address a dead window.
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n->kind != NODE_OPERATOR && n->member && n->member->variable == v && n->window) {
            mdi_destroy(n->window);
            n->window = nullptr;
        }
    }
}

NetLinkResult disconnect_link(Variable* v, RuleSet* r, Window owner) {
    // Asked before UM_VARIABLE_CHANGING, since that message must be followed by
    // UM_VARIABLE_CHANGED; a No after it would leave the pair open.
    if (variable_connected_in(v, r) &&
        !ask(owner,
             "Ein oder mehrere Attribute der Variablen %s sind noch verbunden. Trotzdem die "
             "Verbindung löschen?",
             v->name)) {
        return NetLinkResult::None;
    }
    tell_frame(UM_VARIABLE_CHANGING, v);
    const std::int16_t status = disconnect(v, r);
    // Recomputed and announced even when disconnect fails, so the frame still gets its closing
    // message; the status is looked at only afterwards.
    v->kind = variable_link_kind(v);
    tell_frame(UM_VARIABLE_CHANGED, v);
    if (status != MODEL_OK) {
        return NetLinkResult::None;
    }
    close_node_windows(r, v);
    return NetLinkResult::Disconnected;
}

}  // namespace

void net_update_kind(Variable* variable) {
    tell_frame(UM_VARIABLE_CHANGING, variable);
    variable->kind = variable_link_kind(variable);
    tell_frame(UM_VARIABLE_CHANGED, variable);
}

void net_order_inputs(RuleSet* rule_set) {
    if (rule_set) {
        objlist_sort(rule_set->inputs, compare_height);
        project_touch();
    }
}

NetLinkResult net_apply_link(const NetLink& link, Window owner) {
    Variable* v = link.variable;
    RuleSet* r = link.rule_set;
    if (!v || !r) {
        return NetLinkResult::None;
    }
    // The two lock masks are joined, so a lock on either end is enough to refuse the link. This
    // covers disconnecting as well as connecting.
    if ((effective_locks(v) | effective_locks(r)) & VAR_LOCK_CONNECT) {
        error_box(owner, kErrLinkInUse);
        return NetLinkResult::None;
    }
    if (connected(v, r)) {
        return disconnect_link(v, r, owner);
    }
    tell_frame(UM_VARIABLE_CHANGING, v);
    // The two calls take their arguments in the direction of the data: variable to rule set for an
    // input, rule set to variable for an output.
    const std::int16_t status = link.as_input ? connect_input(v, r) : connect_output(r, v);
    v->kind = variable_link_kind(v);
    tell_frame(UM_VARIABLE_CHANGED, v);
    if (status != MODEL_OK) {
        return NetLinkResult::None;
    }
    if (link.as_input) {
        // The new input takes its place by height among the others, which also decides where its
        // line meets the rule set's left edge.
        net_order_inputs(r);
    }
    return NetLinkResult::Connected;
}

Variable* net_copy_variable(Project* project, const Variable* source) {
    if (!project || !source) {
        return nullptr;
    }
    Variable* copy = variable_copy(source);
    if (!copy) {
        return nullptr;
    }
    copy->net_x = source->net_x;
    copy->net_y = source->net_y;
    if (!objlist_append(project->variables, copy)) {
        variable_free(copy);
        return nullptr;
    }
    project_touch();
    announce(project, change::VariableCreated{copy});
    return copy;
}

void net_discard_copy(Project* project, Variable* copy) {
    if (project && copy && objlist_remove(project->variables, copy)) {
        variable_free(copy);
        project_touch();
        announce(project, change::VariableDeleted{copy});
    }
}

bool net_delete_variable(Project* project, Variable* variable, Window owner) {
    if (effective_locks(variable) & VAR_LOCK_DELETE) {
        error_box(owner, kErrInUseDelete, "Variable");
        return false;
    }
    if (variable_is_connected(variable) &&
        !ask(owner, "Die Variable %s ist noch verbunden. Trotzdem löschen?", variable->name)) {
        return false;
    }
    std::vector<RuleSet*> rule_sets;
    for (RuleSet* r : objlist_items<RuleSet>(variable->output_of)) {
        rule_sets.push_back(r);
    }
    for (RuleSet* r : objlist_items<RuleSet>(variable->input_of)) {
        rule_sets.push_back(r);
    }
    const LParam identity = to_lparam(variable);
    for (RuleSet* r : rule_sets) {
        if (r->window) {
            send_message(r->window, UM_VARIABLE_DELETING, 0, identity);
        }
    }
    tell_frame(UM_VARIABLE_DELETING, variable);
    if (variable->window) {
        mdi_destroy(variable->window);
        variable->window = nullptr;
    }
    const bool deleted = variable_delete(project, variable) == MODEL_OK;
    if (!deleted) {
        info_box("Wer löscht denn da nicht richtig?");
    }
    // Identity only: the variable may be gone.
    for (RuleSet* r : rule_sets) {
        if (r->window) {
            send_message(r->window, UM_VARIABLE_DELETED, 0, identity);
        }
    }
    if (deleted) {
        announce(project, change::VariableDeleted{variable});
    }
    return deleted;
}

bool net_delete_ruleset(Project* project, RuleSet* rule_set, Window owner) {
    if (effective_locks(rule_set) & RS_LOCK_REMOVE) {
        error_box(owner, kErrInUseDelete, "Regelmenge");
        return false;
    }
    if (ruleset_has_rules(rule_set) &&
        !ask(owner, "Die Regelmenge %s ist nicht leer. Trotzdem löschen?", rule_set->name)) {
        return false;
    }
    if (rule_set->window) {
        mdi_destroy(rule_set->window);
        rule_set->window = nullptr;
    }
    const bool deleted = ruleset_delete(project, rule_set) == MODEL_OK;
    if (!deleted) {
        info_box("Ging nich...");
    } else {
        announce(project, change::RuleSetDeleted{rule_set});
    }
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        net_update_kind(v);
    }
    return deleted;
}
