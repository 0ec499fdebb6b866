// The matrix's cells over the node graph: which cells are used, which rule
// each shows, and what the tools do to the rules.

#include "ruleeditors/rule_matrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "matrix_fixture.h"
#include "shell/commands.h"

namespace {

class RuleMatrixTest : public RuleSetFixture {
  protected:
    // A matrix with the given axes and output z1, recomputed.
    std::unique_ptr<RuleMatrix> matrix(Variable* col, Variable* row) {
        auto mx = std::make_unique<RuleMatrix>(r);
        EXPECT_TRUE(mx->valid());
        mx->set_axes(col, row);
        mx->set_output(m(z, 0));
        mx->recompute();
        return mx;
    }
    // Dialogs that answer OK after setting the parameter, or cancel.
    static MatrixDialogs answering(double value, bool ok = true) {
        const auto set = [value, ok](FuzzyOp* op) {
            if (ok) {
                op->param = value;
            }
            return ok;
        };
        return {set, set};
    }
    const MatrixDialogs none{};
};

TEST_F(RuleMatrixTest, UnusedRowsAndColumnsBeepAndTheSizeIsAtLeastThree) {
    // Columns y (2 attributes), rows x (3): the third column is empty.
    auto mx = matrix(y, x);
    EXPECT_EQ(mx->size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(mx->cell(i, 2).complete());
        EXPECT_EQ(mx->click(i, 2, CMD_DRAW_AND, none), CellClick::Beep);
        EXPECT_TRUE(mx->cell(i, 1).complete());
    }
    EXPECT_EQ(operators(), 0);
    EXPECT_FALSE(get_modified());
    // Without an output attribute no cell is complete.
    mx->set_output(nullptr);
    mx->recompute();
    EXPECT_EQ(mx->click(0, 0, CMD_DRAW_AND, none), CellClick::Beep);
}

TEST_F(RuleMatrixTest, ACellMakesTheRuleOfItsAttributesAndTheFixedOnes) {
    auto mx = matrix(x, y);
    mx->set_choice(mx->selector_of(w), m(w, 1));
    mx->recompute();
    ASSERT_EQ(mx->click(1, 2, CMD_DRAW_PRODUCT, none), CellClick::Changed);
    EXPECT_TRUE(get_modified());
    const FuzzyOp* op = mx->cell(1, 2).op;
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->op_type, OP_PRODUCT);
    EXPECT_EQ(op->param, 1.0);
    std::vector<const Member*> inputs;
    for (const FuzzyOp* in : objlist_items<FuzzyOp>(op->inputs)) {
        inputs.push_back(in->member);
    }
    EXPECT_THAT(inputs, ::testing::UnorderedElementsAre(m(x, 2), m(y, 1), m(w, 1)));
    EXPECT_EQ(objlist_first(op->outputs), node(z, 0));
    EXPECT_TRUE(ruleset_can_show(r, EDIT_MATRIX));
}

TEST_F(RuleMatrixTest, TheSameVariableOnBothAxesUsesTheDiagonalAndAbove) {
    auto mx = matrix(x, x);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(mx->cell(i, j).complete(), j >= i) << i << "," << j;
        }
    }
    EXPECT_EQ(mx->click(2, 0, CMD_DRAW_AND, none), CellClick::Beep);
    ASSERT_EQ(mx->click(1, 1, CMD_DRAW_AND, none), CellClick::Changed);
    const FuzzyOp* single = mx->cell(1, 1).op;
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(objlist_count(single->inputs), 1);
    EXPECT_EQ(objlist_first(single->inputs), node(x, 1));
    ASSERT_EQ(mx->click(0, 2, CMD_DRAW_OR, none), CellClick::Changed);
    EXPECT_EQ(objlist_count(mx->cell(0, 2).op->inputs), 2);
    EXPECT_EQ(operators(), 2);
}

TEST_F(RuleMatrixTest, ASelectorNarrowsTheCellsToRulesWithItsAttribute) {
    builder::rule(r, OP_AND, {m(x, 0), m(y, 0), m(w, 0)}, m(z, 0));
    builder::rule(r, OP_OR, {m(x, 1), m(y, 0)}, m(z, 0));
    auto mx = matrix(x, y);
    const int sel = mx->selector_of(w);
    struct Case {
        Member* choice;
        int type_00;  // cell (y1, x1)
        int type_01;  // cell (y1, x2)
    };
    const Case cases[] = {
        {nullptr, -1, OP_OR},  // "nicht beachten": the rules without w
        {m(w, 0), OP_AND, -1},
        {m(w, 1), -1, -1},
    };
    for (const Case& k : cases) {
        mx->set_choice(sel, k.choice);
        mx->rebuild_fixed();
        mx->find_rules();
        const FuzzyOp* a = mx->cell(0, 0).op;
        const FuzzyOp* b = mx->cell(0, 1).op;
        EXPECT_EQ(a ? a->op_type : -1, k.type_00);
        EXPECT_EQ(b ? b->op_type : -1, k.type_01);
    }
    // An axis variable's selector falls back to "nicht beachten".
    mx->set_choice(sel, m(w, 0));
    mx->set_axes(w, y);
    EXPECT_EQ(mx->selectors()[sel].choice, mx->dont_care());
}

TEST_F(RuleMatrixTest, ToolsOnARuleRemoveOrChangeIt) {
    struct Case {
        std::int16_t before;
        double param;
        int tool;
        int after;  // -1 removed
        double after_param;
    };
    const Case cases[] = {
        {OP_AND, 1.0, CMD_DRAW_AND, -1, 0.0},         {OP_AND, 1.0, CMD_DRAW_OR, OP_OR, 1.0},
        {OP_GAMMA, 0.4, CMD_DRAW_OR, OP_OR, 1.0},     {OP_GAMMA, 0.4, CMD_DRAW_GAMMA, -1, 0.0},
        {OP_SUM, 1.0, CMD_DRAW_GAMMA, OP_GAMMA, 0.7},  // the gamma dialog says 0.7
    };
    for (const Case& k : cases) {
        ruleset_clear_network(r);
        builder::rule(r, k.before, {m(x, 0), m(y, 0)}, m(z, 0), k.param);
        auto mx = matrix(x, y);
        clear_modified();
        ASSERT_EQ(mx->click(0, 0, k.tool, answering(0.7)), CellClick::Changed) << k.tool;
        EXPECT_TRUE(get_modified());
        const FuzzyOp* op = mx->cell(0, 0).op;
        if (k.after < 0) {
            EXPECT_EQ(op, nullptr);
            EXPECT_EQ(operators(), 0);
        } else {
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->op_type, k.after);
            EXPECT_DOUBLE_EQ(op->param, k.after_param);
        }
    }
}

TEST_F(RuleMatrixTest, WeightingsComeWithTheDialogAndGoAtOne) {
    builder::rule(r, OP_AND, {m(x, 0), m(y, 0)}, m(z, 0));
    auto mx = matrix(x, y);
    // The weighting tool on a cell without a rule beeps.
    EXPECT_EQ(mx->click(0, 1, CMD_DRAW_WEIGHTING, answering(0.5)), CellClick::Beep);
    // A new weighting that is cancelled is gone again.
    EXPECT_EQ(mx->click(0, 0, CMD_DRAW_WEIGHTING, answering(0.5, false)), CellClick::Nothing);
    EXPECT_EQ(mx->cell(0, 0).weight, nullptr);
    EXPECT_EQ(operators(), 1);
    EXPECT_FALSE(get_modified());

    ASSERT_EQ(mx->click(0, 0, CMD_DRAW_WEIGHTING, answering(0.5)), CellClick::Changed);
    const MatrixCell& c = mx->cell(0, 0);
    ASSERT_NE(c.weight, nullptr);
    EXPECT_EQ(c.weight->param, 0.5);
    EXPECT_EQ(objlist_first(c.op->outputs), c.weight);
    EXPECT_EQ(objlist_first(c.weight->outputs), node(z, 0));
    EXPECT_EQ(matrix_fill_level(c.op, c.weight, c.weight->param), 32);
    EXPECT_TRUE(get_modified());
    EXPECT_TRUE(ruleset_can_show(r, EDIT_MATRIX));

    // Editing the factor to 1.0 removes the weighting.
    clear_modified();
    ASSERT_EQ(mx->click(0, 0, CMD_DRAW_WEIGHTING, answering(1.0)), CellClick::Changed);
    EXPECT_EQ(mx->cell(0, 0).weight, nullptr);
    EXPECT_EQ(operators(), 1);
    EXPECT_EQ(objlist_first(mx->cell(0, 0).op->outputs), node(z, 0));
    EXPECT_TRUE(get_modified());

    // Removing a weighted rule takes its weighting along.
    ASSERT_EQ(mx->click(0, 0, CMD_DRAW_WEIGHTING, answering(0.25)), CellClick::Changed);
    ASSERT_EQ(mx->click(0, 0, CMD_DRAW_AND, none), CellClick::Changed);
    EXPECT_EQ(operators(), 0);
}

TEST_F(RuleMatrixTest, ALockedRuleSetRefusesEveryRuleChange) {
    builder::rule(r, OP_AND, {m(x, 0), m(y, 0)}, m(z, 0));
    auto mx = matrix(x, y);
    r->lock_flags = RS_LOCK_RULES;
    const std::pair<int, int> clicks[] = {
        {0, 1}, {0, 0}};  // create on an empty cell, change and remove on the rule
    for (const auto& [i, j] : clicks) {
        for (int tool : {CMD_DRAW_AND, CMD_DRAW_OR, CMD_DRAW_WEIGHTING}) {
            if (j == 1 && tool == CMD_DRAW_WEIGHTING) {
                continue;  // no rule: a beep
            }
            EXPECT_EQ(mx->click(i, j, tool, answering(0.5)), CellClick::Locked) << tool;
        }
    }
    EXPECT_EQ(operators(), 1);
    EXPECT_EQ(mx->cell(0, 0).op->op_type, OP_AND);
    EXPECT_FALSE(get_modified());
}

TEST_F(RuleMatrixTest, ACancelledGammaMakesNoRule) {
    auto mx = matrix(x, y);
    EXPECT_EQ(mx->click(0, 0, CMD_DRAW_GAMMA, answering(0.3, false)), CellClick::Nothing);
    EXPECT_EQ(operators(), 0);
    ASSERT_EQ(mx->click(0, 0, CMD_DRAW_GAMMA, answering(0.3)), CellClick::Changed);
    EXPECT_EQ(mx->cell(0, 0).op->param, 0.3);
}

TEST_F(RuleMatrixTest, AnAddedAttributeGrowsTheMatrixAndKeepsTheRules) {
    builder::rule(r, OP_AND, {m(x, 2), m(y, 1)}, m(z, 0));
    auto mx = matrix(x, y);
    ASSERT_EQ(mx->size(), 3);
    builder::member(x, "x4");
    builder::member(x, "x5");
    EXPECT_EQ(mx->wanted_size(), 5);
    const std::vector<CellIndex> changed = mx->recompute();
    EXPECT_EQ(mx->size(), 5);
    EXPECT_TRUE(mx->cell(1, 4).complete());
    ASSERT_NE(mx->cell(1, 2).op, nullptr);
    EXPECT_NE(std::find(changed.begin(), changed.end(), CellIndex{1, 2}), changed.end());
}

TEST_F(RuleMatrixTest, SyncFollowsTheInputsAndForgetsWhatGoes) {
    auto mx = matrix(x, w);
    mx->set_choice(mx->selector_of(y), m(y, 1));
    // y's chosen attribute is about to go.
    mx->sync(nullptr, m(y, 1));
    EXPECT_EQ(mx->selectors()[mx->selector_of(y)].choice, mx->dont_care());
    // w is about to be deleted: its selector and the row axis go.
    mx->sync(w, nullptr);
    EXPECT_EQ(mx->selector_of(w), -1);
    EXPECT_EQ(mx->row_variable(), nullptr);
    EXPECT_EQ(mx->col_variable(), x);
    // A new input gets a selector on "nicht beachten".
    Variable* v = builder::variable(project, "v", {"v1"});
    ASSERT_EQ(connect_input(v, r), MODEL_OK);
    mx->sync();
    ASSERT_GE(mx->selector_of(v), 0);
    EXPECT_EQ(mx->selectors()[mx->selector_of(v)].choice, mx->dont_care());
    // The output attribute about to go is no output any more.
    mx->sync(nullptr, m(z, 0));
    EXPECT_EQ(mx->output(), nullptr);
}

TEST(MatrixTools, TheRightClickCycle) {
    int tool = CMD_DRAW_AND;
    std::vector<int> cycle;
    for (int k = 0; k < 8; ++k) {
        tool = matrix_next_tool(tool);
        cycle.push_back(tool);
    }
    EXPECT_EQ(cycle, (std::vector<int>{44, 45, 46, 47, 48, 49, 43, 44}));
}

}  // namespace
