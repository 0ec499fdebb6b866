#pragma once
// The rule net's editing rules, without a widget: connecting and
// disconnecting a variable and a rule set by a drawn line, the order of a
// rule set's inputs, copying a variable and dropping the copy again,
// deleting a variable or a rule set. They change the model through its
// operations, ask and report through the platform's boxes (owned by
// `owner`, the rule net), tell the other windows through the frame, and
// close the editors of what they delete. Each returns whether the model
// changed; the caller marks the project modified and repaints.

#include "platform/window.h"
#include "rulenet/net_geometry.h"

struct Project;
struct RuleSet;
struct Variable;

// Recomputes the variable's `kind` from its links (variable_link_kind),
// announced to the frame with UM_VARIABLE_CHANGING and UM_VARIABLE_CHANGED.
void net_update_kind(Variable* variable);

// Orders the rule set's inputs top to bottom by their symbols' `net_y`;
// equal heights keep their order.
void net_order_inputs(RuleSet* rule_set);

enum class NetLinkResult { None, Connected, Disconnected };

// Carries out what a connection line asks for (net_link_for_line). A locked
// variable or rule set (bit VAR_LOCK_CONNECT, a running simulation) shows
// error 48. A pair already connected either way is disconnected, after the
// question when attributes of the variable are used in the rule set's
// rules (No keeps it); otherwise the variable becomes an input (the inputs
// ordered again by height) or an output. The model refusing a connection
// shows nothing. The variable's `kind` follows, between
// UM_VARIABLE_CHANGING and UM_VARIABLE_CHANGED to the frame.
NetLinkResult net_apply_link(const NetLink& link, Window owner);

// A copy of `source` (variable_copy) at the source's place, appended to the
// project's variables; null when the copy or the append fails (nothing is
// left behind). Its name is still the source's until the copy dialog.
Variable* net_copy_variable(Project* project, const Variable* source);
// Takes a copy made by net_copy_variable out of the project again and frees
// it with its attributes.
void net_discard_copy(Project* project, Variable* copy);

// Deletes a variable: refused with error 42 while locked, asked about when
// its attributes are still used in rules; its rule-set windows hear
// UM_VARIABLE_DELETING (and the frame, for the tools) before and
// UM_VARIABLE_DELETED after, its own window is closed. True when it is
// gone.
bool net_delete_variable(Project* project, Variable* variable, Window owner);
// Deletes a rule set: refused with error 42 while locked, asked about when
// it has rules; its window is closed, and every variable's `kind` is
// recomputed afterwards. True when it is gone.
bool net_delete_ruleset(Project* project, RuleSet* rule_set, Window owner);
