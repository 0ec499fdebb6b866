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

#include "engine/evaluation.h"
#include "engine/generated_projects.h"
#include "engine/operators.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using namespace builder;
using namespace generated;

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
    void SetUp() override { set_frame_window(fake_window(1)); }
    void TearDown() override {
        set_frame_window(nullptr);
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
                                  bool (*step)(Project*),
                                  void (*make)(Gen&, Project*) = random_project,
                                  std::size_t* indexed = nullptr) {
    grade_levels = seed % 7 == 0 ? 1024 : (seed % 11 == 0 ? 16 : kDefaultGradeLevels);
    Project* p = project_create();
    simulator_init(p);
    Gen build(seed);
    make(build, p);
    Gen g(seed * 7919u);
    std::vector<StepResult> results;
    for (int k = 0; k < 12; ++k) {
        if (k > 0 && g.chance(40)) {
            random_edit(g, p);
        }
        random_inputs(g, p);
        const bool ok = step(p);
        results.push_back({record(platform, ok), state_of(p)});
        if (indexed && p->evaluation && p->evaluation->plan) {
            *indexed += plan_indexed_rules(*p->evaluation->plan);
        }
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

// Rule sets over the grid of conditions, where a step visits only the rules
// whose attributes are all above 0: the same, with nodes of rules that fired
// in one step and not in the next, weightings, rules concluding twice and
// rules of other shapes beside the grid.
TEST_F(PlanTest, GivesWhatTheNodeWalkGivesOnGridsOfConditions) {
    std::size_t indexed = 0;
    int failed_steps = 0;
    for (std::uint32_t seed = 1; seed <= 600; ++seed) {
        const std::vector<StepResult> planned =
            run_steps(platform, seed, simulation_step, random_grid_project, &indexed);
        const std::vector<StepResult> walked =
            run_steps(platform, seed, simulation_step_walk, random_grid_project);
        for (std::size_t k = 0; k < planned.size(); ++k) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(k);
            ASSERT_EQ(planned[k].record.ok, walked[k].record.ok) << where;
            ASSERT_EQ(planned[k].record.boxes, walked[k].record.boxes) << where;
            ASSERT_EQ(planned[k].record.messages, walked[k].record.messages) << where;
            ASSERT_EQ(planned[k].state, walked[k].state) << where;
            failed_steps += planned[k].record.ok ? 0 : 1;
        }
    }
    EXPECT_GT(indexed, 0u);
    EXPECT_GT(failed_steps, 0);
}

// After each kind of change the plan depends on, a planned step gives what
// a fresh walk gives at once after it.
TEST_F(PlanTest, AChangeBetweenStepsIsSeenByTheNextStep) {
    Project* p = project_create();
    simulator_init(p);
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
    Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* a = member(z, "a", {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
    member(z, "b", {{0, 0}, {60, 0}, {80, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    FuzzyOp* w = op(r, OP_WEIGHT, 1.0);
    FuzzyOp* low = rule(r, OP_AND, {lo}, a);
    node_unlink(ruleset_member_node(r, a), low);
    node_link(w, low);
    node_link(ruleset_member_node(r, a), w);
    rule(r, OP_AND, {hi}, member_find(z, "b"));
    x->value_index = 30;  // lo 179, hi 77

    // Each change, and the grade of `a` it leads to.
    const std::vector<std::pair<std::function<void()>, Grade>> changes = {
        {[] {}, 179},
        {[&] {
             w->param = 0.5;
             project_touch();
         },
         90},
        {[&] {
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
        const Grade planned_a = a->grade;
        const std::vector<long> planned_state = state_of(p);
        EXPECT_EQ(simulation_step_walk(p), planned);
        EXPECT_EQ(state_of(p), planned_state);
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
    simulator_init(p);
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
    ObjNode* entry = b->sources->head;
    void* kept = entry->data;
    entry->data = nullptr;
    std::vector<StepRecord> records;
    std::vector<std::vector<long>> states;
    for (bool (*step)(Project*) : {simulation_step, simulation_step_walk}) {
        a->grade = b->grade = 7;
        project_touch();
        records.push_back(record(platform, step(p)));
        states.push_back(state_of(p));
        EXPECT_EQ(a->grade, 179);
        EXPECT_EQ(b->grade, 7);
    }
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
    simulator_init(p);
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* top = member(z, "top", {{0, 0}, {50, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    FuzzyOp* left = op(r, OP_AND);
    FuzzyOp* right = op(r, OP_OR);
    node_link(left, ruleset_member_node(r, hi));
    node_link(right, ruleset_member_node(r, hi));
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
    x->value_index = 100;
    for (auto* step : {simulation_step, simulation_step_walk}) {
        top->grade = 0;
        ASSERT_TRUE(step(p));
        EXPECT_EQ(top->grade, 255);
    }
    project_free(p);
}

// Rules over many inputs (each loop length of its own), AND and OR, with
// and without a weighting, short and long runs: the plan gives what the walk
// gives.
TEST_F(PlanTest, RulesOverManyInputsGiveWhatTheWalkGives) {
    for (int arity = 2; arity <= 10; ++arity) {
        for (const std::int16_t type : {OP_AND, OP_OR}) {
            for (const bool weighted : {false, true}) {
                for (const int rules : {3, 300}) {
                    SCOPED_TRACE(::testing::Message()
                                 << arity << " inputs, op " << type
                                 << (weighted ? ", weighted, " : ", ") << rules << " rules");
                    std::vector<std::vector<long>> states;
                    for (bool (*step)(Project*) : {simulation_step, simulation_step_walk}) {
                        Project* p = project_create();
                        simulator_init(p);
                        Gen g(static_cast<std::uint32_t>(arity * 1000 + rules));
                        std::vector<Variable*> ins;
                        for (int k = 0; k < arity; ++k) {
                            Variable* v =
                                variable(p, ("x" + std::to_string(k)).c_str(), VAR_INPUT, 101);
                            member(v, "lo", {{0, 255}, {60, 0}, {100, 0}});
                            member(v, "hi", {{0, 0}, {40, 0}, {100, 255}});
                            ins.push_back(v);
                        }
                        Variable* z = variable(p, "z", VAR_OUTPUT, 101);
                        member(z, "a", {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
                        member(z, "b", {{0, 0}, {60, 0}, {80, 255}, {100, 0}});
                        RuleSet* r = rule_set(p, "R", {}, {z});
                        for (Variable* v : ins) {
                            connect_input(v, r);
                        }
                        for (int k = 0; k < rules; ++k) {
                            std::vector<Member*> terms;
                            for (Variable* v : ins) {
                                terms.push_back(g.chance(50) ? member_find(v, "lo")
                                                             : member_find(v, "hi"));
                            }
                            Member* out = member_find(z, g.chance(50) ? "a" : "b");
                            FuzzyOp* n = op(r, type);
                            for (Member* m : terms) {
                                node_link(n, ruleset_member_node(r, m));
                            }
                            node_link(ruleset_member_node(r, out), n);
                            if (weighted) {
                                FuzzyOp* w = op(r, OP_WEIGHT, g.real(0.0, 1.0));
                                node_unlink(ruleset_member_node(r, out), n);
                                node_link(w, n);
                                node_link(ruleset_member_node(r, out), w);
                            }
                        }
                        std::vector<long> all;
                        for (int s = 0; s < 6; ++s) {
                            for (Variable* v : ins) {
                                v->value_index = static_cast<std::uint16_t>(g.pick(0, 100));
                            }
                            EXPECT_TRUE(step(p));
                            const std::vector<long> st = state_of(p);
                            all.insert(all.end(), st.begin(), st.end());
                        }
                        states.push_back(all);
                        project_free(p);
                    }
                    EXPECT_EQ(states[0], states[1]);
                }
            }
        }
    }
}

}  // namespace
