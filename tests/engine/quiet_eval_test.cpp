// The quiet evaluation against the step: on generated projects (those of
// the plan's differential test, with edits between the steps) it must give
// what simulation_step then leaves in the model, bit for bit, and leave the
// project exactly as it was: no grade, value, level or node written, no
// message, no box, the revision unchanged.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/generated_projects.h"
#include "engine/quiet_eval.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using namespace builder;
using namespace generated;

// Every field a step or an ordering may write, and the working fields of
// the walk besides.
std::vector<long> everything(const Project* p) {
    std::vector<long> s = state_of(p);
    for (const RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            s.push_back(static_cast<long>(n->eval_stamp));
        }
    }
    s.push_back(static_cast<long>(project_revision(p)));
    return s;
}

std::vector<std::uint16_t> indices_of(const Project* p) {
    std::vector<std::uint16_t> v;
    for (const Variable* in : quiet_inputs(*p)) {
        v.push_back(in->value_index);
    }
    return v;
}

bool is_order_box(const std::string& text) {
    return text.find("unbekannten Ausgabetyp") != std::string::npos;
}

class QuietEval : public ::testing::Test {
  protected:
    void SetUp() override { set_frame_window(fake_window(1)); }
    void TearDown() override {
        set_frame_window(nullptr);
        grade_levels = kDefaultGradeLevels;
    }

    // The quiet evaluation at `indices` changes nothing and says nothing.
    void expect_quiet(const Project* p, const std::vector<std::uint16_t>& indices, QuietResult* r,
                      const std::string& where) {
        const std::vector<long> before = everything(p);
        std::vector<std::uint8_t> bytes;
        const int written = project_write_bytes(p, &bytes);
        const std::size_t boxes = platform.boxes.size();  // the writer's own
        const std::size_t messages = platform.messages.size();
        evaluate_quietly_at(*p, indices, r);
        EXPECT_EQ(platform.boxes.size(), boxes) << where;
        EXPECT_EQ(platform.messages.size(), messages) << where;
        EXPECT_EQ(everything(p), before) << where;
        std::vector<std::uint8_t> after;
        EXPECT_EQ(project_write_bytes(p, &after), written) << where;
        EXPECT_EQ(after, bytes) << where;
        platform.boxes.clear();
        platform.messages.clear();
    }

    void agree_on(void (*make)(Gen&, Project*), std::uint32_t seeds, int* failed, int* with_error);

    RecordingPlatform platform;
};

// What the step left equals what the quiet evaluation said it would.
void expect_same(const Project* p, const QuietResult& r, bool ok, int evaluation_boxes,
                 const std::string& where) {
    ASSERT_EQ(r.ok(), ok) << where;
    EXPECT_EQ(r.error() != 0, evaluation_boxes > 0) << where;
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        ASSERT_EQ(r.index_of(v), v->value_index) << where << " " << v->name;
        EXPECT_EQ(r.value_of(v), variable_index_to_value(v)) << where;
        for (const Member* m : objlist_items<Member>(v->members)) {
            ASSERT_EQ(r.grade_of(m), m->grade) << where << " " << v->name << "." << m->name;
        }
    }
    for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
            ASSERT_EQ(r.firing_of(n), n->grade) << where << " " << rs->name;
        }
    }
    std::size_t k = 0;
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (v->kind == VAR_OUTPUT && k < r.outputs().size() && r.outputs()[k].variable == v) {
            EXPECT_EQ(r.outputs()[k].index, v->value_index) << where;
            EXPECT_EQ(r.outputs()[k].value, variable_index_to_value(v)) << where;
            ++k;
        }
    }
    EXPECT_EQ(k, r.outputs().size()) << where;
}

// Twelve steps on each project `make` builds from the seeds 1 … `seeds`,
// each checked against the quiet evaluation before it; counts the failed
// steps and the evaluations that would have shown a message.
void QuietEval::agree_on(void (*make)(Gen&, Project*), std::uint32_t seeds, int* failed,
                         int* with_error) {
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        Project* p = project_create();
        ASSERT_EQ(project_new(p, "", "", ""), 1);  // the writer wants a description block
        grade_levels = seed % 7 == 0 ? 1024 : (seed % 11 == 0 ? 16 : kDefaultGradeLevels);
        simulator_init(p);
        Gen build(seed);
        make(build, p);
        Gen g(seed * 7919u);
        QuietResult elsewhere;
        QuietResult r;
        for (int k = 0; k < 12; ++k) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(k);
            if (k > 0 && g.chance(40)) {
                random_edit(g, p);
            }
            // One evaluation at other inputs first: nothing of it may stay.
            std::vector<std::uint16_t> other = indices_of(p);
            for (std::uint16_t& i : other) {
                i = static_cast<std::uint16_t>(g.pick(0, 1100));
            }
            expect_quiet(p, other, &elsewhere, where);
            random_inputs(g, p);
            expect_quiet(p, indices_of(p), &r, where);
            const bool ok = simulation_step(p);
            int evaluation_boxes = 0;
            for (const RecordedBox& b : platform.boxes) {
                evaluation_boxes += is_order_box(b.text) ? 0 : 1;
            }
            if (r.order_failed()) {
                EXPECT_FALSE(ok) << where;
                evaluation_boxes = 0;  // "Simulator: Datenübernahmefehler"
            } else {
                expect_same(p, r, ok, evaluation_boxes, where);
            }
            *failed += ok ? 0 : 1;
            *with_error += r.error() != 0 ? 1 : 0;
            platform.boxes.clear();
            platform.messages.clear();
            if (::testing::Test::HasFatalFailure()) {
                project_free(p);
                return;
            }
        }
        project_free(p);
    }
}

TEST_F(QuietEval, GivesWhatTheStepLeavesAndChangesNothing) {
    int failed = 0;
    int with_error = 0;
    agree_on(random_project, 2000, &failed, &with_error);
    // The generator must reach the failure paths, not only the plain case.
    EXPECT_GT(failed, 0);
    EXPECT_GT(with_error, 0);
}

// The same over grids of conditions, whose rules the step visits by the
// attributes above 0 and whose nodes the evaluation takes from the model's.
TEST_F(QuietEval, GivesWhatTheStepLeavesOnGridsOfConditions) {
    int failed = 0;
    int with_error = 0;
    agree_on(random_grid_project, 400, &failed, &with_error);
    EXPECT_GT(failed, 0);
}

// Inputs are taken as the step would put them on the grid, and what the
// evaluation needs from the last step (an output without active rules
// keeps its value) comes from the project as it stands.
TEST_F(QuietEval, TakesRealInputsAndThePreviousStepFromTheProject) {
    Project* p = project_create();
    simulator_init(p);
    Variable* x = variable(p, "x", VAR_INPUT, 101, 0.0, 10.0);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* hi = member(x, "hi", {{0, 0}, {50, 0}, {100, 255}});
    Member* a = member(z, "a", {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    FuzzyOp* rule_node = rule(r, OP_AND, {hi}, a);
    z->value_index = 77;

    struct Case {
        double x;
        std::uint16_t index;  // of x
        Grade hi;
        std::uint16_t z;
    };
    const Case cases[] = {
        {-3.0, 0, 0, 77},    // below the bounds: nothing fires, z keeps its value
        {2.5, 25, 0, 77},    //
        {7.5, 75, 127, 20},  // 50 + 25 × 5.1 + 0.5 just below 128
        {99.0, 100, 255, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const double values[] = {c.x};
        const QuietResult q = evaluate_quietly(*p, values);
        ASSERT_TRUE(q.ok());
        EXPECT_EQ(q.error(), 0);
        EXPECT_EQ(q.index_of(x), c.index);
        EXPECT_EQ(q.grade_of(hi), c.hi);
        EXPECT_EQ(q.firing_of(rule_node), c.hi);
        EXPECT_EQ(q.index_of(z), c.z);
        ASSERT_EQ(q.outputs().size(), 1u);
        EXPECT_EQ(q.outputs()[0].variable, z);
        EXPECT_EQ(q.outputs()[0].index, c.z);
        EXPECT_EQ(q.outputs()[0].value, z->lower_bound + c.z * z->step);
    }
    EXPECT_EQ(x->value_index, 0);
    EXPECT_EQ(z->value_index, 77);
    EXPECT_EQ(hi->grade, 0);
    EXPECT_TRUE(platform.boxes.empty());
    project_free(p);
}

// The messages a step would show come back as the code of the first; a
// failing ordering as order_failed.
TEST_F(QuietEval, ReportsFailuresWithoutShowingThem) {
    Project* p = project_create();
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
    Member* a = member(z, "a", {{0, 0}, {50, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    FuzzyOp* broken = rule(r, OP_AND, {hi}, a);
    const std::uint16_t at[] = {60};

    QuietResult q;
    broken->op_type = 9;
    project_touch();
    EXPECT_FALSE(evaluate_quietly_at(*p, at, &q));
    EXPECT_EQ(q.error(), kErrUnknownOperator);

    broken->op_type = OP_GAMMA;
    broken->param = 1.5;  // the product 0 to the power −0.5 cannot be formed
    project_touch();
    const std::uint16_t zero[] = {0};
    EXPECT_TRUE(evaluate_quietly_at(*p, zero, &q));
    EXPECT_EQ(q.error(), kErrText);

    x->kind = VAR_UNCONNECTED;  // no input: nothing can be placed
    project_touch();
    EXPECT_FALSE(evaluate_quietly_at(*p, at, &q));
    EXPECT_TRUE(q.order_failed());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(platform.messages.empty());
    project_free(p);
}

}  // namespace
