// The network plan without a window: box sizes, lines, hit tests, the
// halves that give a line its direction, what a line makes or removes, and
// the tools.

#include "ruleeditors/plan_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "ruleeditors/plan_geometry.h"
#include "shell/commands.h"
#include "support/project_builder.h"
#include "support/qt_print.h"
#include "widgets/drawing_tools.h"

namespace {

constexpr int kCw = 8;
constexpr int kCh = 16;

// Inputs x (x1, x2) and y (y1), output z (z1); two ANDs a and b and a
// weighting w, each node at its own place, sized as the plan sizes them.
class PlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        project = project_create();
        x = builder::variable(project, "x", {"x1", "x2"});
        y = builder::variable(project, "y", {"y1"});
        z = builder::variable(project, "z", {"z1"});
        r = builder::rule_set(project, "r", {x, y}, {z});
        x1 = builder::node(r, x, "x1");
        x2 = builder::node(r, x, "x2");
        y1 = builder::node(r, y, "y1");
        z1 = builder::node(r, z, "z1");
        a = ruleset_add_operator(r, OP_AND);
        b = ruleset_add_operator(r, OP_AND);
        w = ruleset_add_operator(r, OP_WEIGHT);
        plan_size_nodes(r, kCw, kCh);
        int y_pos = 0;
        for (FuzzyOp* n : {x1, x2, y1, a, b, w, z1}) {
            n->col = 100;
            n->row = static_cast<std::int16_t>(y_pos);
            y_pos += 100;
        }
    }
    void TearDown() override {
        global_lock_mask = 0;
        project_free(project);
        EXPECT_TRUE(mem_clean()) << "blocks left allocated";
    }

    // A point in the left half, the middle or the right half of a box.
    static QPoint left(const FuzzyOp* n) { return {n->col + 1, n->row + 5}; }
    static QPoint middle(const FuzzyOp* n) { return {n->col + n->box_width / 2, n->row + 5}; }
    static QPoint right(const FuzzyOp* n) { return {n->col + n->box_width - 1, n->row + 5}; }

    std::string name(const FuzzyOp* n) const {
        const std::pair<const FuzzyOp*, const char*> names[] = {
            {x1, "x1"}, {x2, "x2"}, {y1, "y1"}, {z1, "z1"}, {a, "a"}, {b, "b"}, {w, "w"}};
        for (const auto& [node, text] : names) {
            if (node == n) {
                return text;
            }
        }
        return "-";
    }

    Project* project = nullptr;
    Variable *x = nullptr, *y = nullptr, *z = nullptr;
    RuleSet* r = nullptr;
    FuzzyOp *x1 = nullptr, *x2 = nullptr, *y1 = nullptr, *z1 = nullptr;
    FuzzyOp *a = nullptr, *b = nullptr, *w = nullptr;
};

TEST_F(PlanTest, BoxesFollowTheKindOfNode) {
    EXPECT_EQ(node_box_size(x1, kCw, kCh), QSize(22 * kCw, 3 * kCh));
    EXPECT_EQ(node_box_size(z1, kCw, kCh), QSize(22 * kCw, 3 * kCh));
    EXPECT_EQ(node_box_size(a, kCw, kCh), QSize(5 * kCw, 2 * kCh));
    EXPECT_EQ(node_box_size(w, kCw, kCh), QSize(7 * kCw, 2 * kCh));
    // An unknown operator keeps its box, or gets the operator's.
    a->op_type = 17;
    a->box_width = 33;
    a->box_height = 11;
    EXPECT_EQ(node_box_size(a, kCw, kCh), QSize(33, 11));
    a->box_width = 0;
    EXPECT_EQ(node_box_size(a, kCw, kCh), QSize(5 * kCw, 2 * kCh));

    // The middle of an attribute node lies ch / 4 below its box's middle.
    EXPECT_EQ(node_middle_y(x1, kCh), x1->row + 24 + 4);
    EXPECT_EQ(node_middle_y(w, kCh), w->row + 16);
}

TEST_F(PlanTest, LinesRunFromTheConsumerToTheSourcesRightEdge) {
    ASSERT_EQ(node_link(a, x1), MODEL_OK);
    ASSERT_EQ(node_link(a, y1), MODEL_OK);
    ASSERT_EQ(node_link(w, a), MODEL_OK);
    ASSERT_EQ(node_link(z1, w), MODEL_OK);
    const std::vector<PlanLine> lines = plan_lines(r, kCh);
    ASSERT_EQ(lines.size(), 4u);
    // In node order: z1 (an output node comes before the operators), from
    // its middle to the weighting's right edge.
    EXPECT_EQ(lines[0].from, QPoint(100, z1->row + 24 + 4));
    EXPECT_EQ(lines[0].to, QPoint(100 + 7 * kCw, w->row + 16));
    // a's two inputs (sorted by row: x1, y1) at a third and two thirds of its
    // height, to the attributes' right edge at their middle.
    const int right_edge = 100 + 22 * kCw;
    EXPECT_EQ(lines[1].from, QPoint(100, a->row + 32 / 3));
    EXPECT_EQ(lines[1].to, QPoint(right_edge, x1->row + 28));
    EXPECT_EQ(lines[2].from, QPoint(100, a->row + 2 * 32 / 3));
    EXPECT_EQ(lines[2].to, QPoint(right_edge, y1->row + 28));
    EXPECT_EQ(lines[3].from, QPoint(100, w->row + 16));
    EXPECT_EQ(lines[3].to, QPoint(100 + 5 * kCw, a->row + 16));
}

TEST_F(PlanTest, HitTestFindsTheTopmostBox) {
    EXPECT_EQ(plan_node_at(r, middle(a)), a);
    EXPECT_EQ(plan_node_at(r, QPoint(99, a->row + 5)), nullptr);
    EXPECT_EQ(plan_node_at(r, QPoint(100 + 5 * kCw, a->row + 5)), nullptr);
    // b moved over a: b, the later node, is on top.
    b->row = a->row;
    EXPECT_EQ(plan_node_at(r, middle(a)), b);
    EXPECT_EQ(plan_node_at(nullptr, middle(a)), nullptr);
}

// Which edge a line stands for, by roles and halves.
TEST_F(PlanTest, LineRulesGiveTheEdgeByRolesAndHalves) {
    enum Half { L, M, R };
    const struct {
        FuzzyOp* start;
        Half from;
        FuzzyOp* end;
        Half to;
        const char* edge;  // "source>target" or "refused"
    } cases[] = {
        {x1, R, a, L, "x1>a"},
        {x1, L, a, L, "refused"},
        {x1, R, a, R, "refused"},
        {x1, R, z1, L, "x1>z1"},
        {x1, R, x2, L, "refused"},
        {a, L, x1, R, "x1>a"},
        {a, R, x1, R, "refused"},
        {a, R, b, L, "a>b"},
        {a, L, b, R, "b>a"},
        // The middle counts as the right half of the start...
        {a, M, b, L, "a>b"},
        {a, M, b, R, "refused"},
        // ... and as either half of the end.
        {a, R, b, M, "a>b"},
        {a, L, b, M, "b>a"},
        {a, R, z1, L, "a>z1"},
        {a, L, z1, L, "refused"},
        {z1, L, a, R, "a>z1"},
        {z1, L, y1, R, "y1>z1"},
        {z1, R, a, R, "refused"},
        {z1, L, z1, R, "refused"},
        {a, L, a, R, "refused"},
    };
    auto at = [](const FuzzyOp* n, Half h) {
        return h == L ? left(n) : h == M ? middle(n) : right(n);
    };
    for (const auto& c : cases) {
        FuzzyOp* s = c.start;
        FuzzyOp* e = c.end;
        const PlanEdge edge = plan_line_edge(s, at(s, c.from), e, at(e, c.to));
        const std::string got =
            edge.source ? name(edge.source) + ">" + name(edge.target) : std::string("refused");
        EXPECT_EQ(got, c.edge) << name(s) << " " << c.from << " -> " << name(e) << " " << c.to;
    }
    EXPECT_EQ(plan_line_edge(nullptr, QPoint(), a, left(a)).source, nullptr);
}

TEST_F(PlanTest, ALineMakesTheEdgeAndTheSameLineRemovesIt) {
    EXPECT_EQ(plan_line(r, x1, right(x1), a, left(a)), LineOutcome::Made);
    EXPECT_TRUE(nodes_joined(x1, a));
    EXPECT_EQ(objlist_first(a->inputs), x1);
    EXPECT_EQ(plan_line(r, x1, right(x1), a, left(a)), LineOutcome::Removed);
    EXPECT_FALSE(nodes_joined(x1, a));
    EXPECT_TRUE(objlist_is_empty(a->inputs));

    // From the output attribute to the operator: the edge operator -> z1,
    // removed again by the line drawn the other way.
    EXPECT_EQ(plan_line(r, z1, left(z1), a, right(a)), LineOutcome::Made);
    EXPECT_EQ(objlist_first(z1->member->sources), a);
    EXPECT_EQ(plan_line(r, a, right(a), z1, left(z1)), LineOutcome::Removed);
    EXPECT_TRUE(objlist_is_empty(z1->member->sources));

    // A second input into a weighting is refused; the first stays.
    EXPECT_EQ(plan_line(r, a, right(a), w, left(w)), LineOutcome::Made);
    EXPECT_EQ(plan_line(r, b, right(b), w, left(w)), LineOutcome::Refused);
    EXPECT_EQ(objlist_count(w->inputs), 1);
    EXPECT_EQ(objlist_first(w->inputs), a);

    // A line between two nodes joined the other way round removes nothing.
    EXPECT_EQ(plan_line(r, w, right(w), a, left(a)), LineOutcome::Refused);
    EXPECT_TRUE(nodes_joined(a, w));

    // On the background, or with both ends on one node: refused.
    EXPECT_EQ(plan_line(r, x1, right(x1), nullptr, QPoint(0, 0)), LineOutcome::Refused);
    EXPECT_EQ(plan_line(r, a, left(a), a, right(a)), LineOutcome::Refused);
}

TEST_F(PlanTest, LocksRefuseLinesAndRemovals) {
    ASSERT_EQ(node_link(a, x1), MODEL_OK);
    r->lock_flags = RS_LOCK_RULES;
    EXPECT_EQ(plan_line(r, y1, right(y1), a, left(a)), LineOutcome::Locked);
    EXPECT_EQ(plan_line(r, x1, right(x1), a, left(a)), LineOutcome::Locked);
    EXPECT_EQ(plan_line(r, x1, right(x1), nullptr, QPoint()), LineOutcome::Locked);
    EXPECT_EQ(objlist_count(a->inputs), 1);

    // The removal lock refuses taking the edge away, not making one.
    r->lock_flags = RS_LOCK_REMOVE;
    EXPECT_EQ(plan_line(r, x1, right(x1), a, left(a)), LineOutcome::Locked);
    EXPECT_EQ(plan_line(r, y1, right(y1), a, left(a)), LineOutcome::Made);
    EXPECT_EQ(objlist_count(a->inputs), 2);

    // A running simulation holds the removal lock too.
    r->lock_flags = 0;
    set_sim_locks(true);
    EXPECT_EQ(plan_line(r, y1, right(y1), a, left(a)), LineOutcome::Locked);
    set_sim_locks(false);
    EXPECT_EQ(plan_line(r, y1, right(y1), a, left(a)), LineOutcome::Removed);
}

TEST(PlanTools, RightClicksCycleAndToolsPlaceTheirOperators) {
    std::vector<int> cycle{CMD_DRAW_WEIGHTING};
    for (int i = 0; i < 9; ++i) {
        cycle.push_back(next_plan_tool(cycle.back()));
    }
    EXPECT_EQ(cycle, (std::vector<int>{49, 42, 43, 44, 45, 46, 47, 48, 49, 42}));
    EXPECT_EQ(next_plan_tool(50), CMD_DRAW_CONNECTION);

    const std::pair<int, std::int16_t> tools[] = {
        {CMD_DRAW_CONNECTION, -1},      {CMD_DRAW_AND, OP_AND},          {CMD_DRAW_OR, OP_OR},
        {CMD_DRAW_AVERAGE, OP_AVERAGE}, {CMD_DRAW_PRODUCT, OP_PRODUCT},  {CMD_DRAW_SUM, OP_SUM},
        {CMD_DRAW_GAMMA, OP_GAMMA},     {CMD_DRAW_WEIGHTING, OP_WEIGHT}, {CMD_DRAW_PLACE, -1},
    };
    for (const auto& [tool, op_type] : tools) {
        EXPECT_EQ(tool_op_type(tool), op_type) << tool;
    }
}

}  // namespace
