#pragma once
// Builds small projects in code with the model's own operations: variables
// and their attributes, rule sets wired to them, operator nodes and rules.
// Header only, without GoogleTest, so that benchmarks and fuzz targets build
// their projects with it too. A step the model refuses ends the program: a
// fixture that cannot be built would make every check after it meaningless.
// Where it writes fields directly it calls project_touch, as an editor does.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/status.h"
#include "model/text.h"
#include "model/variable.h"

namespace builder {

// (x, y) vertices of an attribute curve.
using Points = std::vector<std::pair<int, int>>;

inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "project builder: %s\n", what);
        std::abort();
    }
}

// A variable of the given kind on [lower, upper] with `resolution` grid
// points, appended to the project when one is given.
inline Variable* variable(Project* project, const char* name, std::int16_t kind,
                          std::uint16_t resolution = 256, double lower = 0.0,
                          double upper = 100.0) {
    Variable* v = variable_create();
    require(v != nullptr, "no variable");
    text_set(v->name, name, kNameChars);
    v->kind = kind;
    v->resolution = resolution;
    v->lower_bound = lower;
    v->upper_bound = upper;
    v->step = (upper - lower) / (resolution - 1);
    if (project != nullptr) {
        require(objlist_append(project->variables, v) != 0, "no room for the variable");
    }
    project_touch();
    return v;
}

// Replaces a point list's contents by the given vertices.
inline void set_points(ObjList* points, const Points& xy) {
    objlist_clear_all(points);
    for (const auto& [x, y] : xy) {
        require(objlist_append(points, mbpoint_create(static_cast<std::uint16_t>(x),
                                                      static_cast<Grade>(y))) != 0,
                "no room for a point");
    }
    project_touch();
}
inline void set_points(Member* m, const Points& xy) {
    set_points(m->points, xy);
}

// The vertices of a point list, for comparing with Points.
inline Points points_of(const ObjList* points) {
    Points out;
    for (const MBPoint* p : objlist_items<MBPoint>(points)) {
        out.emplace_back(p->x, p->y);
    }
    return out;
}

// The point at `index` in the list, or null.
inline MBPoint* point_at(const ObjList* points, int index) {
    int i = 0;
    for (MBPoint* p : objlist_items<MBPoint>(points)) {
        if (i++ == index) {
            return p;
        }
    }
    return nullptr;
}

// An attribute inserted into the variable (and so into every rule set it is
// connected to), coloured by its place of insertion (1, 2, ...). Without
// vertices it keeps the curve a new attribute has.
inline Member* member(Variable* v, const char* name, const Points& xy = {}) {
    Member* m = member_create(v->resolution);
    require(m != nullptr, "no attribute");
    text_set(m->name, name, kNameChars);
    if (!xy.empty()) {
        set_points(m->points, xy);
    }
    m->colour_index = static_cast<std::int16_t>(objlist_count(v->members) + 1);
    require(member_insert(v, m) == MODEL_OK, "attribute not inserted");
    return m;
}

// An unconnected variable with attributes of the given names.
inline Variable* variable(Project* project, const char* name,
                          const std::vector<const char*>& members, std::uint16_t resolution = 256,
                          double lower = 0.0, double upper = 100.0) {
    Variable* v = variable(project, name, VAR_UNCONNECTED, resolution, lower, upper);
    for (const char* m : members) {
        member(v, m);
    }
    return v;
}

// The attribute at `index` in the variable's list (sorted), or null.
inline Member* member_at(const Variable* v, int index) {
    int i = 0;
    for (Member* m : objlist_items<Member>(v->members)) {
        if (i++ == index) {
            return m;
        }
    }
    return nullptr;
}

// A rule set reading `inputs` and writing `outputs`, appended to the project
// when one is given.
inline RuleSet* rule_set(Project* project, const char* name,
                         std::initializer_list<Variable*> inputs = {},
                         std::initializer_list<Variable*> outputs = {}) {
    RuleSet* r = ruleset_create();
    require(r != nullptr, "no rule set");
    text_set(r->name, name, kNameChars);
    if (project != nullptr) {
        require(objlist_append(project->rule_sets, r) != 0, "no room for the rule set");
    }
    for (Variable* v : inputs) {
        require(connect_input(v, r) == MODEL_OK, "input not connected");
    }
    for (Variable* v : outputs) {
        require(connect_output(r, v) == MODEL_OK, "output not connected");
    }
    return r;
}

// The attribute node of an attribute in R (null when R has none).
inline FuzzyOp* node(RuleSet* r, const Member* m) {
    return ruleset_member_node(r, m);
}
inline FuzzyOp* node(RuleSet* r, const Variable* v, const char* member_name) {
    return ruleset_member_node(r, member_find(v, member_name));
}
inline FuzzyOp* node(RuleSet* r, const Variable* v, int index) {
    return ruleset_member_node(r, member_at(v, index));
}

// A new operator node of R (in R.nodes) at (col, row), fed by `inputs` in
// that order.
inline FuzzyOp* op_at(RuleSet* r, std::int16_t op_type, std::int16_t col, std::int16_t row,
                      double param = 1.0, std::initializer_list<FuzzyOp*> inputs = {}) {
    FuzzyOp* n = node_create(r, NODE_OPERATOR);
    require(n != nullptr, "no node");
    n->op_type = op_type;
    n->param = param;
    n->col = col;
    n->row = row;
    require(objlist_append(r->nodes, n) != 0, "no room for the node");
    project_touch();
    for (FuzzyOp* in : inputs) {
        require(node_link(n, in) == MODEL_OK, "operand not linked");
    }
    return n;
}
inline FuzzyOp* op(RuleSet* r, std::int16_t op_type, double param = 1.0) {
    return op_at(r, op_type, 0, 0, param);
}
inline FuzzyOp* op(RuleSet* r, std::int16_t op_type, std::initializer_list<FuzzyOp*> inputs,
                   double param = 1.0) {
    return op_at(r, op_type, 0, 0, param, inputs);
}

// `source` concludes the attribute `conclusion` in R.
inline void conclude(FuzzyOp* source, RuleSet* r, const Member* conclusion) {
    require(node_link(ruleset_member_node(r, conclusion), source) == MODEL_OK,
            "conclusion not linked");
}

// The rule "op(inputs) → conclusion": an operator node fed by the attribute
// nodes of the input attributes, concluding the output attribute.
inline FuzzyOp* rule(RuleSet* r, std::int16_t op_type, std::initializer_list<Member*> inputs,
                     Member* conclusion, double param = 1.0) {
    FuzzyOp* n = op(r, op_type, param);
    for (Member* m : inputs) {
        require(node_link(n, ruleset_member_node(r, m)) == MODEL_OK, "operand not linked");
    }
    conclude(n, r, conclusion);
    return n;
}

// Sets every variable's kind from its links, as the rule net does.
inline void set_kinds(Project* p) {
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        v->kind = variable_link_kind(v);
    }
    project_touch();
}

}  // namespace builder
