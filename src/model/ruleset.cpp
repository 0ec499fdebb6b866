#include "model/ruleset.h"

#include <unordered_set>
#include <vector>

#include "foundation/memory.h"
#include "model/graph.h"
#include "model/project.h"

using namespace model_graph;

namespace {

using NodeSet = std::unordered_set<const FuzzyOp*>;

// Marks a node whose forward or backward deletion is under way, so that a
// damaged graph with a cycle cannot lead the cascade back into it.
constexpr std::int16_t kMarkBusy = 0x7FFF;

bool ensure_list(ObjList** list) {
    if (!*list) {
        *list = objlist_create();
    }
    return *list != nullptr;
}

// N is one of R's nodes, checked cheaply: a node with an edge passed this
// check when the edge was made, and every operation that takes a node out of
// R.nodes removes its edges first. Only a node without edges is looked up.
bool listed_node_of(const RuleSet* r, const FuzzyOp* n) {
    if (!r || !n || n->rule_set != r) {
        return false;
    }
    if (!objlist_is_empty(n->inputs) || !objlist_is_empty(n->outputs)) {
        return true;
    }
    // A node just made is linked right after it was appended.
    return (r->nodes && r->nodes->tail && r->nodes->tail->data == n) || has(r->nodes, n);
}

// The edge S -> T, looked up in the shorter of the two lists that mirror it.
bool edge_exists(const FuzzyOp* t, const FuzzyOp* s) {
    return objlist_count(t->inputs) <= objlist_count(s->outputs) ? has(t->inputs, s)
                                                                 : has(s->outputs, t);
}

// Kind and role agree: operators have role 2, attribute nodes 1 or 3.
bool well_formed(const FuzzyOp* n) {
    if (n->kind == NODE_OPERATOR) {
        return n->role == ROLE_OPERATOR;
    }
    return n->kind == NODE_ATTRIBUTE && (n->role == ROLE_INPUT || n->role == ROLE_OUTPUT);
}

// The roles allow an edge S -> T: 0, else 6; 7 for a target of unknown kind
// whose role would allow it. A kind that contradicts its role counts as a
// role fault.
std::int16_t edge_roles(const FuzzyOp* t, const FuzzyOp* s) {
    if ((t->role != ROLE_OPERATOR && t->role != ROLE_OUTPUT) ||
        (s->role != ROLE_INPUT && s->role != ROLE_OPERATOR)) {
        return MODEL_ROLE;
    }
    if (t->kind != NODE_ATTRIBUTE && t->kind != NODE_OPERATOR) {
        return MODEL_INVALID;
    }
    return well_formed(t) && well_formed(s) ? MODEL_OK : MODEL_ROLE;
}

// Takes the edge S -> T out of every list that records it, whatever state
// the lists are in.
void edge_remove(FuzzyOp* t, FuzzyOp* s) {
    objlist_remove(t->inputs, s);
    objlist_remove(s->outputs, t);
    if (t->kind == NODE_ATTRIBUTE && t->member) {
        objlist_remove(t->member->sources, s);
    }
}

void remove_all(ObjList* list, const void* element) {
    while (objlist_remove(list, const_cast<void*>(element))) {
    }
}

// Every edge of N and every reference to N within R.
void detach(RuleSet* r, FuzzyOp* n) {
    while (auto* s = static_cast<FuzzyOp*>(objlist_first(n->inputs))) {
        edge_remove(n, s);
    }
    while (auto* t = static_cast<FuzzyOp*>(objlist_first(n->outputs))) {
        edge_remove(t, n);
    }
    for (FuzzyOp* x : objlist_items<FuzzyOp>(r->nodes)) {
        remove_all(x->inputs, n);
        remove_all(x->outputs, n);
        if (x->kind == NODE_ATTRIBUTE && x->member) {
            remove_all(x->member->sources, n);
        }
    }
    if (is_output_attribute(n) && n->member) {
        // The member keeps the sources other rule sets give it.
        std::vector<void*> ours;
        for (FuzzyOp* s : objlist_items<FuzzyOp>(n->member->sources)) {
            if (s->rule_set == r) {
                ours.push_back(s);
            }
        }
        for (void* s : ours) {
            remove_all(n->member->sources, s);
        }
    }
}

void drop_node(RuleSet* r, FuzzyOp* n) {
    detach(r, n);
    objlist_remove(r->nodes, n);
    node_free(n);
}

std::int16_t compare_position(void* a, void* b) {
    const auto* na = static_cast<const FuzzyOp*>(a);
    const auto* nb = static_cast<const FuzzyOp*>(b);
    if (na->row != nb->row) {
        return na->row > nb->row ? 1 : -1;
    }
    if (na->col != nb->col) {
        return na->col > nb->col ? 1 : -1;
    }
    return 0;
}

// A path from `from` to `to` along the outputs.
bool reaches(const FuzzyOp* from, const FuzzyOp* to) {
    std::vector<const FuzzyOp*> stack{from};
    NodeSet seen;
    while (!stack.empty()) {
        const FuzzyOp* n = stack.back();
        stack.pop_back();
        if (n == to) {
            return true;
        }
        if (!seen.insert(n).second) {
            continue;
        }
        for (const FuzzyOp* next : objlist_items<FuzzyOp>(n->outputs)) {
            stack.push_back(next);
        }
    }
    return false;
}

// One attribute node per attribute of V in R, with the given role. On a
// failure every node made here is removed again.
bool add_attribute_nodes(RuleSet* r, Variable* v, std::int16_t role) {
    std::vector<FuzzyOp*> made;
    for (Member* m : objlist_items<Member>(v->members)) {
        FuzzyOp* n = node_create(r, NODE_ATTRIBUTE);
        if (n) {
            n->role = role;
            n->member = m;
        }
        if (!n || !objlist_append(r->nodes, n)) {
            node_free(n);
            for (FuzzyOp* x : made) {
                objlist_remove(r->nodes, x);
                node_free(x);
            }
            return false;
        }
        made.push_back(n);
    }
    return true;
}

// Consumers of each node inside R: edges into operators and sources of the
// output attributes. Returns R's nodes by address: a scan of R.nodes for
// every edge would make the cascade quadratic in large rule sets.
NodeSet count_marks(RuleSet* r) {
    NodeSet in_r;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        n->mark = 0;
        if (n->rule_set == r) {
            in_r.insert(n);
        }
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        const ObjList* feeders = nullptr;
        if (is_operator(n)) {
            feeders = n->inputs;
        } else if (is_output_attribute(n) && n->member) {
            feeders = n->member->sources;
        }
        for (FuzzyOp* s : objlist_items<FuzzyOp>(feeders)) {
            if (in_r.count(s) != 0) {
                ++s->mark;
            }
        }
    }
    return in_r;
}

std::int16_t in_set(void* element, std::intptr_t set) {
    return reinterpret_cast<const NodeSet*>(set)->count(static_cast<const FuzzyOp*>(element)) != 0
               ? 1
               : 0;
}

void remove_listed(ObjList* list, const NodeSet& gone) {
    objlist_remove_if(list, in_set, reinterpret_cast<std::intptr_t>(&gone));
}

// Drops operators of R with their edges and every reference to them within
// R, in one sweep of R for all of them: for each the same as node_delete.
void drop_operators(RuleSet* r, const std::vector<FuzzyOp*>& doomed) {
    if (doomed.empty()) {
        return;
    }
    NodeSet gone(doomed.begin(), doomed.end());
    // Each neighbour loses all its edges to the doomed in one pass over its
    // lists: edge by edge, an attribute read by thousands of rules would
    // have its list walked once per rule.
    std::unordered_set<FuzzyOp*> neighbours;
    for (FuzzyOp* n : doomed) {
        for (const ObjList* list : {n->inputs, n->outputs}) {
            for (FuzzyOp* x : objlist_items<FuzzyOp>(list)) {
                if (x && !gone.count(x)) {
                    neighbours.insert(x);
                }
            }
        }
    }
    for (FuzzyOp* x : neighbours) {
        remove_listed(x->inputs, gone);
        remove_listed(x->outputs, gone);
        if (x->kind == NODE_ATTRIBUTE && x->member) {
            remove_listed(x->member->sources, gone);
        }
    }
    for (FuzzyOp* n : doomed) {
        objlist_clear(n->inputs);
        objlist_clear(n->outputs);
    }
    for (FuzzyOp* x : objlist_items<FuzzyOp>(r->nodes)) {
        remove_listed(x->inputs, gone);
        remove_listed(x->outputs, gone);
        if (x->kind == NODE_ATTRIBUTE && x->member) {
            remove_listed(x->member->sources, gone);
        }
    }
    remove_listed(r->nodes, gone);
    for (FuzzyOp* n : doomed) {
        if (gone.erase(n) != 0) {
            node_free(n);
        }
    }
}

// Forward deletion of operator X: X goes, and so does every operator behind
// it that had X (or another one that goes) as its only input. They lose
// their edges here and are added to `doomed`; the caller drops them all at
// once.
void forward_delete(FuzzyOp* x, const NodeSet& in_r, std::vector<FuzzyOp*>* doomed) {
    x->mark = kMarkBusy;
    const std::size_t first = doomed->size();
    doomed->push_back(x);
    for (std::size_t i = first; i < doomed->size(); ++i) {
        FuzzyOp* n = (*doomed)[i];
        while (auto* y = static_cast<FuzzyOp*>(objlist_first(n->outputs))) {
            edge_remove(y, n);
            // The rest of the chain has lost its meaning.
            if (is_operator(y) && objlist_is_empty(y->inputs) && y->mark != kMarkBusy &&
                in_r.count(y) != 0) {
                y->mark = kMarkBusy;
                doomed->push_back(y);
            }
        }
        while (auto* s = static_cast<FuzzyOp*>(objlist_first(n->inputs))) {
            edge_remove(n, s);
        }
    }
}

// Backward deletion of X feeding C: X goes unless it feeds something else
// (or is an attribute node), and so, one after the other, do its inputs
// that fed X alone. The operators that go lose their edges here and are
// added to `doomed`; the caller drops them all at once.
void backward_delete(FuzzyOp* x, FuzzyOp* consumer, const NodeSet& in_r,
                     std::vector<FuzzyOp*>* doomed) {
    edge_remove(consumer, x);
    if (x->mark > 1 || !is_operator(x)) {
        return;
    }
    x->mark = kMarkBusy;
    const std::size_t first = doomed->size();
    doomed->push_back(x);
    for (std::size_t i = first; i < doomed->size(); ++i) {
        FuzzyOp* n = (*doomed)[i];
        while (auto* in = static_cast<FuzzyOp*>(objlist_first(n->inputs))) {
            edge_remove(n, in);
            if (is_operator(in) && in->mark <= 1 && in_r.count(in) != 0) {
                in->mark = kMarkBusy;
                doomed->push_back(in);
            }
        }
    }
}

// The first source of M that claims R; one that is not among R's nodes is
// dropped from the list without being touched.
FuzzyOp* next_source_in(RuleSet* r, Member* m, const NodeSet& in_r) {
    for (;;) {
        FuzzyOp* found = nullptr;
        for (FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
            if (s->rule_set == r) {
                found = s;
                break;
            }
        }
        if (!found || in_r.count(found) != 0) {
            return found;
        }
        remove_all(m->sources, found);
    }
}

// Whether the forward deletion of X would cut an edge into an operator with
// further inputs, that is whether X is part of a larger expression rather
// than a rule of its own (the chain of single-input operators behind it
// ends at output attributes only).
bool feeds_larger_expression(const FuzzyOp* x) {
    std::vector<const FuzzyOp*> stack{x};
    NodeSet seen;
    while (!stack.empty()) {
        const FuzzyOp* n = stack.back();
        stack.pop_back();
        if (!seen.insert(n).second) {
            continue;
        }
        for (const FuzzyOp* y : objlist_items<FuzzyOp>(n->outputs)) {
            if (!is_operator(y)) {
                continue;
            }
            if (objlist_count(y->inputs) > 1) {
                return true;
            }
            stack.push_back(y);
        }
    }
    return false;
}

// Removes M's attribute node from R with the rules it leaves meaningless.
void remove_attribute_node(RuleSet* r, Member* m) {
    FuzzyOp* a = ruleset_member_node(r, m);
    if (!a) {
        return;
    }
    NodeSet in_r = count_marks(r);
    if (a->role == ROLE_INPUT) {
        std::vector<FuzzyOp*> doomed;
        while (auto* o = static_cast<FuzzyOp*>(objlist_first(a->outputs))) {
            // A rule of attribute inputs goes as a whole, with the
            // single-input operators (weightings) behind it. A sub-expression
            // of a larger one only loses the edge and goes on with its other
            // inputs; without any input left it would be meaningless (an AND
            // of nothing is full scale), so then it goes too.
            bool attribute_rule = is_operator(o) && in_r.count(o) != 0;
            for (const FuzzyOp* i : objlist_items<FuzzyOp>(o->inputs)) {
                attribute_rule = attribute_rule && !is_operator(i);
            }
            if (attribute_rule && objlist_count(o->inputs) > 1 && feeds_larger_expression(o)) {
                attribute_rule = false;
            }
            if (attribute_rule) {
                forward_delete(o, in_r, &doomed);
            } else {
                edge_remove(o, a);
            }
        }
        drop_operators(r, doomed);
    } else if (a->role == ROLE_OUTPUT) {
        std::vector<FuzzyOp*> doomed;
        while (FuzzyOp* s = next_source_in(r, m, in_r)) {
            if (is_operator(s) && s->mark <= 1) {
                backward_delete(s, a, in_r, &doomed);
            } else {
                edge_remove(a, s);
            }
        }
        drop_operators(r, doomed);
    }
    drop_node(r, a);
}

std::int16_t connect_checks(Variable* v, RuleSet* r, bool as_input) {
    ObjList* same_side = as_input ? v->input_of : v->output_of;
    ObjList* other_side = as_input ? v->output_of : v->input_of;
    if (has(same_side, r) || has(as_input ? r->inputs : r->outputs, v)) {
        return MODEL_PRESENT;
    }
    if (has(other_side, r) || has(as_input ? r->outputs : r->inputs, v)) {
        return MODEL_OTHER_WAY;
    }
    return MODEL_OK;
}

std::int16_t connect(Variable* v, RuleSet* r, bool as_input) {
    if (!v || !r) {
        return MODEL_INVALID;
    }
    const std::int16_t check = connect_checks(v, r, as_input);
    if (check != MODEL_OK) {
        return check;
    }
    ObjList** v_side = as_input ? &v->input_of : &v->output_of;
    ObjList** r_side = as_input ? &r->inputs : &r->outputs;
    if (!ensure_list(v_side) || !ensure_list(r_side) || !ensure_list(&r->nodes)) {
        return MODEL_NOMEM;
    }
    if (!objlist_append(*r_side, v)) {
        return MODEL_NOMEM;
    }
    if (!objlist_append(*v_side, r)) {
        objlist_remove(*r_side, v);
        return MODEL_NOMEM;
    }
    if (!add_attribute_nodes(r, v, as_input ? ROLE_INPUT : ROLE_OUTPUT)) {
        objlist_remove(*v_side, r);
        objlist_remove(*r_side, v);
        return MODEL_NOMEM;
    }
    return MODEL_OK;
}

// Takes V out of R whatever state the link lists are in (teardown paths).
void force_disconnect(Variable* v, RuleSet* r) {
    if (disconnect(v, r) != MODEL_OK) {
        remove_all(r->inputs, v);
        remove_all(r->outputs, v);
        remove_all(v->input_of, r);
        remove_all(v->output_of, r);
    }
}

}  // namespace

RuleSet* ruleset_create() {
    auto* r = static_cast<RuleSet*>(mem_alloc(sizeof(RuleSet)));
    if (!r) {
        return nullptr;
    }
    r->edit_mode = EDIT_NETWORK;
    r->inputs = objlist_create();
    r->outputs = objlist_create();
    r->nodes = objlist_create();
    r->aux = objlist_create();
    if (!r->inputs || !r->outputs || !r->nodes || !r->aux) {
        objlist_destroy(r->inputs);
        objlist_destroy(r->outputs);
        objlist_destroy(r->nodes);
        objlist_destroy(r->aux);
        mem_free(r);
        return nullptr;
    }
    return r;
}

FuzzyOp* node_create(RuleSet* rule_set, std::int16_t kind) {
    if (!rule_set || (kind != NODE_ATTRIBUTE && kind != NODE_OPERATOR)) {
        return nullptr;
    }
    auto* n = static_cast<FuzzyOp*>(mem_alloc(sizeof(FuzzyOp)));
    if (!n) {
        return nullptr;
    }
    n->inputs = objlist_create();
    n->outputs = objlist_create();
    if (!n->inputs || !n->outputs) {
        node_free(n);
        return nullptr;
    }
    n->kind = kind;
    n->role = ROLE_OPERATOR;
    n->rule_set = rule_set;
    if (kind == NODE_OPERATOR) {
        n->op_type = OP_AND;
        n->param = 1.0;
    }
    return n;
}

FuzzyOp* ruleset_add_operator(RuleSet* rule_set, std::int16_t op_type, double param) {
    FuzzyOp* n = node_create(rule_set, NODE_OPERATOR);
    if (!n) {
        return nullptr;
    }
    n->op_type = op_type;
    n->param = param;
    if (!objlist_append(rule_set->nodes, n)) {
        node_free(n);
        return nullptr;
    }
    return n;
}

void node_free(FuzzyOp* node) {
    project_touch();
    if (!node) {
        return;
    }
    objlist_destroy(node->inputs);
    objlist_destroy(node->outputs);
    mem_free(node);
}

std::int16_t connect_input(Variable* variable, RuleSet* rule_set) {
    project_touch();
    return connect(variable, rule_set, true);
}

std::int16_t connect_output(RuleSet* rule_set, Variable* variable) {
    project_touch();
    return connect(variable, rule_set, false);
}

std::int16_t disconnect(Variable* variable, RuleSet* rule_set) {
    project_touch();
    if (!variable || !rule_set) {
        return MODEL_INVALID;
    }
    const bool in_r = has(rule_set->inputs, variable) || has(rule_set->outputs, variable);
    const bool in_v = has(variable->output_of, rule_set) || has(variable->input_of, rule_set);
    if (!in_r) {
        return MODEL_NOT_CONNECTED;
    }
    if (!in_v) {
        return MODEL_INVALID;
    }
    if (!objlist_remove(rule_set->inputs, variable)) {
        objlist_remove(rule_set->outputs, variable);
    }
    if (!objlist_remove(variable->output_of, rule_set)) {
        objlist_remove(variable->input_of, rule_set);
    }
    for (Member* m : objlist_items<Member>(variable->members)) {
        remove_attribute_node(rule_set, m);
    }
    return MODEL_OK;
}

namespace {

// Which operator lists a new edge sorts again.
enum class Sort { both, target, none };

std::int16_t link(FuzzyOp* target, FuzzyOp* source, Sort sort) {
    project_touch();
    if (!target || !source || target == source) {
        return MODEL_INVALID;
    }
    if (source->kind == NODE_ATTRIBUTE && !(source->member && source->member->variable)) {
        return MODEL_INVALID;
    }
    if (target->kind == NODE_ATTRIBUTE && !target->member) {
        return MODEL_INVALID;
    }
    if (const std::int16_t code = edge_roles(target, source)) {
        return code;
    }
    if (!is_operator(target) && source->kind == NODE_ATTRIBUTE &&
        variable_of(source) == variable_of(target)) {
        return MODEL_ROLE;
    }
    // Both nodes must live in the same rule set.
    RuleSet* r = target->rule_set;
    if (source->rule_set != r || !listed_node_of(r, target) || !listed_node_of(r, source)) {
        return MODEL_INVALID;
    }
    if (is_operator(target)) {
        if (edge_exists(target, source)) {
            return MODEL_PRESENT;
        }
        if (target->op_type == OP_WEIGHT && !objlist_is_empty(target->inputs)) {
            return MODEL_NOMEM;
        }
        // The engine evaluates recursively: a cycle would never end.
        if (reaches(target, source)) {
            return MODEL_ROLE;
        }
        if (!objlist_append(target->inputs, source)) {
            return MODEL_NOMEM;
        }
        if (!objlist_append(source->outputs, target)) {
            objlist_remove(target->inputs, source);
            return MODEL_NOMEM;
        }
        if (sort != Sort::none) {
            node_sort_lists(target);
        }
        if (sort == Sort::both) {
            node_sort_lists(source);
        }
        return MODEL_OK;
    }
    // An output attribute node.
    Member* m = target->member;
    if (!ensure_list(&m->sources)) {
        return MODEL_NOMEM;
    }
    if (edge_exists(target, source)) {
        return MODEL_PRESENT;
    }
    if (!objlist_append(m->sources, source)) {
        return MODEL_NOMEM;
    }
    if (!objlist_append(target->inputs, source)) {
        objlist_remove(m->sources, source);
        return MODEL_NOMEM;
    }
    if (!objlist_append(source->outputs, target)) {
        objlist_remove(target->inputs, source);
        objlist_remove(m->sources, source);
        return MODEL_NOMEM;
    }
    return MODEL_OK;
}

}  // namespace

std::int16_t node_link(FuzzyOp* target, FuzzyOp* source) {
    return link(target, source, Sort::both);
}

std::int16_t node_link_unsorted(FuzzyOp* target, FuzzyOp* source) {
    return link(target, source, Sort::none);
}

std::int16_t node_unlink(FuzzyOp* target, FuzzyOp* source) {
    project_touch();
    if (!target || !source || target == source) {
        return MODEL_INVALID;
    }
    if (source->kind == NODE_ATTRIBUTE && !(source->member && source->member->variable)) {
        return MODEL_INVALID;
    }
    if (source->rule_set != target->rule_set) {
        return MODEL_INVALID;
    }
    if (const std::int16_t code = edge_roles(target, source)) {
        return code;
    }
    if (is_operator(target)) {
        if (!has(target->inputs, source)) {
            return MODEL_NOT_CONNECTED;
        }
        objlist_remove(target->inputs, source);
        objlist_remove(source->outputs, target);
        return MODEL_OK;
    }
    const bool was = objlist_remove(target->inputs, source) != 0;
    objlist_remove(source->outputs, target);
    if (target->member && target->member->variable) {
        return objlist_remove(target->member->sources, source) ? MODEL_OK : MODEL_NOT_CONNECTED;
    }
    return was ? MODEL_OK : MODEL_NOT_CONNECTED;
}

std::int16_t node_isolate(RuleSet* rule_set, FuzzyOp* node) {
    project_touch();
    if (!node_of(rule_set, node)) {
        return 0;
    }
    detach(rule_set, node);
    return 1;
}

std::int16_t node_delete(RuleSet* rule_set, FuzzyOp* node) {
    project_touch();
    if (!node || node->kind == NODE_ATTRIBUTE || !rule_set || !rule_set->nodes ||
        !node_of(rule_set, node)) {
        return 0;
    }
    drop_node(rule_set, node);
    return 1;
}

void node_sort_lists(FuzzyOp* node) {
    project_touch();
    if (node) {
        objlist_sort(node->inputs, compare_position);
        objlist_sort(node->outputs, compare_position);
    }
}

std::int16_t member_remove(Member* member) {
    project_touch();
    if (!member || !member->variable) {
        return MODEL_INVALID;
    }
    Variable* v = member->variable;
    if (!objlist_remove(v->members, member)) {
        return MODEL_INVALID;
    }
    // A damaged file may give the attribute several nodes in one rule set:
    // none may stay behind pointing at the freed member.
    for (const ObjList* sets : {v->output_of, v->input_of}) {
        for (RuleSet* r : objlist_items<RuleSet>(sets)) {
            while (ruleset_member_node(r, member)) {
                remove_attribute_node(r, member);
            }
        }
    }
    return MODEL_OK;
}

std::int16_t member_attach_nodes(Variable* variable, Member* member) {
    project_touch();
    if (!variable || !member || member->variable != variable || !has(variable->members, member)) {
        return MODEL_INVALID;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool outputs = pass == 0;
        for (RuleSet* r :
             objlist_items<RuleSet>(outputs ? variable->output_of : variable->input_of)) {
            if (ruleset_member_node(r, member)) {
                continue;
            }
            FuzzyOp* n = node_create(r, NODE_ATTRIBUTE);
            if (n) {
                n->role = outputs ? ROLE_OUTPUT : ROLE_INPUT;
                n->member = member;
            }
            if (!n || !ensure_list(&r->nodes) || !objlist_append(r->nodes, n)) {
                node_free(n);
                return MODEL_NOMEM;
            }
        }
    }
    return MODEL_OK;
}

std::int16_t variable_delete(Project* project, Variable* variable) {
    project_touch();
    if (!project || !variable || !project->variables || !has(project->variables, variable)) {
        return MODEL_INVALID;
    }
    objlist_remove(project->variables, variable);
    variable_free(variable);
    return MODEL_OK;
}

void ruleset_free(RuleSet* rule_set) {
    project_touch();
    if (!rule_set) {
        return;
    }
    while (auto* v = static_cast<Variable*>(objlist_first(rule_set->inputs))) {
        force_disconnect(v, rule_set);
    }
    while (auto* v = static_cast<Variable*>(objlist_first(rule_set->outputs))) {
        force_disconnect(v, rule_set);
    }
    while (auto* n = static_cast<FuzzyOp*>(objlist_first(rule_set->nodes))) {
        drop_node(rule_set, n);
    }
    objlist_destroy(rule_set->nodes);
    objlist_destroy(rule_set->inputs);
    objlist_destroy(rule_set->outputs);
    objlist_destroy_all(rule_set->aux);
    if (rule_set->text) {
        mem_free(rule_set->text);
    }
    mem_free(rule_set);
}

std::int16_t ruleset_delete(Project* project, RuleSet* rule_set) {
    project_touch();
    if (!project || !rule_set || !project->rule_sets || !has(project->rule_sets, rule_set)) {
        return MODEL_INVALID;
    }
    objlist_remove(project->rule_sets, rule_set);
    ruleset_free(rule_set);
    return MODEL_OK;
}

std::int16_t ruleset_clear_network(RuleSet* rule_set) {
    project_touch();
    if (!rule_set) {
        return MODEL_INVALID;
    }
    // Only the operators that name R as their owner are R's to delete.
    std::vector<FuzzyOp*> operators;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (is_operator(n) && n->rule_set == rule_set) {
            operators.push_back(n);
        }
    }
    drop_operators(rule_set, operators);
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        detach(rule_set, n);
    }
    return MODEL_OK;
}

std::int16_t ruleset_simplify(RuleSet* rule_set) {
    project_touch();
    if (!rule_set) {
        return 0;
    }
    bool changed = true;
    while (changed) {
        changed = false;
        for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
            if (!is_operator(n) || (n->op_type != OP_AND && n->op_type != OP_OR)) {
                continue;
            }
            for (;;) {
                FuzzyOp* inner = nullptr;
                for (FuzzyOp* i : objlist_items<FuzzyOp>(n->inputs)) {
                    if (is_operator(i) && i->op_type == n->op_type) {
                        inner = i;
                        break;
                    }
                }
                if (!inner) {
                    break;
                }
                std::vector<FuzzyOp*> grand;
                for (FuzzyOp* j : objlist_items<FuzzyOp>(inner->inputs)) {
                    grand.push_back(j);
                }
                for (FuzzyOp* j : grand) {
                    // Only n's lists are read again here; j's are sorted
                    // with all the others below.
                    const std::int16_t code = link(n, j, Sort::target);
                    if (code != MODEL_OK && code != MODEL_PRESENT) {
                        return 0;
                    }
                }
                if (node_unlink(n, inner) != MODEL_OK) {
                    return 0;
                }
                changed = true;
            }
        }
    }
    // Deleting dangling operators can leave others dangling: round after
    // round, each round's operators dropped together.
    for (;;) {
        std::vector<FuzzyOp*> dangling;
        for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
            if (is_operator(n) && n->rule_set == rule_set &&
                (objlist_is_empty(n->inputs) || objlist_is_empty(n->outputs))) {
                dangling.push_back(n);
            }
        }
        if (dangling.empty()) {
            break;
        }
        drop_operators(rule_set, dangling);
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        node_sort_lists(n);
    }
    return 1;
}
