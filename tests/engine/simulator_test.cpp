// Simulation steps on small projects built with the model operations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/simulator.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using namespace builder;

// Text of the box a step shows when the evaluation order cannot be built. `box_texts()` and the
// direct comparisons match it exactly, umlaut included.
const char* const kTransferFailed = "Simulator: Datenübernahmefehler";

class Step : public ::testing::Test {
  protected:
    void SetUp() override {
        set_frame_window(fake_window(1));
        project = project_create();
        simulator_init(project);
    }
    void TearDown() override {
        simulator_shutdown(project);
        project_free(project);
        set_frame_window(nullptr);
    }

    // x and y on [0, 100] (resolution 101, so index = value) with "lo" and
    // "hi" ramps; z with the triangles "small" at 20 and "large" at 80.
    void controller() {
        // The ramps make grades easy to check by hand: at index v, "hi" is v * 255 / 100 and "lo"
        // is its complement to 255, so v = 20 gives 51 and 204.
        x = variable(project, "x", VAR_INPUT, 101);
        y = variable(project, "y", VAR_INPUT, 101);
        z = variable(project, "z", VAR_OUTPUT, 101);
        for (Variable* v : {x, y}) {
            member(v, "lo", {{0, 255}, {100, 0}});
            member(v, "hi", {{0, 0}, {100, 255}});
        }
        // The two triangles do not overlap: "small" ends at 40 and "large" starts at 60. The
        // expected centres of z can therefore be worked out from two separate areas.
        small = member(z, "small", {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
        large = member(z, "large", {{0, 0}, {60, 0}, {80, 255}, {100, 0}});
        rules = rule_set(project, "R", {x, y}, {z});
        rule(rules, OP_AND, {member_find(x, "lo"), member_find(y, "lo")}, small);
        rule(rules, OP_AND, {member_find(x, "hi"), member_find(y, "hi")}, large);
    }

    // The variables of the last evaluation order, in order.
    std::vector<Variable*> order() const {
        const std::vector<Variable*>* o = simulator_order(project);
        return o ? *o : std::vector<Variable*>{};
    }

    std::vector<std::string> box_texts() const {
        std::vector<std::string> t;
        for (const RecordedBox& b : platform.boxes) {
            t.push_back(b.text);
        }
        return t;
    }

    // A member of the fixture, and so new for each test: the records start empty and hold only
    // what that test caused.
    RecordingPlatform platform;
    Project* project = nullptr;
    // Filled by `controller()` or by the test itself. The project owns what they point to, so they
    // dangle once it is freed and must be assigned again.
    Variable *x = nullptr, *y = nullptr, *z = nullptr;
    Member *small = nullptr, *large = nullptr;
    RuleSet* rules = nullptr;
};

TEST_F(Step, EvaluatesAndNotifies) {
    controller();
    z->window = fake_window(7);
    x->window = fake_window(8);
    y->window = fake_window(9);
    platform.iconic.push_back(y->window);
    Variable* idle = variable(project, "idle", VAR_UNCONNECTED);
    idle->window = fake_window(10);

    x->value_index = 20;  // lo 204, hi 51
    y->value_index = 40;  // lo 153, hi 102
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(small->grade, 153);
    EXPECT_EQ(large->grade, 51);
    EXPECT_EQ(z->value_index, 38);
    EXPECT_EQ(objlist_count(small->result_points), 5);  // z's window is open

    const auto changed = platform.messages_of(UM_VALUES_CHANGED);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].window, x->window);
    EXPECT_EQ(changed[1].window, z->window);
    for (const RecordedMessage& m : changed) {
        EXPECT_EQ(m.wparam, 1u);
        EXPECT_EQ(m.lparam, 0);
        EXPECT_FALSE(m.posted);
    }
    // The frame hears of the step last, after every variable window.
    ASSERT_EQ(platform.messages.size(), 3u);
    const RecordedMessage& cycle = platform.messages.back();
    EXPECT_EQ(cycle.msg, UM_SIM_CYCLE);
    EXPECT_EQ(cycle.window, fake_window(1));
    EXPECT_EQ(cycle.wparam, 0u);
    EXPECT_EQ(cycle.lparam, 0);
    EXPECT_FALSE(cycle.posted);
    EXPECT_TRUE(platform.boxes.empty());

    ASSERT_EQ(order().size(), 3u);
    EXPECT_EQ(x->eval_level, 0);
    EXPECT_EQ(z->eval_level, 1);
    EXPECT_EQ(idle->eval_level, -1);
}

// Once the order list exists, a step without open windows allocates nothing.
TEST_F(Step, RepeatedStepsAllocateNothing) {
    controller();
    // This first step builds the order list, so its allocations must fall before the snapshot.
    ASSERT_TRUE(simulation_step(project));
    const MemStats before = mem_stats();
    for (int v = 0; v <= 100; v += 10) {
        x->value_index = static_cast<std::uint16_t>(v);
        ASSERT_TRUE(simulation_step(project));
    }
    // The allocation count also catches blocks that are allocated and freed again within a step;
    // the used blocks alone would show only what is left over.
    EXPECT_EQ(mem_stats().alloc_count, before.alloc_count);
    EXPECT_EQ(mem_stats().used_blocks, before.used_blocks);
}

TEST_F(Step, RulesConcludingOneAttributeCombineByMaximum) {
    controller();
    rule(rules, OP_OR, {member_find(x, "hi")}, small);
    x->value_index = 60;  // hi 153
    y->value_index = 16;  // lo 214
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(small->grade, 153);                       // max(AND(102, 214) = 102, 153)
    EXPECT_EQ(objlist_count(small->result_points), 0);  // no window, no clipped curve
}

TEST_F(Step, OutputWithoutActivationKeepsItsValue) {
    controller();
    // Each rule has one input at 0: "lo" of x is 0 at index 100 and "hi" of y is 0 at index 0.
    // With no area there is no centre to compute, so z keeps its 42.
    x->value_index = 100;
    y->value_index = 0;
    z->value_index = 42;
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(small->grade, 0);
    EXPECT_EQ(large->grade, 0);
    EXPECT_EQ(z->value_index, 42);
}

TEST_F(Step, ProjectWithoutRuleSetsStillNotifies) {
    Variable* v = variable(project, "x", VAR_INPUT);
    v->window = fake_window(3);
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(platform.messages_of(UM_VALUES_CHANGED).size(), 1u);
    EXPECT_EQ(platform.messages_of(UM_SIM_CYCLE).size(), 1u);
    ASSERT_NE(simulator_order(project), nullptr);
    EXPECT_EQ(simulator_order(project)->size(), 0u);
}

TEST_F(Step, OrderingFailures) {
    Variable* z_only = variable(project, "z", VAR_OUTPUT);
    rule_set(project, "R", {}, {z_only});
    platform.focus = fake_window(5);
    EXPECT_FALSE(simulation_step(project));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, kTransferFailed);
    EXPECT_EQ(platform.boxes[0].owner, fake_window(5));
    EXPECT_EQ(platform.boxes[0].caption, kAppTitle);
    EXPECT_EQ(platform.boxes[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(simulator_order(project), nullptr);

    simulator_shutdown(project);
    variable(project, "x", VAR_INPUT);
    EXPECT_FALSE(simulation_step(project));
    EXPECT_EQ(box_texts(),
              (std::vector<std::string>{kTransferFailed,
                                        "simulator_acceptrules: Simulator nicht initialisiert\n",
                                        kTransferFailed}));
}

TEST_F(Step, ChainThroughAnIntermediate) {
    x = variable(project, "x", VAR_INPUT, 101);
    Variable* m = variable(project, "m", VAR_INTERMEDIATE, 101);
    z = variable(project, "z", VAR_OUTPUT, 101);
    Member* x_hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* m_a = member(m, "a", {{0, 0}, {100, 255}});
    Member* z_a = member(z, "a", {{0, 0}, {50, 255}, {100, 0}});
    // Listed before A so that B can only run in the second pass; it reads x
    // too, and takes the larger level of its inputs.
    RuleSet* b = rule_set(project, "B", {x, m}, {z});
    RuleSet* a = rule_set(project, "A", {x}, {m});
    rule(a, OP_WEIGHT, {x_hi}, m_a, 0.5);
    rule(b, OP_AND, {m_a}, z_a);
    // A marker: an intermediate passes on its grades only, so its value index must still be 33
    // after the step.
    m->value_index = 33;
    x->value_index = 100;

    ASSERT_TRUE(simulation_step(project));
    // 255 * 0.5 = 127.5, rounded up to 128. B's AND has a single input and hands the 128 on
    // unchanged.
    EXPECT_EQ(m_a->grade, 128);
    EXPECT_EQ(z_a->grade, 128);
    EXPECT_EQ(z->value_index, 50);
    EXPECT_EQ(m->value_index, 33);
    EXPECT_EQ(order(), (std::vector<Variable*>{x, m, z}));
    // A rule set takes the highest level among its inputs and its outputs lie one above: x 0, A 0,
    // m 1, B max(0, 1) = 1, z 2.
    EXPECT_EQ(m->eval_level, 1);
    EXPECT_EQ(z->eval_level, 2);
    EXPECT_EQ(a->eval_level, 0);
    EXPECT_EQ(b->eval_level, 1);
}

// A variable written by two rule sets stands in the order once for each;
// its last evaluation sees the rules of both.
TEST_F(Step, OutputOfTwoRuleSets) {
    x = variable(project, "x", VAR_INPUT, 101);
    y = variable(project, "y", VAR_INPUT, 101);
    z = variable(project, "z", VAR_OUTPUT, 101);
    Member* x_hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* y_hi = member(y, "hi", {{0, 0}, {100, 255}});
    Member* z_a = member(z, "a", {{0, 0}, {50, 255}, {100, 0}});
    rule(rule_set(project, "R1", {x}, {z}), OP_AND, {x_hi}, z_a);
    rule(rule_set(project, "R2", {y}, {z}), OP_AND, {y_hi}, z_a);
    x->value_index = 16;  // 40.8 -> 41
    y->value_index = 35;  // 89.25 -> 89
    ASSERT_TRUE(simulation_step(project));
    // The maximum of 41 and 89. Had the last evaluation of z seen R1 alone, 41 would stand here.
    EXPECT_EQ(z_a->grade, 89);
    EXPECT_EQ(order(), (std::vector<Variable*>{x, y, z, z}));
}

// Open windows get the clipped curves of intermediates and outputs alike;
// a curve that cannot be clipped takes those of its whole variable away,
// and the step goes on.
TEST_F(Step, ClippedCurvesOfOpenWindows) {
    x = variable(project, "x", VAR_INPUT, 101);
    Variable* m = variable(project, "m", VAR_INTERMEDIATE, 101);
    z = variable(project, "z", VAR_OUTPUT, 101);
    Member* x_hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* m_a = member(m, "a", {{0, 0}, {100, 255}});
    Member* z_a = member(z, "a", {{0, 0}, {50, 255}, {100, 0}});
    // Two vertices share x = 60, which makes a vertical edge. This is the curve that cannot be
    // clipped at 102.
    Member* z_b = member(z, "b", {{0, 0}, {60, 0}, {60, 10}, {100, 0}});
    rule(rule_set(project, "A", {x}, {m}), OP_AND, {x_hi}, m_a);
    RuleSet* b = rule_set(project, "B", {m}, {z});
    rule(b, OP_AND, {m_a}, z_a);
    rule(b, OP_AND, {m_a}, z_b);
    m->window = fake_window(4);
    z->window = fake_window(6);
    x->value_index = 40;  // 102
    ASSERT_TRUE(simulation_step(project));
    ASSERT_NE(m_a->result_points, nullptr);
    EXPECT_EQ(objlist_count(m_a->result_points), 3);  // (0, 0), (40, 102), (100, 102)
    EXPECT_EQ(z_a->result_points, nullptr);
    EXPECT_EQ(z_b->result_points, nullptr);
    // "a" cut at 102 has area 102 * (100 + 60) / 2 = 8160 around 50; "b" stays below the cut with
    // area 200 around 73.3. Together that gives about 50.6, rounded to 51. The value does not
    // depend on the lost `result_points`.
    EXPECT_EQ(z->value_index, 51);  // b's foot pulls the triangle's 50 to the right
    EXPECT_EQ(platform.messages_of(UM_VALUES_CHANGED).size(), 2u);
}

TEST_F(Step, CycleBetweenRuleSetsLeavesBothOutputs) {
    x = variable(project, "x", VAR_INPUT, 101);
    Variable* p = variable(project, "p", VAR_INTERMEDIATE, 101);
    Variable* q = variable(project, "q", VAR_INTERMEDIATE, 101);
    Member* x_hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* p_a = member(p, "a", {{0, 0}, {100, 255}});
    Member* q_a = member(q, "a", {{0, 0}, {100, 255}});
    // Each rule set waits for the other's output, so neither ever becomes ready. The step leaves
    // both out and still succeeds, without a box.
    RuleSet* one = rule_set(project, "Eins", {x, q}, {p});
    RuleSet* two = rule_set(project, "Zwei", {p}, {q});
    rule(one, OP_AND, {x_hi, q_a}, p_a);
    rule(two, OP_AND, {p_a}, q_a);
    // Markers no evaluation would give here: with x at 100 the grades show at once whether either
    // rule set ran.
    p_a->grade = 11;
    q_a->grade = 22;
    x->value_index = 100;
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(p_a->grade, 11);
    EXPECT_EQ(q_a->grade, 22);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Step, OutputOfUnknownKindIsReportedInEveryStep) {
    controller();
    Variable* odd = variable(project, "odd", VAR_OUTPUT, 101);
    member(odd, "a", {{0, 0}, {100, 255}});
    connect_output(rules, odd);
    // Changed only after the wiring, so the variable is connected as a regular output and is
    // unknown only to the step.
    odd->kind = 5;
    x->value_index = 20;
    y->value_index = 40;
    const char* const text =
        "Fehler bei der Simulation:\n\nDie Variable \"odd\"\nbesitzt einen unbekannten "
        "Ausgabetyp.";
    // Unlike an unknown operator, an unknown output kind does not fail the step: the box appears,
    // z is still computed, and the next step reports it again.
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(box_texts(), std::vector<std::string>{text});
    EXPECT_EQ(z->value_index, 38);
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(box_texts(), (std::vector<std::string>{text, text}));
}

TEST_F(Step, FailingNodeEndsTheStepWithoutNotice) {
    controller();
    z->window = fake_window(7);
    FuzzyOp* broken = rule(rules, OP_AND, {member_find(x, "hi")}, large);
    // No such operator. The markers below show that the failure leaves the concluded grade and the
    // output value as they were.
    broken->op_type = 7;
    z->value_index = 42;
    large->grade = 5;
    EXPECT_FALSE(simulation_step(project));
    EXPECT_EQ(box_texts(), std::vector<std::string>{
                               "Fehler bei der Simulation:\n\nDie Regelmenge \"R\"\nenthält "
                               "einen unbekannten Operator."});
    EXPECT_EQ(z->value_index, 42);
    EXPECT_EQ(large->grade, 5);
    EXPECT_TRUE(platform.messages.empty());
}

// A defuzzification that fails ends the step on the plan and on the walk
// alike: what comes after the output in the order keeps its old values and
// no window hears of the step.
TEST_F(Step, FailingDefuzzificationEndsTheStep) {
    struct Case {
        const char* what;
        void (*spoil)(Variable* z, Member* small);
    };
    const Case cases[] = {
        {"method 3", [](Variable* v, Member*) { v->defuzzify_method = 3; }},
        {"curve type 2", [](Variable* v, Member*) { v->curve_type = 2; }},
        {"an active curve without points", [](Variable*, Member* m) { set_points(m, {}); }},
        {"a singleton without points",
         [](Variable* v, Member* m) {
             v->curve_type = CURVE_SINGLETON;
             set_points(m, {});
         }},
    };
    for (auto* step : {simulation_step, simulation_step_walk}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            controller();
            Variable* w = variable(project, "w", VAR_OUTPUT, 101);
            Member* w_a = member(w, "a", {{0, 0}, {50, 255}, {100, 0}});
            connect_output(rules, w);
            rule(rules, OP_AND, {member_find(x, "lo")}, w_a);
            z->window = fake_window(7);
            c.spoil(z, small);
            project_touch();
            x->value_index = 20;
            y->value_index = 40;
            z->value_index = 42;
            w->value_index = 17;
            w_a->grade = 5;
            EXPECT_FALSE(step(project));
            EXPECT_EQ(order(), (std::vector<Variable*>{x, y, z, w}));
            EXPECT_EQ(small->grade, 153);  // z itself was evaluated
            EXPECT_EQ(z->value_index, 42);
            EXPECT_EQ(w_a->grade, 5);
            EXPECT_EQ(w->value_index, 17);
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_TRUE(platform.boxes.empty());
            project_free(project);
            project = project_create();
            simulator_init(project);
        }
    }
}

// An output attribute that no rule concludes gets 0 in every step, beside
// rules of one batch and beside a rule the plan hands to the node walk.
TEST_F(Step, AnAttributeNoRuleConcludesGetsZero) {
    for (auto* step : {simulation_step, simulation_step_walk}) {
        for (bool batch : {true, false}) {
            SCOPED_TRACE(batch);
            controller();
            if (!batch) {
                rule(rules, OP_GAMMA, {member_find(x, "hi"), member_find(y, "hi")}, large, 0.5);
            }
            Member* idle = member(z, "idle", {{0, 0}, {90, 0}, {95, 255}, {100, 0}});
            idle->grade = 99;
            x->value_index = 20;
            y->value_index = 40;
            ASSERT_TRUE(step(project));
            EXPECT_EQ(idle->grade, 0);
            EXPECT_EQ(small->grade, 153);
            project_free(project);
            project = project_create();
            simulator_init(project);
        }
    }
}

// A node cycle is refused by the editors but may come from a file.
TEST_F(Step, NodeCycleFailsTheStep) {
    controller();
    FuzzyOp* a = rule(rules, OP_AND, {member_find(x, "hi")}, large);
    FuzzyOp* b = op(rules, OP_OR);
    // Written straight into the input lists, so that a feeds b and b feeds a. Only these two
    // entries close the ring.
    objlist_append(a->inputs, b);
    objlist_append(b->inputs, a);
    EXPECT_FALSE(simulation_step(project));
    EXPECT_EQ(box_texts(), std::vector<std::string>{
                               "Fehler bei der Simulation:\n\nDie Regelmenge \"R\"\nenthält "
                               "unbekanntes Datenelement."});
    // Opens the ring again before `TearDown` frees the project.
    objlist_remove(a->inputs, b);
    objlist_remove(b->inputs, a);
}

TEST_F(Step, ValuesOutsideTheGridAreClamped) {
    controller();
    // At x = y = 100 only "large" is active, with its centre at 80. The grid now ends at 29, so
    // the result is held at that last index.
    z->resolution = 30;  // shorter than its curves: the result still fits the grid
    x->value_index = 100;
    y->value_index = 100;
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(z->value_index, 29);
}

}  // namespace
