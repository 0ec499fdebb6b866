// The automatic placement of a rule set's nodes and the first arrangement of
// the rule net, on projects built in code.

#include "layout/placement.h"

#include <gtest/gtest.h>

#include <utility>

#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"

namespace {

using Cell = std::pair<std::int16_t, std::int16_t>;

class PlacementTest : public ::testing::Test {
  protected:
    void SetUp() override { project = project_create(); }
    void TearDown() override {
        project_free(project);
        EXPECT_TRUE(mem_clean()) << "blocks left allocated";
    }

    static Cell cell(RuleSet* r, const Variable* v, const char* member) {
        const FuzzyOp* n = builder::node(r, v, member);
        return {n->col, n->row};
    }
    static Cell net(const Variable* v) { return {v->net_x, v->net_y}; }
    static Cell net(const RuleSet* r) { return {r->net_x, r->net_y}; }

    Project* project = nullptr;
};

// Inputs x (x1, x2) and y (y1), output z (z1), one AND of x1 and y1
// concluding z1.
TEST_F(PlacementTest, PlacesColumnsAndCentresRows) {
    Variable* x = builder::variable(project, "x", {"x1", "x2"});
    Variable* y = builder::variable(project, "y", {"y1"});
    Variable* z = builder::variable(project, "z", {"z1"});
    RuleSet* r = builder::rule_set(project, "r", {x, y}, {z});
    FuzzyOp* op = builder::rule(r, OP_AND, {member_find(x, "x1"), member_find(y, "y1")},
                                member_find(z, "z1"));
    place_node_cells(r);
    EXPECT_EQ(cell(r, x, "x1"), Cell(0, 0));
    EXPECT_EQ(cell(r, y, "y1"), Cell(0, 1));
    EXPECT_EQ(cell(r, z, "z1"), Cell(2, 1));
    EXPECT_EQ(cell(r, x, "x2"), Cell(0, 2));
    EXPECT_EQ(Cell(op->col, op->row), Cell(1, 1));
    // In pixels with cw 8, ch 16: the AND (2 ch high) at x = 8 * 30, y = 16 * 6 - 16.
    place_nodes(r, 8, 16);
    EXPECT_EQ(Cell(op->col, op->row), Cell(240, 80));
    // An attribute node (3 ch high) in column 0, row 2: y = 16 * 10 - 24 - 4.
    EXPECT_EQ(cell(r, x, "x2"), Cell(32, 132));

    // A chain far deeper than the stack would take, as a file may hold one,
    // between the AND and z1: placed column by column.
    FuzzyOp* top = op;
    Member* z1 = member_find(z, "z1");
    objlist_remove(z1->sources, top);
    for (int i = 0; i < 150000; ++i) {
        FuzzyOp* w = node_create(r, NODE_OPERATOR);
        ASSERT_NE(w, nullptr);
        w->op_type = OP_WEIGHT;
        ASSERT_NE(objlist_append(r->nodes, w), 0);
        ASSERT_NE(objlist_append(w->inputs, top), 0);
        top = w;
    }
    ASSERT_NE(objlist_append(z1->sources, top), 0);
    place_node_cells(r);
    EXPECT_EQ(Cell(op->col, op->row), Cell(1, 1));
    const auto* first = static_cast<const FuzzyOp*>(objlist_next(r->nodes, op));
    EXPECT_EQ(first->col, 2);
    place_node_cells(nullptr);
}

// An operator stands right of every operator feeding it, also when an
// attribute input is visited after it or it was placed through another
// output first: OR(AND(x1, y1), x2) -> z1 and AND -> WEIGHT -> z2.
TEST_F(PlacementTest, OperatorsStandRightOfTheirOperatorInputs) {
    Variable* x = builder::variable(project, "x", {"x1", "x2"});
    Variable* y = builder::variable(project, "y", {"y1"});
    Variable* z = builder::variable(project, "z", {"z1", "z2"});
    RuleSet* r = builder::rule_set(project, "r", {x, y}, {z});
    FuzzyOp* x1 = builder::node(r, x, "x1");
    FuzzyOp* x2 = builder::node(r, x, "x2");
    FuzzyOp* y1 = builder::node(r, y, "y1");
    FuzzyOp* z1 = builder::node(r, z, "z1");
    FuzzyOp* z2 = builder::node(r, z, "z2");
    FuzzyOp* conj = ruleset_add_operator(r, OP_AND);
    FuzzyOp* disj = ruleset_add_operator(r, OP_OR);
    FuzzyOp* weight = ruleset_add_operator(r, OP_WEIGHT);
    for (const auto& [target, source] :
         std::initializer_list<std::pair<FuzzyOp*, FuzzyOp*>>{{conj, x1},
                                                              {conj, y1},
                                                              {disj, conj},
                                                              {disj, x2},
                                                              {z1, disj},
                                                              {weight, conj},
                                                              {z2, weight}}) {
        ASSERT_EQ(node_link(target, source), MODEL_OK);
    }
    place_node_cells(r);
    EXPECT_EQ(Cell(conj->col, conj->row), Cell(1, 1));
    EXPECT_EQ(Cell(disj->col, disj->row), Cell(2, 1));
    EXPECT_EQ(Cell(x2->col, x2->row), Cell(0, 2));
    EXPECT_EQ(Cell(weight->col, weight->row), Cell(2, 3));
    EXPECT_EQ(Cell(z1->col, z1->row), Cell(3, 1));
    EXPECT_EQ(Cell(z2->col, z2->row), Cell(3, 3));
}

// x → R1 → m → R2 → z, and a variable of no rule set beside the input.
// Variable columns (x, m, z) are 26 cw wide, rule-set columns 15 cw, 8 cw
// between; each column is stacked from the top and centred on the tallest,
// here a rule set (9 ch) against two variables of 4 ch each.
TEST_F(PlacementTest, RuleNetFollowsTheFlowOfTheRules) {
    Variable* x = builder::variable(project, "x", {"x1"});
    Variable* m = builder::variable(project, "m", {"m1"});
    Variable* z = builder::variable(project, "z", {"z1"});
    Variable* loose = builder::variable(project, "lose", {"l1"});
    RuleSet* r1 = builder::rule_set(project, "R1", {x}, {m});
    RuleSet* r2 = builder::rule_set(project, "R2", {m}, {z});
    builder::set_kinds(project);
    place_rule_net(project, 8, 16);
    EXPECT_EQ(net(x), Cell(16, 16 + 8));
    EXPECT_EQ(net(loose), Cell(16, 16 + 8 + 64));
    EXPECT_EQ(net(r1), Cell(16 + 34 * 8, 16));
    EXPECT_EQ(net(m), Cell(16 + 114 * 8, 16 + 40));
    EXPECT_EQ(net(r2), Cell(16 + 148 * 8, 16));
    EXPECT_EQ(net(z), Cell(16 + 228 * 8, 16 + 40));
    place_rule_net(nullptr, 8, 16);
}

}  // namespace
