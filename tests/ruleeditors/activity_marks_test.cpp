// The rule views' marks of the firing grades: the fill a grade gives, where
// the table's column and the plan's tags stand, and which grade belongs to
// which matrix cell, table row and plan node — checked on the examples
// against the activity report and against what a step writes into the
// nodes.

#include "ruleeditors/activity_marks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/generated_projects.h"
#include "engine/quiet_eval.h"
#include "engine/simulator.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/status.h"
#include "projectfile/project_file.h"
#include "ruleeditors/plan_geometry.h"
#include "ruleeditors/rule_matrix.h"
#include "ruleeditors/rule_table.h"
#include "support/recording_platform.h"
#include "surface/rule_activity.h"

namespace {

TEST(ActivityFill, NoneForNothingThenLightToStrongWithTheGrade) {
    for (const Grade scale : {Grade{255}, Grade{100}, Grade{1000}}) {
        EXPECT_EQ(activity_alpha(0, scale), 0) << scale;
        EXPECT_EQ(activity_fill(0, scale).alpha(), 0) << scale;
        // The faintest grade is seen, the full one stays light enough for
        // black text; beyond the scale nothing grows.
        EXPECT_GE(activity_alpha(1, scale), 40) << scale;
        EXPECT_EQ(activity_alpha(scale, scale), 200) << scale;
        EXPECT_EQ(activity_alpha(static_cast<Grade>(scale + 5), scale), 200) << scale;
        int previous = 0;
        for (int g = 1; g <= scale; ++g) {
            const int a = activity_alpha(static_cast<Grade>(g), scale);
            EXPECT_GE(a, previous) << scale << " " << g;
            previous = a;
        }
        EXPECT_GT(activity_alpha(scale, scale), activity_alpha(scale / 2, scale));
        EXPECT_GT(activity_alpha(scale / 2, scale), activity_alpha(1, scale));
    }
    // One hue: only the strength changes.
    EXPECT_EQ(activity_fill(10, 255).rgb(), activity_fill(250, 255).rgb());
    EXPECT_EQ(activity_text(0), QStringLiteral("0"));
    EXPECT_EQ(activity_text(255), QStringLiteral("255"));
}

TEST(ActivityPlaces, TheTablesColumnAndThePlansTags) {
    const RuleTableMetrics m = rule_table_metrics(7, 16);
    const RuleTableLayout l = rule_table_layout(2, 1, m, 15);
    const QRect head = rule_table_grade_cell(l, l.head.top());
    EXPECT_EQ(head.left(), l.head.right() + 1);
    EXPECT_EQ(head.width(), kRuleTableGradeChars * 7);
    EXPECT_EQ(head.height(), m.row_h);
    const QRect row = rule_table_grade_cell(l, l.body.top() + 3 * m.row_h);
    EXPECT_EQ(row.top(), rule_table_cell(l, 0, l.body.top() + 3 * m.row_h).top());

    const int cw = 8;
    const int ch = 16;
    FuzzyOp attribute{};
    attribute.kind = NODE_ATTRIBUTE;
    FuzzyOp op{};
    op.kind = NODE_OPERATOR;
    op.op_type = OP_AND;
    for (FuzzyOp* n : {&attribute, &op}) {
        n->col = 100;
        n->row = 200;
        const QSize box = node_box_size(n, cw, ch);
        n->box_width = static_cast<std::int16_t>(box.width());
        n->box_height = static_cast<std::int16_t>(box.height());
    }
    const QSize text(3 * cw, ch);
    // An attribute's grade in its top line, clear of the variable's name
    // (cw ... 16 cw) and inside the box.
    const QRect a = plan_grade_rect(&attribute, text, cw, ch);
    EXPECT_TRUE(node_rect(&attribute).contains(a));
    EXPECT_GE(a.left(), attribute.col + 16 * cw);
    EXPECT_LE(a.bottom(), attribute.row + ch);
    // An operator's on its top edge, right-aligned with the box.
    const QRect o = plan_grade_rect(&op, text, cw, ch);
    EXPECT_EQ(o.bottom(), op.row - 1);
    EXPECT_EQ(o.right(), node_rect(&op).right());
    EXPECT_FALSE(o.intersects(node_rect(&op)));
    EXPECT_GE(o.width(), text.width());
}

class ActivityOnExamples : public ::testing::Test {
  protected:
    void SetUp() override { set_frame_window(fake_window(1)); }
    void TearDown() override {
        set_frame_window(nullptr);
        grade_levels = kDefaultGradeLevels;
    }
    RecordingPlatform platform;
};

// The first unweighted rule of the first rule set that concludes one
// attribute, weighted by a half: its grade is
// the weighting's, not its operator's.
// Returns its operator.
FuzzyOp* weigh_first_rule(Project* p) {
    auto* r = static_cast<RuleSet*>(objlist_first(p->rule_sets));
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        auto* out = static_cast<FuzzyOp*>(objlist_first(n->outputs));
        if (n->kind != NODE_OPERATOR || n->op_type == OP_WEIGHT || objlist_count(n->outputs) != 1 ||
            out->kind != NODE_ATTRIBUTE) {
            continue;
        }
        FuzzyOp* weight = ruleset_add_operator(r, OP_WEIGHT, 0.5);
        EXPECT_NE(weight, nullptr);
        EXPECT_EQ(node_unlink(out, n), MODEL_OK);
        EXPECT_EQ(node_link(weight, n), MODEL_OK);
        EXPECT_EQ(node_link(out, weight), MODEL_OK);
        project_touch(p);
        return n;
    }
    return nullptr;
}

// Puts each input of the rule where its attribute is highest.
void fire_fully(FuzzyOp* rule) {
    for (FuzzyOp* in : objlist_items<FuzzyOp>(rule->inputs)) {
        const MBPoint* top = nullptr;
        for (const MBPoint* pt : objlist_items<MBPoint>(in->member->points)) {
            if (!top || pt->y > top->y) {
                top = pt;
            }
        }
        in->member->variable->value_index = static_cast<std::uint16_t>(top->x);
    }
}

// The concluding node of a rule named by its operator.
const FuzzyOp* concluding(const FuzzyOp* op) {
    const FuzzyOp* w = rule_weighting(op);
    return w ? w : op;
}

// At a few input points of each example: the grades the views take from
// the one evaluation they share are the activity report's, and a step then
// writes the same into the nodes. Matrix cells are looked at over every
// output attribute with the first two inputs on the axes.
TEST_F(ActivityOnExamples, CellsRowsAndNodesCarryTheGradesOfTheReportAndTheStep) {
    for (const char* name : {"01-pendulum.fp", "02-tank.fp", "03-heating.fp"}) {
        const std::string path = std::string(ORB_SOURCE_DIR) + "/examples/" + name;
        Project* p = project_create();
        ASSERT_EQ(project_read(p, path.c_str()), 1) << name;
        // (The heating's rules of two conditions are all weighted already.)
        FuzzyOp* weighted_rule = weigh_first_rule(p);
        simulator_init(p);
        generated::Gen g(29);
        int weighted = 0;
        int cells = 0;
        int rows = 0;
        int fired = 0;
        for (int k = 0; k < 8; ++k) {
            const std::string where = std::string(name) + " point " + std::to_string(k);
            for (Variable* v : objlist_items<Variable>(p->variables)) {
                if (v->kind == VAR_INPUT) {
                    v->value_index = static_cast<std::uint16_t>(g.pick(0, v->resolution - 1));
                }
            }
            if (k == 0 && weighted_rule) {
                fire_fully(weighted_rule);
            }
            QuietResult result;
            ASSERT_TRUE(evaluate_quietly_at(*p, present_indices(*p), &result)) << where;
            ActivityReport report;
            ASSERT_TRUE(rule_activity(*p, present_indices(*p), &report)) << where;
            std::map<const FuzzyOp*, Grade> reported;
            for (const RuleActivity& r : report.rules) {
                reported[r.node] = r.grade;
            }
            std::map<const FuzzyOp*, Grade> shown;  // what the views show, by node
            for (RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
                const std::vector<RuleTableRow> table = rule_table_rows(r);
                const std::vector<Grade> grades = rule_table_grades(table, result);
                ASSERT_EQ(grades.size(), table.size()) << where;
                for (std::size_t i = 0; i < table.size(); ++i) {
                    const FuzzyOp* node = concluding(table[i].op);
                    ASSERT_TRUE(reported.count(node)) << where << " row " << i;
                    EXPECT_EQ(grades[i], reported[node]) << where << " row " << i;
                    shown[node] = grades[i];
                    fired += grades[i] > 0;
                    weighted += node != table[i].op && grades[i] > 0 &&
                                grades[i] != result.firing_of(table[i].op);
                    ++rows;
                }
                std::vector<Variable*> inputs;
                for (Variable* v : objlist_items<Variable>(r->inputs)) {
                    inputs.push_back(v);
                }
                if (inputs.size() < 2) {
                    continue;
                }
                RuleMatrix matrix(r);
                matrix.set_axes(inputs[0], inputs[1]);
                for (Variable* out : objlist_items<Variable>(r->outputs)) {
                    for (Member* m : objlist_items<Member>(out->members)) {
                        matrix.set_output(m);
                        matrix.recompute();
                        const std::vector<Grade> cell_grades = matrix_cell_grades(matrix, result);
                        const int n = matrix.size();
                        for (int i = 0; i < n; ++i) {
                            for (int j = 0; j < n; ++j) {
                                const MatrixCell& c = matrix.cell(i, j);
                                const Grade grade =
                                    cell_grades[static_cast<std::size_t>(i * n + j)];
                                if (!c.op) {
                                    EXPECT_EQ(grade, 0) << where;
                                    continue;
                                }
                                const FuzzyOp* node = c.weight ? c.weight : c.op;
                                EXPECT_EQ(node, concluding(c.op)) << where;
                                EXPECT_EQ(grade, reported[node]) << where << " cell " << i << j;
                                ++cells;
                            }
                        }
                    }
                }
            }
            // The plan writes every node's grade, an output attribute's the
            // grade its attribute is concluded with; the step leaves the
            // same in the nodes and attributes, and the rows' and cells' in
            // their rules.
            std::map<const FuzzyOp*, Grade> plan;
            for (RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
                for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
                    plan[n] = plan_node_grade(result, n);
                }
            }
            ASSERT_TRUE(simulation_step(p)) << where;
            int concluded = 0;
            for (const auto& [node, grade] : plan) {
                const bool output = node->kind == NODE_ATTRIBUTE && node->role == ROLE_OUTPUT;
                EXPECT_EQ(grade, output ? node->member->grade : node->grade)
                    << where << " node kind " << node->kind;
                concluded += output && grade > 0;
            }
            EXPECT_GT(concluded, 0) << where;
            for (const auto& [node, grade] : shown) {
                EXPECT_EQ(grade, node->grade) << where;
            }
        }
        EXPECT_GT(rows, 0) << name;
        EXPECT_GT(fired, 0) << name;
        EXPECT_GT(weighted, 0) << name;
        if (std::string(name) != "03-heating.fp") {
            EXPECT_GT(cells, 0) << name;
        }
        simulator_shutdown(p);
        project_free(p);
    }
}

}  // namespace
