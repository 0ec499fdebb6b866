#pragma once
// Generated projects for the engine's differential tests: variables with
// random curves (now and then with gaps, repeated x or no points), rule
// sets of random rules (flat, weighted, nested, now and then damaged as only
// a file can be) or grids of AND rules over the inputs' attributes, model
// edits between steps and random inputs. Header only, for the test programs
// of tests/engine.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace generated {

using namespace builder;

class Gen {
  public:
    explicit Gen(std::uint32_t seed) : rng_(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    template <typename T>
    T* any(const std::vector<T*>& v) {
        return v.empty() ? nullptr
                         : v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }

  private:
    std::mt19937 rng_;
};

template <typename T>
inline std::vector<T*> items(const ObjList* list) {
    std::vector<T*> v;
    for (T* t : objlist_items<T>(list)) {
        v.push_back(t);
    }
    return v;
}

inline Grade full_scale() {
    return static_cast<Grade>(grade_levels - 1);
}

// A polyline over the grid, now and then with a gap at the right end, a
// repeated x, grades above the scale or no points at all.
inline void random_curve(Gen& g, Member* m, int resolution, bool singleton) {
    objlist_clear_all(m->points);
    if (g.chance(3)) {
        return;
    }
    const int top = full_scale() + (g.chance(5) ? 40 : 0);
    if (singleton) {
        objlist_append(m->points,
                       mbpoint_create(static_cast<std::uint16_t>(g.pick(0, resolution - 1)),
                                      static_cast<Grade>(g.pick(0, top))));
        return;
    }
    std::vector<int> xs{0};
    const int inner = g.pick(0, 4);
    for (int i = 0; i < inner; ++i) {
        xs.push_back(g.pick(1, resolution - 1));
    }
    std::sort(xs.begin(), xs.end());
    if (!g.chance(3)) {
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    }
    if (!g.chance(8) && xs.back() != resolution - 1) {
        xs.push_back(resolution - 1);
    }
    for (int x : xs) {
        objlist_append(m->points, mbpoint_create(static_cast<std::uint16_t>(x),
                                                 static_cast<Grade>(g.pick(0, top))));
    }
}

inline Variable* random_variable(Gen& g, Project* p, const std::string& name, std::int16_t kind) {
    static const int kResolutions[] = {2, 11, 101, 256, 1001};
    const int resolution = kResolutions[g.pick(0, 4)];
    Variable* v = variable(p, name.c_str(), kind, static_cast<std::uint16_t>(resolution), -5.0,
                           g.real(1.0, 50.0));
    v->curve_type = g.chance(25) ? CURVE_SINGLETON : (g.chance(3) ? 2 : CURVE_FUNCTION);
    v->defuzzify_method = static_cast<std::int16_t>(g.chance(3) ? 3 : g.pick(0, 2));
    if (g.chance(30)) {
        v->window = fake_window(static_cast<std::uintptr_t>(100 + g.pick(0, 1000)));
    }
    const int n = g.pick(1, 6);
    for (int k = 0; k < n; ++k) {
        Member* m = member(v, ("t" + std::to_string(k)).c_str(), {});
        random_curve(g, m, resolution, v->curve_type == CURVE_SINGLETON);
    }
    return v;
}

inline double random_param(Gen& g, std::int16_t op) {
    if (op == OP_GAMMA && g.chance(15)) {
        return g.chance(50) ? 1.5 : (g.chance(50) ? 0.0 : 1.0);  // a failing power; the two ends
    }
    return g.real(0.0, 1.0);
}

inline std::int16_t random_op(Gen& g) {
    return static_cast<std::int16_t>(g.chance(40) ? OP_AND : g.pick(0, kOpTypeCount - 1));
}

inline std::vector<FuzzyOp*> attribute_nodes(const RuleSet* r, std::int16_t role) {
    std::vector<FuzzyOp*> v;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n->kind == NODE_ATTRIBUTE && n->role == role) {
            v.push_back(n);
        }
    }
    return v;
}

// One rule of R: mostly an operator over attribute nodes, sometimes under a
// weighting, nested in a further operator or an attribute concluding
// directly.
inline void random_rule(Gen& g, RuleSet* r) {
    const std::vector<FuzzyOp*> ins = attribute_nodes(r, ROLE_INPUT);
    FuzzyOp* out = g.any(attribute_nodes(r, ROLE_OUTPUT));
    if (!out) {
        return;
    }
    if (g.chance(5) && !ins.empty()) {
        node_link(out, g.any(ins));
        return;
    }
    const std::int16_t type = random_op(g);
    FuzzyOp* n = op(r, type, random_param(g, type));
    const int arity = type == OP_WEIGHT ? g.pick(0, 1) : g.pick(0, 4);
    for (int i = 0; i < arity && !ins.empty(); ++i) {
        node_link(n, g.any(ins));
    }
    if (g.chance(15)) {
        FuzzyOp* w = op(r, OP_WEIGHT, g.real(0.0, 1.0));
        node_link(w, n);
        n = w;
    } else if (g.chance(10) && !ins.empty()) {
        FuzzyOp* outer = op(r, g.chance(50) ? OP_OR : OP_PRODUCT, 1.0);
        node_link(outer, n);
        node_link(outer, g.any(ins));
        n = outer;
    }
    node_link(out, n);
}

inline std::vector<FuzzyOp*> operators_of(const RuleSet* r) {
    std::vector<FuzzyOp*> v;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n->kind == NODE_OPERATOR) {
            v.push_back(n);
        }
    }
    return v;
}

// What no editor makes but a damaged file may hold.
inline void damage(Gen& g, RuleSet* r) {
    const std::vector<FuzzyOp*> ops = operators_of(r);
    if (ops.empty()) {
        return;
    }
    FuzzyOp* a = g.any(ops);
    FuzzyOp* b = g.any(ops);
    switch (g.pick(0, 5)) {
        case 0:
            a->op_type = 9;  // error 31
            break;
        case 1:  // a cycle
            objlist_append(a->inputs, b);
            objlist_append(b->inputs, a);
            break;
        case 2:  // a weighting with two inputs
            a->op_type = OP_WEIGHT;
            objlist_append(a->inputs, b);
            objlist_append(a->inputs, b);
            break;
        case 3:
            a->kind = 4;  // error 32
            break;
        case 4: {  // a rule reading an attribute of the variable it concludes
            FuzzyOp* out = g.any(attribute_nodes(r, ROLE_OUTPUT));
            if (out && out->member) {
                FuzzyOp* self = node_create(r, NODE_ATTRIBUTE);
                self->member = g.any(items<Member>(out->member->variable->members));
                self->role = ROLE_INPUT;
                objlist_append(r->nodes, self);
                objlist_append(a->inputs, self);
                objlist_append(b->inputs, self);
            }
            break;
        }
        default: {  // an attribute node without its attribute
            FuzzyOp* lost = node_create(r, NODE_ATTRIBUTE);
            objlist_append(r->nodes, lost);
            objlist_append(a->inputs, lost);
            break;
        }
    }
}

inline void random_project(Gen& g, Project* p) {
    std::vector<Variable*> readable;
    std::vector<Variable*> writable;
    const int inputs = g.chance(3) ? 0 : g.pick(1, 3);
    for (int i = 0; i < inputs; ++i) {
        readable.push_back(random_variable(g, p, "in" + std::to_string(i), VAR_INPUT));
    }
    const int middles = g.pick(0, 2);
    for (int i = 0; i < middles; ++i) {
        Variable* v = random_variable(g, p, "mid" + std::to_string(i), VAR_INTERMEDIATE);
        readable.push_back(v);
        writable.push_back(v);
    }
    const int outputs = g.pick(1, 2);
    for (int i = 0; i < outputs; ++i) {
        writable.push_back(random_variable(g, p, "out" + std::to_string(i), VAR_OUTPUT));
    }
    if (g.chance(10)) {
        writable.push_back(random_variable(g, p, "odd", 5));  // error 39
    }
    random_variable(g, p, "idle", VAR_UNCONNECTED);

    const int sets = g.pick(1, 3);
    for (int s = 0; s < sets; ++s) {
        RuleSet* r = rule_set(p, ("R" + std::to_string(s)).c_str(), {}, {});
        for (Variable* v : readable) {
            if (g.chance(60)) {
                connect_input(v, r);
            }
        }
        for (Variable* v : writable) {
            if (g.chance(60)) {
                connect_output(r, v);
            }
        }
        const int rules = g.chance(10) ? 60 : g.pick(0, 14);
        for (int k = 0; k < rules; ++k) {
            random_rule(g, r);
        }
        if (g.chance(12)) {
            damage(g, r);
        }
    }
    project_touch();
}

// Triangles that split the grid among the attributes, as a designer draws
// them: at every point one or two attributes above 0. Now and then one
// higher than the scale.
inline void partition_curves(Gen& g, Variable* v) {
    const std::vector<Member*> ms = items<Member>(v->members);
    const int n = static_cast<int>(ms.size());
    const int last = v->resolution - 1;
    auto centre = [&](int k) { return n < 2 ? 0 : k * last / (n - 1); };
    for (int k = 0; k < n; ++k) {
        const int top = full_scale() + (g.chance(3) ? 40 : 0);
        const int a = k == 0 ? 0 : centre(k - 1);
        const int b = centre(k);
        const int c = k == n - 1 ? last : centre(k + 1);
        Points xy;
        if (k == 0) {
            xy = {{0, top}, {c, 0}, {last, 0}};
        } else if (k == n - 1) {
            xy = {{0, 0}, {a, 0}, {last, top}};
        } else {
            xy = {{0, 0}, {a, 0}, {b, top}, {c, 0}, {last, 0}};
        }
        set_points(ms[static_cast<std::size_t>(k)], xy);
    }
}

// AND rules over one attribute of each of `from` concluding attributes of
// `to`: most combinations present, some twice, some missing, weighted
// throughout, now and then or not at all; sometimes the inputs of a rule in
// another order, a rule concluding two attributes, or rules of other shapes
// and damage besides.
inline void grid_rules(Gen& g, RuleSet* r, const std::vector<Variable*>& from,
                       const std::vector<Variable*>& to) {
    std::vector<std::vector<Member*>> terms;
    for (Variable* v : from) {
        terms.push_back(items<Member>(v->members));
    }
    const int weighting = g.pick(0, 2);  // none, every rule, some
    const bool reordered = g.chance(10);
    std::vector<std::size_t> at(from.size(), 0);
    for (int made = 0; made < 600;) {
        const int copies = g.chance(12) ? 0 : (g.chance(8) ? 2 : 1);
        for (int c = 0; c < copies; ++c, ++made) {
            std::vector<FuzzyOp*> conditions;
            for (std::size_t k = 0; k < from.size(); ++k) {
                conditions.push_back(ruleset_member_node(r, terms[k][at[k]]));
            }
            if (reordered && conditions.size() > 1 && g.chance(20)) {
                std::swap(conditions.front(), conditions.back());
            }
            FuzzyOp* n = op(r, OP_AND);
            for (FuzzyOp* i : conditions) {
                node_link(n, i);
            }
            if (weighting == 1 || (weighting == 2 && g.chance(30))) {
                FuzzyOp* w = op(r, OP_WEIGHT, g.chance(5) ? -0.5 : g.real(0.0, 1.5));
                node_link(w, n);
                n = w;
            }
            Variable* out = g.any(to);
            node_link(ruleset_member_node(r, g.any(items<Member>(out->members))), n);
            if (g.chance(1)) {
                node_link(ruleset_member_node(r, g.any(items<Member>(out->members))), n);
            }
        }
        std::size_t k = 0;
        while (k < at.size() && ++at[k] == terms[k].size()) {
            at[k++] = 0;
        }
        if (k == at.size()) {
            break;
        }
    }
    if (g.chance(15)) {
        for (int k = g.pick(1, 4); k > 0; --k) {
            random_rule(g, r);
        }
    }
    if (g.chance(5)) {
        damage(g, r);
    }
}

// A project whose rule sets are grids of conditions (grid_rules): one to
// two outputs over one to four inputs, sometimes through an intermediate
// variable that a second grid reads.
inline void random_grid_project(Gen& g, Project* p) {
    std::vector<Variable*> ins;
    const int inputs = g.pick(1, 4);
    for (int i = 0; i < inputs; ++i) {
        Variable* v = random_variable(g, p, "in" + std::to_string(i), VAR_INPUT);
        if (g.chance(70)) {
            partition_curves(g, v);
        }
        ins.push_back(v);
    }
    std::vector<Variable*> outs;
    const int outputs = g.pick(1, 2);
    for (int i = 0; i < outputs; ++i) {
        outs.push_back(random_variable(g, p, "out" + std::to_string(i), VAR_OUTPUT));
    }
    auto grid = [&](const char* name, const std::vector<Variable*>& from,
                    const std::vector<Variable*>& to) {
        RuleSet* r = rule_set(p, name, {}, {});
        for (Variable* v : from) {
            connect_input(v, r);
        }
        for (Variable* v : to) {
            connect_output(r, v);
        }
        grid_rules(g, r, from, to);
    };
    if (g.chance(30)) {
        Variable* mid = random_variable(g, p, "mid", VAR_INTERMEDIATE);
        partition_curves(g, mid);
        grid("A", ins, {mid});
        std::vector<Variable*> second{mid};
        second.insert(second.end(), ins.begin(), ins.begin() + g.pick(0, inputs - 1));
        grid("B", second, outs);
    } else {
        grid("R", ins, outs);
    }
    project_touch();
}

inline Variable* nth_variable(Project* p, int k) {
    const std::vector<Variable*> v = items<Variable>(p->variables);
    return v.empty() ? nullptr : v[static_cast<std::size_t>(k) % v.size()];
}

// One edit through the model's operations, or a direct write followed by
// project_touch as an editor does it.
inline void random_edit(Gen& g, Project* p) {
    Variable* v = nth_variable(p, g.pick(0, 100));
    const std::vector<Member*> members = items<Member>(v->members);
    Member* m = g.any(members);
    RuleSet* r = g.any(items<RuleSet>(p->rule_sets));
    switch (g.pick(0, 10)) {
        case 0:  // move a point
            if (m && m->points && m->points->head) {
                const std::vector<MBPoint*> pts = items<MBPoint>(m->points);
                g.any(pts)->y = static_cast<Grade>(g.pick(0, full_scale()));
                project_touch();
            }
            break;
        case 1:  // a new weight or gamma
            if (r && !operators_of(r).empty()) {
                FuzzyOp* n = g.any(operators_of(r));
                n->param = random_param(g, n->op_type);
                project_touch();
            }
            break;
        case 2:
            if (r) {
                random_rule(g, r);
            }
            break;
        case 3:
            if (r && !operators_of(r).empty()) {
                node_delete(r, g.any(operators_of(r)));
            }
            break;
        case 4: {
            const std::string name = "n" + std::to_string(g.pick(0, 99));
            if (!member_find(v, name.c_str())) {
                random_curve(g, member(v, name.c_str()), v->resolution,
                             v->curve_type == CURVE_SINGLETON);
                project_touch();
            }
            break;
        }
        case 5:
            if (m && members.size() > 1 && member_remove(m) == MODEL_OK) {
                member_free(m);
            }
            break;
        case 6:
            if (r) {
                disconnect(v, r);
            }
            break;
        case 7:
            v->defuzzify_method = static_cast<std::int16_t>(g.pick(0, 2));
            set_modified();
            break;
        case 8: {
            const std::string res = std::to_string(g.pick(2, 700));
            VariableEdit edit{nullptr, nullptr, nullptr, nullptr, res.c_str()};
            variable_edit_apply(p->variables, v, edit);
            break;
        }
        case 9:
            grade_levels = static_cast<std::uint16_t>(g.chance(50) ? 256 : g.pick(2, 1024));
            break;
        default:
            if (m) {
                random_curve(g, m, v->resolution, v->curve_type == CURVE_SINGLETON);
                project_touch();
            }
            break;
    }
}

inline void random_inputs(Gen& g, Project* p) {
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        if (g.chance(5)) {
            v->value_index =
                static_cast<std::uint16_t>(v->resolution + g.pick(0, 3));  // off the grid
        } else {
            variable_value_to_index(v, g.real(v->lower_bound - 2.0, v->upper_bound + 2.0));
        }
    }
}

// Everything a step writes, in a fixed order of the project's records.
inline std::vector<long> state_of(const Project* p) {
    std::vector<long> s;
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        s.push_back(v->value_index);
        s.push_back(v->eval_level);
        for (const Member* m : objlist_items<Member>(v->members)) {
            s.push_back(m->grade);
            s.push_back(m->result_points ? objlist_count(m->result_points) : -1);
            for (const MBPoint* q : objlist_items<MBPoint>(m->result_points)) {
                s.push_back(q->x);
                s.push_back(q->y);
            }
        }
    }
    for (const RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
        s.push_back(r->eval_level);
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            s.push_back(n->grade);
        }
    }
    return s;
}

}  // namespace generated
