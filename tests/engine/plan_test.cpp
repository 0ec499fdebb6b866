// The compiled plan against the plain node walk: generated projects, built
// twice from one seed, one stepped with the plan and one with the walk, with
// the same model edits between the steps. Everything a step leaves behind
// must agree to the last bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/operators.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using namespace builder;

// Builds random projects from a seed, steps each of them twelve times with edits and new inputs in
// between, and does this once per step function. A step's return value, message boxes, window
// messages and all written grades, indices and clipped points are gathered into plain vectors,
// which are then compared. The comparison holds only if both runs draw the same random numbers, so
// each draw may depend on the seed and the model state alone. Three further tests use hand-made
// projects for changes between steps, broken links and shared nodes. The grade scale is a global
// that the fixture restores.
class Gen {
  public:
    explicit Gen(std::uint32_t seed) : rng_(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // pick includes both ends, so 0 percent never happens and 100 always does.
    bool chance(int percent) { return pick(0, 99) < percent; }
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    template <typename T>
    T* any(const std::vector<T*>& v) {
        // An empty vector gives null without drawing a number. Callers have to check for that
        // wherever the vector can be empty.
        return v.empty() ? nullptr
                         : v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }

  private:
    std::mt19937 rng_;
};

// Copies the pointers, not the records, so an element can be picked by index and the list may
// change meanwhile.
template <typename T>
std::vector<T*> items(const ObjList* list) {
    std::vector<T*> v;
    for (T* t : objlist_items<T>(list)) {
        v.push_back(t);
    }
    return v;
}

// The highest grade on the current scale, for example 255 for 256 levels. It follows the global,
// so it changes when an edit sets new levels.
Grade full_scale() {
    return static_cast<Grade>(grade_levels - 1);
}

// A polyline over the grid, now and then with a gap at the right end, a
// repeated x, grades above the scale or no points at all.
void random_curve(Gen& g, Member* m, int resolution, bool singleton) {
    objlist_clear_all(m->points);
    // Leaves the curve empty, one of the cases in which defuzzification fails.
    if (g.chance(3)) {
        return;
    }
    // Now and then the limit lies 40 above the scale, so grades occur that the operators have to
    // cope with.
    const int top = full_scale() + (g.chance(5) ? 40 : 0);
    if (singleton) {
        // A singleton gets one point only, with no closing point at the right end.
        objlist_append(m->points,
                       mbpoint_create(static_cast<std::uint16_t>(g.pick(0, resolution - 1)),
                                      static_cast<Grade>(g.pick(0, top))));
        return;
    }
    std::vector<int> xs{0};
    const int inner = g.pick(0, 4);
    for (int i = 0; i < inner; ++i) {
        // Needs a resolution of at least 2, the smallest one used by any caller; with 1 the range
        // would be empty.
        xs.push_back(g.pick(1, resolution - 1));
    }
    std::sort(xs.begin(), xs.end());
    // unique removes neighbours only, hence the sort before it. In the few curves left alone, a
    // repeated position makes a vertical step.
    if (!g.chance(3)) {
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    }
    // Without this closing point the curve can end early, and a value beyond its end keeps the
    // member's old grade. Both step functions must then carry over the same one.
    if (!g.chance(8) && xs.back() != resolution - 1) {
        xs.push_back(resolution - 1);
    }
    for (int x : xs) {
        objlist_append(m->points, mbpoint_create(static_cast<std::uint16_t>(x),
                                                 static_cast<Grade>(g.pick(0, top))));
    }
}

Variable* random_variable(Gen& g, Project* p, const std::string& name, std::int16_t kind) {
    static const int kResolutions[] = {2, 11, 101, 256, 1001};
    const int resolution = kResolutions[g.pick(0, 4)];
    Variable* v = variable(p, name.c_str(), kind, static_cast<std::uint16_t>(resolution), -5.0,
                           g.real(1.0, 50.0));
    // Curve type 2 here and method 3 in the next line are unknown to defuzzification, so a small
    // share of variables makes it fail.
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

// For gamma about one in thirteen gets 1.5 and the two ends come up about as often together.
// Everything else lies between 0 and 1.
double random_param(Gen& g, std::int16_t op) {
    if (op == OP_GAMMA && g.chance(15)) {
        return g.chance(50) ? 1.5 : (g.chance(50) ? 0.0 : 1.0);  // a failing power; the two ends
    }
    return g.real(0.0, 1.0);
}

// Favours the AND: it gets 40 percent outright and its share of the even draw as well.
std::int16_t random_op(Gen& g) {
    return static_cast<std::int16_t>(g.chance(40) ? OP_AND : g.pick(0, kOpTypeCount - 1));
}

// A variable's attributes can stand in a rule set as inputs or as outputs, and the role tells them
// apart. The order is that of the node list, so both runs choose from equal vectors.
std::vector<FuzzyOp*> attribute_nodes(const RuleSet* r, std::int16_t role) {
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
void random_rule(Gen& g, RuleSet* r) {
    const std::vector<FuzzyOp*> ins = attribute_nodes(r, ROLE_INPUT);
    FuzzyOp* out = g.any(attribute_nodes(r, ROLE_OUTPUT));
    // No output variable was connected to this rule set, or its attribute nodes are gone, so there
    // is nothing to conclude.
    if (!out) {
        return;
    }
    // The attribute concludes directly, with no operator between input and output.
    if (g.chance(5) && !ins.empty()) {
        node_link(out, g.any(ins));
        return;
    }
    const std::int16_t type = random_op(g);
    FuzzyOp* n = op(r, type, random_param(g, type));
    // A weighting fails with a second input, so it gets one at most. Other operators may get none,
    // and then yield their value for empty input.
    const int arity = type == OP_WEIGHT ? g.pick(0, 1) : g.pick(0, 4);
    for (int i = 0; i < arity && !ins.empty(); ++i) {
        node_link(n, g.any(ins));
    }
    if (g.chance(15)) {
        FuzzyOp* w = op(r, OP_WEIGHT, g.real(0.0, 1.0));
        node_link(w, n);
        // From here the wrapping node stands for the whole rule, so the final link attaches the
        // top of the graph and not the inner operator.
        n = w;
    } else if (g.chance(10) && !ins.empty()) {
        FuzzyOp* outer = op(r, g.chance(50) ? OP_OR : OP_PRODUCT, 1.0);
        node_link(outer, n);
        node_link(outer, g.any(ins));
        n = outer;
    }
    node_link(out, n);
}

std::vector<FuzzyOp*> operators_of(const RuleSet* r) {
    std::vector<FuzzyOp*> v;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n->kind == NODE_OPERATOR) {
            v.push_back(n);
        }
    }
    return v;
}

// What no editor makes but a damaged file may hold.
void damage(Gen& g, RuleSet* r) {
    // Taken before the damage, so every choice is an operator. The two drawn below can be the same
    // node, and then the cycle becomes a node that feeds itself.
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
            // Appends to the lists directly, as the model's own linking function is not meant to
            // produce such graphs.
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
                // Any attribute of the concluded variable, possibly the very one that the rule
                // sets. The result then depends on when the step reads and writes the grade, and
                // the plan has to keep the walk's order.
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

void random_project(Gen& g, Project* p) {
    std::vector<Variable*> readable;
    std::vector<Variable*> writable;
    // A few projects have no input variable at all, so their rules can read only intermediate
    // ones.
    const int inputs = g.chance(3) ? 0 : g.pick(1, 3);
    for (int i = 0; i < inputs; ++i) {
        readable.push_back(random_variable(g, p, "in" + std::to_string(i), VAR_INPUT));
    }
    const int middles = g.pick(0, 2);
    for (int i = 0; i < middles; ++i) {
        Variable* v = random_variable(g, p, "mid" + std::to_string(i), VAR_INTERMEDIATE);
        // Intermediate variables go into both lists: one rule set may conclude them and another
        // may read them, which makes the order of evaluation matter.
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
        // Connecting comes before the rules, since the rules choose among the attribute nodes that
        // already stand in the set.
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
        // One set in ten gets 60 rules, far more than the usual 0 to 14.
        const int rules = g.chance(10) ? 60 : g.pick(0, 14);
        for (int k = 0; k < rules; ++k) {
            random_rule(g, r);
        }
        if (g.chance(12)) {
            damage(g, r);
        }
    }
    // The damage above writes to the graph directly, so the change has to be announced here.
    project_touch();
}

Variable* nth_variable(Project* p, int k) {
    const std::vector<Variable*> v = items<Variable>(p->variables);
    // Wraps around, so any non-negative number finds a variable: 7 among five variables gives the
    // one at index 2.
    return v.empty() ? nullptr : v[static_cast<std::size_t>(k) % v.size()];
}

// One edit through the model's operations, or a direct write followed by
// project_touch as an editor does it.
void random_edit(Gen& g, Project* p) {
    // Never null, since every generated project holds at least the unconnected variable and no
    // edit removes variables.
    Variable* v = nth_variable(p, g.pick(0, 100));
    const std::vector<Member*> members = items<Member>(v->members);
    // Attribute and rule set are drawn before the case is known, and either can be null, so the
    // cases check for it.
    Member* m = g.any(members);
    RuleSet* r = g.any(items<RuleSet>(p->rule_sets));
    switch (g.pick(0, 10)) {
        case 0:  // move a point
            // A curve may be empty, and then there is no point to move.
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
                // The model's own operation, so no project_touch follows, unlike after the direct
                // writes in the other cases.
                node_delete(r, g.any(operators_of(r)));
            }
            break;
        case 4: {
            const std::string name = "n" + std::to_string(g.pick(0, 99));
            // Skips a name already in use, so attribute names stay unique within the variable.
            if (!member_find(v, name.c_str())) {
                random_curve(g, member(v, name.c_str()), v->resolution,
                             v->curve_type == CURVE_SINGLETON);
                project_touch();
            }
            break;
        }
        case 5:
            // The last attribute is kept. Removal may be refused, and the record is freed only
            // after it has left the model.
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
            // Marks the project as modified without project_touch, so a step has to pick up the
            // new method without that call.
            set_modified();
            break;
        case 8: {
            const std::string res = std::to_string(g.pick(2, 700));
            // Only the last field is filled; the null ones mean no change to the others. The edit
            // points into the string res, which has to outlive the call below.
            VariableEdit edit{nullptr, nullptr, nullptr, nullptr, res.c_str()};
            variable_edit_apply(p->variables, v, edit);
            break;
        }
        case 9:
            // Nothing announces this change. The plan must notice by itself that the scale differs
            // from the one of the step before.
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

void random_inputs(Gen& g, Project* p) {
    // Goes through every variable, not only the inputs, so outputs too start each step from a
    // known value.
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        if (g.chance(5)) {
            // The first index off the grid equals the resolution: for 101 points these are 101 to
            // 104.
            v->value_index =
                static_cast<std::uint16_t>(v->resolution + g.pick(0, 3));  // off the grid
        } else {
            // Draws up to 2 beyond either bound, so values outside the variable's range are tried
            // too.
            variable_value_to_index(v, g.real(v->lower_bound - 2.0, v->upper_bound + 2.0));
        }
    }
}

// Everything a step writes, in a fixed order of the project's records.
std::vector<long> state_of(const Project* p) {
    std::vector<long> s;
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        s.push_back(v->value_index);
        s.push_back(v->eval_level);
        for (const Member* m : objlist_items<Member>(v->members)) {
            s.push_back(m->grade);
            // -1 marks a missing list and 0 an empty one. The count also keeps lists of different
            // length from lining up by chance with the numbers that follow.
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

// What a step shows to the outside, as opposed to state_of, which holds what it leaves in the
// model.
struct StepRecord {
    bool ok;
    std::vector<std::string> boxes;
    std::vector<std::uint32_t> messages;
};

StepRecord record(RecordingPlatform& platform, bool ok) {
    StepRecord r{ok, {}, {}};
    for (const RecordedBox& b : platform.boxes) {
        r.boxes.push_back(b.text);
    }
    for (const RecordedMessage& m : platform.messages) {
        // Only the message number is kept, in the order of sending; the other parts of a message
        // are not compared.
        r.messages.push_back(m.msg);
    }
    // Emptied here, so the next record holds only what its own step produced.
    platform.boxes.clear();
    platform.messages.clear();
    return r;
}

class PlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before any step, as each test steps its projects without initialising the
        // simulator itself.
        simulator_init();
        set_frame_window(fake_window(1));
    }
    void TearDown() override {
        simulator_shutdown();
        set_frame_window(nullptr);
        // Several tests change this global, and a test that runs afterwards would otherwise
        // inherit their scale.
        grade_levels = kDefaultGradeLevels;
    }
    RecordingPlatform platform;
};

struct StepResult {
    StepRecord record;
    std::vector<long> state;
};

// Twelve steps on the project made from `seed`, with the same inputs and
// edits whichever step function runs them.
std::vector<StepResult> run_steps(RecordingPlatform& platform, std::uint32_t seed,
                                  bool (*step)(Project*)) {
    // Set before the project is built, because the curves are drawn up to the full scale. Seeds
    // divisible by 7 get 1024 levels, those divisible by 11 get 16; 77 gets 1024, as the first
    // test wins.
    grade_levels = seed % 7 == 0 ? 1024 : (seed % 11 == 0 ? 16 : kDefaultGradeLevels);
    Project* p = project_create();
    Gen build(seed);
    random_project(build, p);
    // A generator of its own for edits and inputs, so their sequence does not depend on how many
    // numbers the building took. The product may wrap, which is defined for unsigned values.
    Gen g(seed * 7919u);
    std::vector<StepResult> results;
    for (int k = 0; k < 12; ++k) {
        // The first step always sees the project as built; each later one has a 40 percent chance
        // of an edit before it.
        if (k > 0 && g.chance(40)) {
            random_edit(g, p);
        }
        random_inputs(g, p);
        // The return value is stored first, and the boxes and messages are collected only once the
        // step is over.
        const bool ok = step(p);
        results.push_back({record(platform, ok), state_of(p)});
    }
    project_free(p);
    return results;
}

TEST_F(PlanTest, GivesWhatTheNodeWalkGivesOnGeneratedProjects) {
    int failed_steps = 0;
    int boxes = 0;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        // All steps of one project in a row: the plan's copies of node
        // grades are trusted from step to step, as in a run.
        const std::vector<StepResult> planned = run_steps(platform, seed, simulation_step);
        // Builds the project anew from the same seed, so nothing the planned run left behind can
        // reach this one.
        const std::vector<StepResult> walked = run_steps(platform, seed, simulation_step_walk);
        for (std::size_t k = 0; k < planned.size(); ++k) {
            // Enough to repeat a failure: the seed fixes the project, the edits and the inputs.
            // The ASSERTs stop at the first difference, because later steps build on it.
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(k);
            const StepRecord& a = planned[k].record;
            const StepRecord& b = walked[k].record;
            ASSERT_EQ(a.ok, b.ok) << where;
            ASSERT_EQ(a.boxes, b.boxes) << where;
            ASSERT_EQ(a.messages, b.messages) << where;
            ASSERT_EQ(planned[k].state, walked[k].state) << where;
            failed_steps += a.ok ? 0 : 1;
            boxes += static_cast<int>(a.boxes.size());
        }
    }
    // The generator must reach the failure paths, not only the plain case.
    EXPECT_GT(failed_steps, 0);
    EXPECT_GT(boxes, 0);
}

// After each kind of change the plan depends on, a planned step gives what
// a fresh walk gives at once after it.
TEST_F(PlanTest, AChangeBetweenStepsIsSeenByTheNextStep) {
    Project* p = project_create();
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
    Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* a = member(z, "a", {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
    member(z, "b", {{0, 0}, {60, 0}, {80, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    FuzzyOp* w = op(r, OP_WEIGHT, 1.0);
    FuzzyOp* low = rule(r, OP_AND, {lo}, a);
    // rule has linked the operator straight to the attribute. The link is taken out and the
    // weighting put in between, so that the grade passes through w.
    node_unlink(ruleset_member_node(r, a), low);
    node_link(w, low);
    node_link(ruleset_member_node(r, a), w);
    rule(r, OP_AND, {hi}, member_find(z, "b"));
    x->value_index = 30;  // lo 179, hi 77

    // Each change, and the grade of `a` it leads to.
    const std::vector<std::pair<std::function<void()>, Grade>> changes = {
        {[] {}, 179},
        {[&] {
             // 179 * 0.5 = 89.5, which rounds up to 90. The changes add up: each one starts from
             // the model that the previous ones left.
             w->param = 0.5;
             project_touch();
         },
         90},
        {[&] {
             // With 100 at the left end, lo falls to 100 * 70 / 100 = 70 at index 30, and half of
             // that is 35.
             static_cast<MBPoint*>(lo->points->head->data)->y = 100;
             project_touch();
         },
         35},
        {[&] {
             z->defuzzify_method = DEFUZZ_MAX_LEFT;
             set_modified();
         },
         35},
        {[&] {
             low->op_type = 9;  // error 31: the step fails
             project_touch();
         },
         0},
        {[&] {
             low->op_type = OP_AND;
             project_touch();
         },
         35},
        {[&] {
             // A walk elsewhere leaves the node with another grade.
             const Grade kept = lo->grade;
             lo->grade = 7;
             evaluate_node(low);
             lo->grade = kept;
         },
         35},
        {[&] { grade_levels = 31; }, 15},  // grades above the new scale stay as read
    };
    for (const auto& [change, grade] : changes) {
        change();
        const bool planned = simulation_step(p);
        // Saved now, because the walk below runs on the same project and writes the same fields.
        const Grade planned_a = a->grade;
        const std::vector<long> planned_state = state_of(p);
        EXPECT_EQ(simulation_step_walk(p), planned);
        EXPECT_EQ(state_of(p), planned_state);
        // In the failing step the grade in the table is only a placeholder; there just the
        // agreement of both paths is checked.
        if (planned) {
            EXPECT_EQ(planned_a, grade);
        }
    }
    project_free(p);
}

// A null entry among an attribute's sources fails the step in either path
// with the same message; the attributes before it keep their new grades.
TEST_F(PlanTest, ANullSourceFailsTheStepInBothPaths) {
    Project* p = project_create();
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
    Member* a = member(z, "a", {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
    Member* b = member(z, "b", {{0, 0}, {60, 0}, {80, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    rule(r, OP_AND, {lo}, a);
    rule(r, OP_AND, {lo}, b);
    rule(r, OP_OR, {lo}, b);
    x->value_index = 30;  // lo 179
    // Two rules conclude b, so its list has a second, sound entry behind the one that is cleared.
    // The bad entry is the first to be met.
    ObjNode* entry = b->sources->head;
    void* kept = entry->data;
    entry->data = nullptr;
    std::vector<StepRecord> records;
    std::vector<std::vector<long>> states;
    for (bool (*step)(Project*) : {simulation_step, simulation_step_walk}) {
        // Both paths have to start from the same grades, and 7 shows afterwards which of them the
        // step wrote.
        a->grade = b->grade = 7;
        // The entry was cleared behind the model's back, so the plan has to be told before it is
        // used.
        project_touch();
        records.push_back(record(platform, step(p)));
        states.push_back(state_of(p));
        // 255 * 70 / 100 = 178.5, rounded up. This attribute is complete before the failure at the
        // next one, whose old grade stays.
        EXPECT_EQ(a->grade, 179);
        EXPECT_EQ(b->grade, 7);
    }
    // Restored before the project is freed, so that the model is whole again when it is taken
    // apart.
    entry->data = kept;
    EXPECT_FALSE(records[0].ok);
    EXPECT_FALSE(records[1].ok);
    EXPECT_EQ(records[0].boxes.size(), 1u);
    EXPECT_EQ(records[0].boxes, records[1].boxes);
    EXPECT_EQ(states[0], states[1]);
    project_free(p);
}

// A graph in which every level reads both nodes of the level below has 2^n
// paths; each node is still evaluated once, so the step ends.
TEST_F(PlanTest, SharedNodesAreEvaluatedOncePerWalk) {
    Project* p = project_create();
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* top = member(z, "top", {{0, 0}, {50, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    FuzzyOp* left = op(r, OP_AND);
    FuzzyOp* right = op(r, OP_OR);
    node_link(left, ruleset_member_node(r, hi));
    node_link(right, ruleset_member_node(r, hi));
    // 60 levels give 2^60 paths to the bottom, more than could ever be walked one by one, but only
    // two nodes per level.
    for (int level = 0; level < 60; ++level) {
        FuzzyOp* l = op(r, OP_AND);
        FuzzyOp* q = op(r, OP_PRODUCT);
        for (FuzzyOp* n : {l, q}) {
            node_link(n, left);
            node_link(n, right);
        }
        left = l;
        right = q;
    }
    FuzzyOp* last = op(r, OP_OR);
    node_link(last, left);
    node_link(last, right);
    node_link(ruleset_member_node(r, top), last);
    // Makes hi 255, the full scale. AND, OR and product all return 255 for inputs of 255, so this
    // value must arrive at the top unchanged.
    x->value_index = 100;
    for (auto* step : {simulation_step, simulation_step_walk}) {
        // Reset before each path, so the second cannot pass on the grade that the first one left.
        top->grade = 0;
        ASSERT_TRUE(step(p));
        EXPECT_EQ(top->grade, 255);
    }
    project_free(p);
}

}  // namespace
