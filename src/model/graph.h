#pragma once
// Small questions about nodes and lists shared by the rule-set sources.

#include "foundation/objlist.h"
#include "model/ruleset.h"

namespace model_graph {

inline bool has(const ObjList* list, const void* element) {
    for (const void* e : objlist_items<const void>(list)) {
        if (e == element) {
            return true;
        }
    }
    return false;
}

inline bool is_operator(const FuzzyOp* n) {
    return n->kind == NODE_OPERATOR;
}

inline bool is_output_attribute(const FuzzyOp* n) {
    return n->kind == NODE_ATTRIBUTE && n->role == ROLE_OUTPUT;
}

// N is one of R's nodes (and says so itself).
inline bool node_of(const RuleSet* r, const FuzzyOp* n) {
    return r && n && n->rule_set == r && has(r->nodes, n);
}

inline Variable* variable_of(const FuzzyOp* n) {
    return n->member ? n->member->variable : nullptr;
}

}  // namespace model_graph
