// The rule table's rows and geometry, and the rule text the text window
// starts with.

#include "ruleeditors/rule_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "matrix_fixture.h"
#include "ruleeditors/rule_text_window.h"

namespace {

using RuleTableTest = RuleSetFixture;

// Checks each column of a row against rules built by hand. The table has to look through a weight
// node to find the operator behind it.
TEST_F(RuleTableTest, RowsShowInputsOperatorWeightAndOutputs) {
    // Rule 1 weighted by 0.5, rule 2 a gamma of the second input alone.
    FuzzyOp* a = builder::rule(r, OP_AND, {m(x, 0), m(w, 1)}, m(z, 1));
    FuzzyOp* weighting = builder::op(r, OP_WEIGHT, 0.5);
    // The builder has linked the operator straight to z2. That link must go before the weight node
    // is put between them, or z2 would be concluded twice, once with the weight and once without.
    ASSERT_EQ(node_unlink(node(z, 1), a), MODEL_OK);
    ASSERT_EQ(node_link(weighting, a), MODEL_OK);
    builder::conclude(weighting, r, m(z, 1));
    builder::rule(r, OP_GAMMA, {m(y, 1)}, m(z, 0), 0.25);
    ASSERT_TRUE(ruleset_can_show(r, EDIT_TABLE));

    const std::vector<RuleTableRow> rows = rule_table_rows(r);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 1);
    // One slot for each input variable of R in the order x, y, w; an input the rule does not use
    // stays a null pointer.
    EXPECT_EQ(rows[0].inputs, (std::vector<const Member*>{m(x, 0), nullptr, m(w, 1)}));
    EXPECT_STREQ(rule_table_op_name(rows[0].op->op_type), "Und");
    EXPECT_EQ(rule_table_weight(rows[0]), "0.500");
    EXPECT_EQ(rows[0].outputs, (std::vector<const Member*>{m(z, 1)}));

    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[1].inputs, (std::vector<const Member*>{nullptr, m(y, 1), nullptr}));
    EXPECT_STREQ(rule_table_op_name(rows[1].op->op_type), "-----");
    // The 0.25 is the gamma's own parameter and no weight node stands above it, so the weight cell
    // stays empty.
    EXPECT_EQ(rule_table_weight(rows[1]), "");
    EXPECT_EQ(rows[1].outputs, (std::vector<const Member*>{m(z, 0)}));
}

// Rows are collected from the same nodes that carry the plan's col and row, so numbering the rules
// must not use these fields as scratch space.
TEST_F(RuleTableTest, NumberingLeavesTheNetworkPlanLayoutAlone) {
    for (int k = 0; k < 20; ++k) {
        // The pattern repeats after six rules: k = 0 and k = 6 are both SUM of x1 and y1 into z1.
        // Equal rules therefore keep separate rows.
        builder::rule(r, k % 2 ? OP_OR : OP_SUM, {m(x, k % 3), m(y, k % 2)}, m(z, k % 2));
    }
    int position = 0;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        n->col = static_cast<std::int16_t>(100 + position);
        // Only this line advances the position, so both fields of a node get the same offset, for
        // example 103 and 203 for the fourth node.
        n->row = static_cast<std::int16_t>(200 + position++);
    }
    const std::vector<RuleTableRow> rows = rule_table_rows(r);
    // Every rule has its row, the 16th and later ones too.
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[19].number, 20);
    position = 0;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        EXPECT_EQ(n->col, 100 + position);
        EXPECT_EQ(n->row, 200 + position++);
    }
}

TEST(RuleTableTexts, OperatorNamesAndNumbers) {
    const std::pair<std::int16_t, const char*> names[] = {
        {OP_AND, "Und"},   {OP_OR, "Oder"},     {OP_AVERAGE, "Mittel"}, {OP_PRODUCT, "Produkt"},
        {OP_SUM, "Summe"}, {OP_GAMMA, "-----"}, {OP_WEIGHT, "-----"},   {99, "-----"}};
    for (const auto& [type, name] : names) {
        EXPECT_STREQ(rule_table_op_name(type), name);
    }
    EXPECT_EQ(rule_table_number(1), "1");
    EXPECT_EQ(rule_table_number(9999), "9999");
    EXPECT_EQ(rule_table_number(10000), "----");
    EXPECT_EQ(rule_table_number(9999, RuleNumberForm::whole), "9999");
    EXPECT_EQ(rule_table_number(16807, RuleNumberForm::whole), "16807");
}

// In characters the columns take 6 for the number, 17 for each variable, 8 for the operator and 6
// for the weight: 6 + 34 + 8 + 6 + 17 = 71, which is 17 * 3 + 20.
TEST(RuleTableLayoutTest, ColumnsSitSideBySideUnderTheHeader) {
    const RuleTableMetrics m = rule_table_metrics(7, 16);
    EXPECT_EQ(m.row_h, 20);
    const RuleTableLayout l = rule_table_layout(2, 1, m, 15);
    const int w = 7;
    EXPECT_EQ(l.head, QRect(0, 0, (17 * 3 + 20) * w, 20));
    EXPECT_EQ(l.body, QRect(0, 20, (17 * 3 + 20) * w, 15 * 20));
    EXPECT_EQ(l.nr.width(), 6 * w);
    EXPECT_EQ(l.in, QRect(6 * w, 20, 34 * w, 300));
    EXPECT_EQ(l.op.left(), 40 * w);
    EXPECT_EQ(l.w.left(), 48 * w);
    EXPECT_EQ(l.out, QRect(54 * w, 20, 17 * w, 300));
    // Cells: number, two inputs, operator, weight, one output.
    const int lefts[] = {0, 6 * w, 23 * w, 40 * w, 48 * w, 54 * w};
    const int widths[] = {6 * w, 17 * w, 17 * w, 8 * w, 6 * w, 17 * w};
    for (int c = 0; c < 6; ++c) {
        // Cells are numbered through all columns from the left; the last argument is the top edge,
        // here that of the second row under the header.
        EXPECT_EQ(rule_table_cell(l, c, 40), QRect(lefts[c], 40, widths[c], 20)) << c;
    }
}

TEST_F(RuleTableTest, TheRuleTextOfNoRulesIsEmptyAndTheSameEachTime) {
    EXPECT_EQ(rule_text_of(r), QString());
    builder::rule(r, OP_AND, {m(x, 0), m(y, 1)}, m(z, 0));
    builder::rule(r, OP_OR, {m(x, 2), m(w, 0)}, m(z, 1));
    const QString first = rule_text_of(r);
    EXPECT_TRUE(first.startsWith(QStringLiteral("WENN "))) << first.toStdString();
    EXPECT_FALSE(first.contains(QLatin1Char('\r')));
    EXPECT_EQ(rule_text_of(r), first);
}

}  // namespace
