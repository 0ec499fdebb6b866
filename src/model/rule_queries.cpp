// The questions about a rule set's rules: can a view show them, which rule
// concludes an output, what is still connected, which record has a handle.

#include <unordered_set>
#include <vector>

#include "model/graph.h"
#include "model/ruleset.h"

using namespace model_graph;

namespace {

// A weighting fits both views only when it sits on exactly one operator that is not itself a
// weighting; a chain of weightings is refused.
bool weighting_ok(const FuzzyOp* n) {
    if (objlist_count(n->inputs) != 1) {
        return false;
    }
    const auto* in = static_cast<const FuzzyOp*>(objlist_first(n->inputs));
    return is_operator(in) && in->op_type != OP_WEIGHT;
}

// An output attribute of R that an attribute node concludes directly.
bool has_direct_rule(const RuleSet* r) {
    // A file may name one attribute in many nodes: each one's sources are
    // looked at once.
    std::unordered_set<const Member*> seen;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        // The member is tested for null before it enters the set; insert reports false for one
        // already seen, which skips its sources the second time.
        if (!is_output_attribute(n) || !n->member || !seen.insert(n->member).second) {
            continue;
        }
        for (const FuzzyOp* s : objlist_items<FuzzyOp>(n->member->sources)) {
            if (s->kind == NODE_ATTRIBUTE) {
                return true;
            }
        }
    }
    return false;
}

// Occurrences of the most frequent variable and how many variables occur
// exactly twice.
void count_variables(const std::vector<const Variable*>& vars, int* most, int* twice) {
    *most = 0;
    *twice = 0;
    // Compares each entry with all the others. For A, B, A, C it gives most 2 and twice 1; for A,
    // A, B, B it gives most 2 and twice 2. Nodes without a member enter as null and so count as
    // one and the same variable.
    for (std::size_t i = 0; i < vars.size(); ++i) {
        bool first = true;
        int count = 0;
        for (std::size_t j = 0; j < vars.size(); ++j) {
            if (vars[j] == vars[i]) {
                // Stays true only if no equal entry stands before i, so each variable is tallied
                // once, at its first occurrence.
                first = first && j >= i;
                ++count;
            }
        }
        if (first) {
            *most = count > *most ? count : *most;
            *twice += count == 2 ? 1 : 0;
        }
    }
}

// Every weighting of R weighs one rule.
bool weightings_ok(const RuleSet* r) {
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n && is_operator(n) && n->op_type == OP_WEIGHT && !weighting_ok(n)) {
            return false;
        }
    }
    return true;
}

// The variables of a rule's conditions, or false when one is an operator.
bool condition_variables(const FuzzyOp* n, std::vector<const Variable*>* vars) {
    for (const FuzzyOp* in : objlist_items<FuzzyOp>(n->inputs)) {
        if (is_operator(in)) {
            return false;
        }
        vars->push_back(variable_of(in));
    }
    return true;
}

// Why a view cannot show R's rules, or null when it can. The texts are the
// user's: the rule set dialog shows them at the refused views.
constexpr const char* kDirectRule = "Eine Regel hat nur eine Bedingung";
constexpr const char* kBadWeighting = "Eine Gewichtung gilt nicht genau einer Regel";
constexpr const char* kNoCondition = "Eine Regel hat keine Bedingung";
constexpr const char* kNested = "Eine Regel hat verschachtelte Operatoren";
constexpr const char* kManyConclusions = "Eine Regel hat mehr als eine Folgerung";
constexpr const char* kMatrixVariables =
    "Eine Regel nennt eine Variable zu oft für Zeilen und Spalten";
constexpr const char* kTableVariables = "Eine Regel nennt eine Variable mehrmals";

const char* matrix_refusal(const RuleSet* r) {
    const char* refusal = weightings_ok(r) ? nullptr : kBadWeighting;
    for_each_rule(r, [&](const FuzzyOp* n) {
        if (refusal) {
            return;
        }
        std::vector<const Variable*> vars;
        if (objlist_count(n->inputs) < 1) {
            refusal = kNoCondition;
        } else if (objlist_count(n->outputs) != 1) {
            refusal = kManyConclusions;
        } else if (!condition_variables(n, &vars)) {
            refusal = kNested;
        } else {
            int most = 0;
            int twice = 0;
            count_variables(vars, &most, &twice);
            refusal = most <= 2 && twice <= 1 ? nullptr : kMatrixVariables;
        }
    });
    return refusal ? refusal : has_direct_rule(r) ? kDirectRule : nullptr;
}

const char* table_refusal(const RuleSet* r) {
    const char* refusal = weightings_ok(r) ? nullptr : kBadWeighting;
    for_each_rule(r, [&](const FuzzyOp* n) {
        if (refusal) {
            return;
        }
        std::vector<const Variable*> vars;
        if (objlist_count(n->inputs) < 1) {
            refusal = kNoCondition;
            return;
        }
        if (!condition_variables(n, &vars)) {
            refusal = kNested;
            return;
        }
        // The conclusions, directly or through a weighting.
        for (const FuzzyOp* t : objlist_items<FuzzyOp>(n->outputs)) {
            if (t->kind == NODE_ATTRIBUTE) {
                vars.push_back(variable_of(t));
            } else if (t->op_type == OP_WEIGHT) {
                for (const FuzzyOp* u : objlist_items<FuzzyOp>(t->outputs)) {
                    if (u->kind == NODE_ATTRIBUTE) {
                        vars.push_back(variable_of(u));
                    }
                }
            }
        }
        int most = 0;
        int twice = 0;
        count_variables(vars, &most, &twice);
        refusal = most <= 1 ? nullptr : kTableVariables;
    });
    return refusal ? refusal : has_direct_rule(r) ? kDirectRule : nullptr;
}

// Starts from the output's sources instead of walking all nodes, and returns the first match. The
// result is always the operator that holds the premises; a weighting between it and the output is
// handed back separately through *weighting.
FuzzyOp* find_rule(const ObjList* inputs, const FuzzyOp* output, FuzzyOp** weighting) {
    *weighting = nullptr;
    if (!output || output->kind != NODE_ATTRIBUTE || !output->member) {
        return nullptr;
    }
    for (FuzzyOp* s : objlist_items<FuzzyOp>(output->member->sources)) {
        // Other rule sets may conclude the same attribute; their rules are not answers for this
        // output.
        if (!is_operator(s) || s->rule_set != output->rule_set) {
            continue;
        }
        if (s->op_type == OP_WEIGHT) {
            auto* under = static_cast<FuzzyOp*>(objlist_first(s->inputs));
            // A weighting may have no input yet, hence the test of under. The premises are
            // compared with the operator beneath it, never with the weighting's own input list.
            if (under && objlist_same(under->inputs, inputs)) {
                *weighting = s;
                return under;
            }
        } else if (objlist_same(s->inputs, inputs)) {
            return s;
        }
    }
    return nullptr;
}

// M's attribute node in R has an edge, or something in R still refers to it.
bool member_connected_in(const Member* m, const RuleSet* r) {
    const FuzzyOp* a = ruleset_member_node(r, m);
    if (a) {
        if (!objlist_is_empty(a->inputs) || !objlist_is_empty(a->outputs)) {
            return true;
        }
        // The node's own edge lists are empty here, so this catches an edge recorded only at the
        // other node's end.
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if (has(n->inputs, a)) {
                return true;
            }
        }
    }
    // Runs even when the rule set has no node for the member, since a source alone ties the two
    // together.
    for (const FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
        if (s->rule_set == r) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::int16_t ruleset_can_show(const RuleSet* rule_set, std::int16_t mode) {
    return rule_set && !ruleset_show_refusal(rule_set, mode) ? 1 : 0;
}

const char* ruleset_show_refusal(const RuleSet* rule_set, std::int16_t mode) {
    if (!rule_set) {
        return "Keine Regelmenge";
    }
    switch (mode) {
        case EDIT_NETWORK:
        case EDIT_TEXT:
            return nullptr;
        case EDIT_MATRIX:
            return matrix_refusal(rule_set);
        case EDIT_TABLE:
            return table_refusal(rule_set);
        default:
            return "Keine Eingabeart";
    }
}

void ruleset_fix_edit_mode(RuleSet* rule_set) {
    // Zero means no view has been chosen. A mode already set is kept without checking that it can
    // still show the rules.
    if (rule_set && rule_set->edit_mode == 0) {
        rule_set->edit_mode = ruleset_can_show(rule_set, EDIT_MATRIX) ? EDIT_MATRIX : EDIT_NETWORK;
    }
}

FuzzyOp* ruleset_find_rule(const ObjList* inputs, const FuzzyOp* output) {
    FuzzyOp* weighting = nullptr;
    return find_rule(inputs, output, &weighting);
}

// Null means either that no such rule exists or that it has no weighting; ruleset_find_rule tells
// the two apart.
FuzzyOp* ruleset_find_rule_weighting(const ObjList* inputs, const FuzzyOp* output) {
    FuzzyOp* weighting = nullptr;
    find_rule(inputs, output, &weighting);
    return weighting;
}

FuzzyOp* rule_weighting(const FuzzyOp* rule) {
    auto* first = static_cast<FuzzyOp*>(objlist_first(rule ? rule->outputs : nullptr));
    return first && first->kind == NODE_OPERATOR && first->op_type == OP_WEIGHT ? first : nullptr;
}

const ObjList* rule_conclusions(const FuzzyOp* rule) {
    const FuzzyOp* weighting = rule_weighting(rule);
    return weighting ? weighting->outputs : rule ? rule->outputs : nullptr;
}

bool member_is_connected(const Member* member) {
    if (!member) {
        return false;
    }
    const Variable* v = member->variable;
    // A member without a variable counts as connected, as its links cannot be followed from here.
    if (!v || !objlist_is_empty(member->sources)) {
        return true;
    }
    // With the sources empty, no rule concludes the member, so only the rule sets that read its
    // variable are left to search.
    for (const RuleSet* r : objlist_items<RuleSet>(v->input_of)) {
        if (member_connected_in(member, r)) {
            return true;
        }
    }
    return false;
}

std::int16_t variable_link_kind(const Variable* variable) {
    if (!variable) {
        return VAR_UNCONNECTED;
    }
    // Judged by the rule sets linked to the variable, not by its rules: it can be an input here
    // while variable_is_connected still says false.
    const bool reads = !objlist_is_empty(variable->input_of);
    const bool writes = !objlist_is_empty(variable->output_of);
    if (writes) {
        return reads ? VAR_INTERMEDIATE : VAR_OUTPUT;
    }
    return reads ? VAR_INPUT : VAR_UNCONNECTED;
}

bool variable_is_connected(const Variable* variable) {
    if (!variable) {
        return false;
    }
    for (const Member* m : objlist_items<Member>(variable->members)) {
        if (member_is_connected(m)) {
            return true;
        }
    }
    return false;
}

bool variable_connected_in(const Variable* variable, const RuleSet* rule_set) {
    // Missing arguments answer true, the opposite of variable_is_connected. A null member list
    // does too, whereas an empty one ends in false.
    if (!variable || !rule_set || !variable->members) {
        return true;
    }
    for (const Member* m : objlist_items<Member>(variable->members)) {
        if (member_connected_in(m, rule_set)) {
            return true;
        }
    }
    return false;
}

bool node_is_connected(const RuleSet* /*rule_set*/, const FuzzyOp* node) {
    if (!node) {
        return false;
    }
    if (!objlist_is_empty(node->inputs) || !objlist_is_empty(node->outputs)) {
        return true;
    }
    // An output attribute can be concluded by rules listed only in its member's sources, so empty
    // edge lists do not settle the question for it.
    return is_output_attribute(node) && node->member && !objlist_is_empty(node->member->sources);
}

bool ruleset_has_rules(const RuleSet* rule_set) {
    if (!rule_set) {
        return false;
    }
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        // A node of any other kind counts as a rule by itself; an operator counts once it has an
        // edge on either side, so one freshly placed does not.
        if (n->kind != NODE_ATTRIBUTE && n->kind != NODE_OPERATOR) {
            return true;
        }
        if (is_operator(n) && (!objlist_is_empty(n->inputs) || !objlist_is_empty(n->outputs))) {
            return true;
        }
    }
    return false;
}

namespace {

// The first element of the list whose window field holds `window`.
template <typename T>
T* first_with_window(const ObjList* list, Window T::*field, Window window) {
    for (T* element : objlist_items<T>(list)) {
        // The handle is compared as it stands, so searching for an unset one finds the first
        // record that has no window.
        if (element->*field == window) {
            return element;
        }
    }
    return nullptr;
}

}  // namespace

Variable* variable_by_symbol(const ObjList* variables, Window net_symbol) {
    return first_with_window(variables, &Variable::net_symbol, net_symbol);
}

RuleSet* ruleset_by_symbol(const ObjList* rule_sets, Window net_symbol) {
    return first_with_window(rule_sets, &RuleSet::net_symbol, net_symbol);
}

FuzzyOp* node_by_window(const ObjList* nodes, Window window) {
    return first_with_window(nodes, &FuzzyOp::window, window);
}

FuzzyOp* ruleset_member_node(const RuleSet* rule_set, const Member* member) {
    if (!rule_set || !member) {
        return nullptr;
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        // If several nodes name the member, the first in list order is returned, and
        // member_connected_in examines the edges of that one alone.
        if (n->kind == NODE_ATTRIBUTE && n->member == member) {
            return n;
        }
    }
    return nullptr;
}
