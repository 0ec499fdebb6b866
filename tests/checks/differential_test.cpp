// The analysis against the engine, point by point: generated projects with
// two and three inputs on small grids, every combination of grid indices
// stepped through the simulator. A reported gap must hold exactly the
// points where no attribute of that output is activated, and a rule
// reported as never firing must yield 0 at every point (and every rule that
// does must be reported).

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "engine/quiet_eval.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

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
    T any(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }

  private:
    std::mt19937 rng_;
};

// A polyline over the whole axis with stretches at 0 and small grades, so
// that supports end inside the grid and products round to 0.
Points random_curve(Gen& g, int resolution, int S) {
    Points xy{{0, g.chance(40) ? 0 : g.pick(0, S)}};
    int x = 0;
    while (true) {
        x += g.pick(1, std::max(1, resolution / 3));
        if (x >= resolution - 1) {
            break;
        }
        const int y = g.chance(35) ? 0 : (g.chance(30) ? g.pick(1, 3) : g.pick(0, S));
        xy.push_back({x, y});
    }
    xy.push_back({resolution - 1, g.chance(40) ? 0 : g.pick(0, S)});
    return xy;
}

Variable* random_variable(Gen& g, Project* p, const std::string& name, std::int16_t kind, int S) {
    const int resolution = g.pick(4, 18);
    Variable* v =
        variable(p, name.c_str(), kind, static_cast<std::uint16_t>(resolution), 0.0, 10.0);
    const int n = g.pick(1, 3);
    for (int k = 0; k < n; ++k) {
        member(v, ("t" + std::to_string(k)).c_str(), random_curve(g, resolution, S));
    }
    return v;
}

std::vector<FuzzyOp*> nodes_of(const RuleSet* r, std::int16_t role) {
    std::vector<FuzzyOp*> v;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n->kind == NODE_ATTRIBUTE && n->role == role) {
            v.push_back(n);
        }
    }
    return v;
}

double random_param(Gen& g, std::int16_t op) {
    if (op == OP_WEIGHT) {
        return g.chance(15) ? 0.0 : (g.chance(40) ? g.real(0.0, 0.2) : g.real(0.0, 1.0));
    }
    return g.chance(20) ? (g.chance(50) ? 0.0 : 1.0) : g.real(0.0, 1.0);
}

// An operator over up to three attribute nodes, now and then under a
// weighting or inside a further operator; or an attribute concluding
// directly.
void random_rule(Gen& g, RuleSet* r) {
    const std::vector<FuzzyOp*> ins = nodes_of(r, ROLE_INPUT);
    const std::vector<FuzzyOp*> outs = nodes_of(r, ROLE_OUTPUT);
    if (ins.empty() || outs.empty()) {
        return;
    }
    FuzzyOp* out = g.any(outs);
    if (g.chance(5)) {
        node_link(out, g.any(ins));
        return;
    }
    const std::int16_t type = static_cast<std::int16_t>(
        g.chance(30) ? OP_AND : g.any(std::vector<int>{0, 1, 3, 4, 5, 6}));
    FuzzyOp* n = op(r, type, random_param(g, type));
    const int arity = g.pick(g.chance(5) ? 0 : 1, 3);
    for (int i = 0; i < arity; ++i) {
        node_link(n, g.any(ins));
    }
    if (g.chance(20)) {
        FuzzyOp* w = op(r, OP_WEIGHT, random_param(g, OP_WEIGHT));
        node_link(w, n);
        n = w;
    } else if (g.chance(15)) {
        const std::int16_t outer = static_cast<std::int16_t>(g.any(std::vector<int>{0, 1, 4, 5}));
        FuzzyOp* o = op(r, outer, 1.0);
        node_link(o, n);
        node_link(o, g.any(ins));
        n = o;
    }
    node_link(out, n);
}

// Inputs, maybe an intermediate written by R0 and read by R1, one or two
// outputs written by R1 (and R0).
void random_project(Gen& g, Project* p, int inputs, int S) {
    std::vector<Variable*> in;
    for (int i = 0; i < inputs; ++i) {
        in.push_back(random_variable(g, p, "in" + std::to_string(i), VAR_INPUT, S));
    }
    const bool middle = g.chance(50);
    Variable* mid = middle ? random_variable(g, p, "mid", VAR_INTERMEDIATE, S) : nullptr;
    std::vector<Variable*> out;
    const int outputs = g.pick(1, 2);
    for (int i = 0; i < outputs; ++i) {
        out.push_back(random_variable(g, p, "out" + std::to_string(i), VAR_OUTPUT, S));
    }
    RuleSet* r0 = rule_set(p, "R0");
    for (Variable* v : in) {
        connect_input(v, r0);
    }
    connect_output(r0, middle ? mid : out[0]);
    const int rules0 = g.pick(1, 8);
    for (int k = 0; k < rules0; ++k) {
        random_rule(g, r0);
    }
    if (middle) {
        RuleSet* r1 = rule_set(p, "R1");
        connect_input(mid, r1);
        for (Variable* v : in) {
            if (g.chance(50)) {
                connect_input(v, r1);
            }
        }
        for (Variable* v : out) {
            connect_output(r1, v);
        }
        const int rules1 = g.pick(1, 8);
        for (int k = 0; k < rules1; ++k) {
            random_rule(g, r1);
        }
    }
    set_kinds(p);
}

bool in_box(const Finding& f, const std::vector<const Variable*>& inputs,
            const std::vector<std::uint16_t>& point) {
    for (const FindingRange& r : f.ranges) {
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            if (inputs[k] == r.variable && (point[k] < r.index.first || point[k] > r.index.last)) {
                return false;
            }
        }
    }
    return true;
}

struct Oracle {
    std::map<const Variable*, std::set<std::vector<std::uint16_t>>> silent;  // no attribute active
    std::set<const FuzzyOp*> fired;
};

// Every combination of grid indices through the engine's quiet evaluation
// (what a step would compute, nothing changed).
Oracle step_everywhere(const Project* p, const std::vector<Variable*>& in,
                       const std::vector<Variable*>& out) {
    Oracle o;
    QuietResult result;
    std::vector<std::uint16_t> point(in.size(), 0);
    while (true) {
        EXPECT_TRUE(evaluate_quietly_at(*p, point, &result));
        for (const Variable* v : out) {
            bool active = false;
            for (const Member* m : objlist_items<Member>(v->members)) {
                active = active || result.grade_of(m) > 0;
            }
            if (!active) {
                o.silent[v].insert(point);
            }
        }
        for (const RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
            for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
                if (result.firing_of(n) > 0) {
                    o.fired.insert(n);
                }
            }
        }
        std::size_t k = 0;
        while (k < in.size() && ++point[k] == in[k]->resolution) {
            point[k++] = 0;
        }
        if (k == in.size()) {
            break;
        }
    }
    return o;
}

void check_against_engine(std::uint32_t seed, int inputs, std::uint16_t levels) {
    SCOPED_TRACE(::testing::Message()
                 << "seed " << seed << ", " << inputs << " inputs, " << levels << " levels");
    RecordingPlatform platform;
    const std::uint16_t saved_levels = grade_levels;
    grade_levels = levels;
    const int S = levels - 1;
    Project* p = project_create();
    simulator_init(p);
    Gen g(seed);
    random_project(g, p, inputs, S);

    std::vector<Variable*> in;
    std::vector<Variable*> out;
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        (v->kind == VAR_INPUT ? in : out).push_back(v);
    }
    // The grades an earlier step left stand at full scale: nothing in these
    // projects may depend on them, and what did would show as firing.
    for (Variable* v : out) {
        for (Member* m : objlist_items<Member>(v->members)) {
            m->grade = static_cast<Grade>(S);
        }
    }
    const Oracle o = step_everywhere(p, in, out);
    const CheckReport report = check_project(p, static_cast<Grade>(S));

    std::vector<std::uint16_t> point(in.size(), 0);
    for (const Variable* v : out) {
        std::vector<const Finding*> gaps;
        for (const Finding& f : report.findings) {
            if (f.kind == FindingKind::Gap && f.variable == v) {
                EXPECT_TRUE(f.exact) << finding_text(f);
                gaps.push_back(&f);
            }
        }
        std::size_t silent = 0;
        std::fill(point.begin(), point.end(), 0);
        while (true) {
            int boxes = 0;
            for (const Finding* f : gaps) {
                boxes += in_box(*f, report.inputs, point) ? 1 : 0;
            }
            const bool quiet = o.silent.count(v) && o.silent.at(v).count(point);
            silent += quiet ? 1 : 0;
            ASSERT_EQ(boxes, quiet ? 1 : 0) << v->name << " at (" << point[0] << ", " << point[1]
                                            << (point.size() > 2 ? ", ..." : "") << ")";
            std::size_t k = 0;
            while (k < in.size() && ++point[k] == in[k]->resolution) {
                point[k++] = 0;
            }
            if (k == in.size()) {
                break;
            }
        }
    }
    std::set<const FuzzyOp*> dead;
    for (const Finding& f : report.findings) {
        if (f.kind == FindingKind::NeverFires) {
            dead.insert(f.rule.node);
            EXPECT_FALSE(o.fired.count(f.rule.node)) << finding_text(f);
        }
    }
    for (const RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            bool concludes = false;
            for (const FuzzyOp* t : objlist_items<FuzzyOp>(n->outputs)) {
                concludes = concludes || t->role == ROLE_OUTPUT;
            }
            if (concludes && n->kind == NODE_OPERATOR && !o.fired.count(n)) {
                EXPECT_TRUE(dead.count(n)) << "a rule of " << r->name << " that never fires";
            }
        }
    }
    project_free(p);
    grade_levels = saved_levels;
}

TEST(ChecksAgainstEngine, GapsAndDeadRulesOfGeneratedProjectsWithTwoInputs) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        check_against_engine(seed, 2, seed % 3 == 0 ? 16 : 256);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(ChecksAgainstEngine, GapsAndDeadRulesOfGeneratedProjectsWithThreeInputs) {
    for (std::uint32_t seed = 1001; seed <= 1100; ++seed) {
        check_against_engine(seed, 3, seed % 3 == 0 ? 16 : 256);
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
