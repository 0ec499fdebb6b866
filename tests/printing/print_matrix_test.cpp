// The printed rule matrix as data: which rules stand in which cell of
// which matrix, and which rule sets get none.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/ruleset.h"
#include "printing/print_matrix.h"
#include "support/project_builder.h"

namespace {

struct MatrixProject {
    MatrixProject() {
        project = project_create();
        a = builder::variable(project, "A", {"a1", "a2"}, 101, 0.0, 1.0);
        b = builder::variable(project, "B", {"b1", "b2", "b3"}, 101, 0.0, 1.0);
        c = builder::variable(project, "C", {"c1", "c2"}, 101, 0.0, 1.0);
        y = builder::variable(project, "Y", {"y1", "y2"}, 101, 0.0, 1.0);
        z = builder::variable(project, "Z", {"z1"}, 101, 0.0, 1.0);
    }
    ~MatrixProject() { project_free(project); }
    MatrixProject(const MatrixProject&) = delete;
    MatrixProject& operator=(const MatrixProject&) = delete;

    Member* m(const Variable* v, const char* name) { return member_find(v, name); }

    Project* project;
    Variable* a;
    Variable* b;
    Variable* c;
    Variable* y;
    Variable* z;
};

// The cells row by row, "|" between cells, "/" between rows.
std::string grid(const RuleMatrixPrint& m) {
    std::string out;
    for (std::size_t r = 0; r < m.row_heads.size(); ++r) {
        out += r ? "/" : "";
        for (std::size_t c = 0; c < m.col_heads.size(); ++c) {
            out += (c ? "|" : "") + m.cell(r, c);
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& heads) {
    std::string out;
    for (const std::string& h : heads) {
        out += (out.empty() ? "" : " ") + h;
    }
    return out;
}

TEST(PrintMatrix, TwoInputsGiveOneMatrixWithEachRuleInItsCell) {
    MatrixProject p;
    RuleSet* r = builder::rule_set(p.project, "R", {p.a, p.b}, {p.y});
    builder::rule(r, OP_AND, {p.m(p.a, "a2"), p.m(p.b, "b3")}, p.m(p.y, "y2"));
    builder::rule(r, OP_AND, {p.m(p.a, "a1"), p.m(p.b, "b1")}, p.m(p.y, "y1"));
    builder::rule(r, OP_OR, {p.m(p.a, "a1"), p.m(p.b, "b2")}, p.m(p.y, "y2"));
    // Weighted, and a second rule in the cell of the first one.
    FuzzyOp* both =
        builder::op(r, OP_AND, {builder::node(r, p.a, "a2"), builder::node(r, p.b, "b3")});
    builder::conclude(builder::op(r, OP_WEIGHT, {both}, 0.5), r, p.m(p.y, "y1"));
    ASSERT_TRUE(ruleset_can_show(r, EDIT_MATRIX));

    const std::vector<RuleMatrixPrint> ms = rule_matrices_for_print(r);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(joined(ms[0].row_heads), "a1 a2");
    EXPECT_EQ(joined(ms[0].col_heads), "b1 b2 b3");
    EXPECT_EQ(grid(ms[0]), "y1|y2 Oder|/||y2, y1 0.500");
    EXPECT_EQ(rule_matrix_caption(ms[0]), "Regelmatrix Y: Zeilen A, Spalten B");
}

TEST(PrintMatrix, HeldInputsAndOutputsGiveAMatrixEach) {
    MatrixProject p;
    struct Case {
        const char* what;
        std::function<RuleSet*()> make;
        std::vector<std::string> captions;
        std::vector<std::string> grids;
    };
    const Case cases[] = {
        {"a third input held at each attribute the rules name, unnamed first",
         [&] {
             RuleSet* r = builder::rule_set(p.project, "R3", {p.a, p.b, p.c}, {p.y});
             builder::rule(r, OP_AND, {p.m(p.a, "a1"), p.m(p.b, "b1"), p.m(p.c, "c2")},
                           p.m(p.y, "y2"));
             builder::rule(r, OP_AND, {p.m(p.a, "a2"), p.m(p.b, "b2")}, p.m(p.y, "y1"));
             return r;
         },
         {"Regelmatrix Y: Zeilen A, Spalten B; C IST -",
          "Regelmatrix Y: Zeilen A, Spalten B; C IST c2"},
         {"||/|y1|", "y2||/||"}},
        {"two outputs, the rows' variable not named by one rule",
         [&] {
             RuleSet* r = builder::rule_set(p.project, "R2", {p.a, p.b}, {p.y, p.z});
             builder::rule(r, OP_AND, {p.m(p.a, "a1"), p.m(p.b, "b1")}, p.m(p.z, "z1"));
             builder::rule(r, OP_AND, {p.m(p.b, "b3")}, p.m(p.y, "y1"));
             return r;
         },
         {"Regelmatrix Y: Zeilen A, Spalten B", "Regelmatrix Z: Zeilen A, Spalten B"},
         {"||/||/||y1", "z1||/||"}},
        {"one input: one column",
         [&] {
             RuleSet* r = builder::rule_set(p.project, "R1", {p.c}, {p.y});
             builder::rule(r, OP_AND, {p.m(p.c, "c2")}, p.m(p.y, "y1"));
             return r;
         },
         {"Regelmatrix Y: Zeilen C"},
         {"/y1"}},
        {"a variable named twice: no matrix",
         [&] {
             RuleSet* r = builder::rule_set(p.project, "RT", {p.a, p.b}, {p.y});
             builder::rule(r, OP_AND, {p.m(p.a, "a1"), p.m(p.a, "a2")}, p.m(p.y, "y1"));
             return r;
         },
         {},
         {}},
        {"nested operators: no matrix",
         [&] {
             RuleSet* r = builder::rule_set(p.project, "RN", {p.a, p.b}, {p.y});
             FuzzyOp* inner =
                 builder::op(r, OP_AND, {builder::node(r, p.a, "a1"), builder::node(r, p.b, "b1")});
             builder::conclude(builder::op(r, OP_OR, {inner, builder::node(r, p.a, "a2")}), r,
                               p.m(p.y, "y1"));
             return r;
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<RuleMatrixPrint> ms = rule_matrices_for_print(c.make());
        std::vector<std::string> captions;
        std::vector<std::string> grids;
        for (const RuleMatrixPrint& m : ms) {
            captions.push_back(rule_matrix_caption(m));
            grids.push_back(grid(m));
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(grids, c.grids);
    }
}

}  // namespace
