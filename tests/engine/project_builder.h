#pragma once
// Builds small projects for the engine tests with the model's own
// operations: variables with polyline attributes, rule sets wired to them
// and rules as operator nodes. Header only; also used by the CLI tests.

#include <cstring>
#include <initializer_list>
#include <utility>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace builder {

using Points = std::initializer_list<std::pair<int, int>>;

inline void set_name(char* field, const char* name) {
    std::strncpy(field, name, kNameBytes - 1);
    field[kNameBytes - 1] = '\0';
}

// A variable of the given kind on [lower, upper], appended to the project.
inline Variable* variable(Project* project, const char* name, std::int16_t kind,
                          std::uint16_t resolution = 256, double lower = 0.0,
                          double upper = 100.0) {
    Variable* v = variable_create();
    set_name(v->name, name);
    v->kind = kind;
    v->resolution = resolution;
    v->lower_bound = lower;
    v->upper_bound = upper;
    v->step = (upper - lower) / (resolution - 1);
    objlist_append(project->variables, v);
    return v;
}

// Replaces a point list's contents by the given vertices.
inline void set_points(ObjList* points, Points xy) {
    objlist_clear_all(points);
    for (const auto& [x, y] : xy) {
        objlist_append(points,
                       mbpoint_create(static_cast<std::uint16_t>(x), static_cast<Grade>(y)));
    }
}

// An attribute with the given vertices, inserted into the variable (and so
// into every rule set it is connected to).
inline Member* member(Variable* v, const char* name, Points xy) {
    Member* m = member_create(v->resolution);
    set_name(m->name, name);
    set_points(m->points, xy);
    member_insert(v, m);
    return m;
}

// A rule set reading `inputs` and writing `outputs`, appended to the project.
inline RuleSet* rule_set(Project* project, const char* name,
                         std::initializer_list<Variable*> inputs,
                         std::initializer_list<Variable*> outputs) {
    RuleSet* r = ruleset_create();
    set_name(r->name, name);
    for (Variable* v : inputs) {
        connect_input(v, r);
    }
    for (Variable* v : outputs) {
        connect_output(r, v);
    }
    objlist_append(project->rule_sets, r);
    return r;
}

// A new operator node of R (in R.nodes, no edges).
inline FuzzyOp* op(RuleSet* r, std::int16_t op_type, double param = 1.0) {
    FuzzyOp* n = node_create(r, NODE_OPERATOR);
    n->op_type = op_type;
    n->param = param;
    objlist_append(r->nodes, n);
    return n;
}

// The rule "op(inputs) → conclusion": an operator node fed by the attribute
// nodes of the input members, concluding the output member.
inline FuzzyOp* rule(RuleSet* r, std::int16_t op_type, std::initializer_list<Member*> inputs,
                     Member* conclusion, double param = 1.0) {
    FuzzyOp* n = op(r, op_type, param);
    for (Member* m : inputs) {
        node_link(n, ruleset_member_node(r, m));
    }
    node_link(ruleset_member_node(r, conclusion), n);
    return n;
}

}  // namespace builder
