/*
 * Imports complete FCL texts through FclProject and checks what comes out: variables with their
 * grid points, the rule network, and the values after one simulation step. Accepted texts are
 * examined piece by piece; refused ones sit in tables and go through expect_refused, which wants
 * the place, part of the message and an empty project. A test that ends with mem_clean() must have
 * destroyed its projects by then, so they live in an inner block or in that helper. The last test
 * compares output values with those of a peer tool.
 */
#include "exchange/fcl_import.h"

#include <gtest/gtest.h>

#include "exchange/fcl_fixture.h"
#include "exchange/fcl_refusal.h"

#include <fstream>
#include <sstream>

namespace {

// Two inputs, one output, the operators of both families, a weight, a
// direct rule and a rule with two conclusions.
const char* const kSmall = R"(FUNCTION_BLOCK small
VAR_INPUT x : REAL; y : REAL; END_VAR
VAR_OUTPUT z : REAL; w : REAL; END_VAR
FUZZIFY x
  RANGE := (0 .. 100);
  TERM lo := (0, 1) (50, 0);
  TERM hi := (50, 0) (100, 1);
END_FUZZIFY
FUZZIFY y
  RANGE := (-1 .. 1);
  TERM neg := trian -2 -1 0;
  TERM pos := trian 0 1 2;
END_FUZZIFY
DEFUZZIFY z
  RANGE := (0 .. 10);
  TERM small := 2;
  TERM big := 8;
  METHOD : COGS;
END_DEFUZZIFY
DEFUZZIFY w
  RANGE := (0 .. 1);
  TERM off := (0, 1) (1, 0);
  TERM on := (0, 0) (1, 1);
  METHOD : RM;
END_DEFUZZIFY
RULEBLOCK
  AND : PROD;
  OR : ASUM;
  RULE 1 : IF x IS lo THEN z IS small;
  RULE 2 : IF x IS hi AND y IS pos THEN z IS big, w IS on WITH 0.5;
  RULE 3 : IF x IS hi OR y IS neg THEN w IS off;
END_RULEBLOCK
END_FUNCTION_BLOCK
)";

TEST(FclImport, BuildsVariablesAttributesAndRules) {
    RecordingPlatform platform;
    {
        // The inner block ends the life of p, and with it the project, before mem_clean() is
        // asked. The platform is declared outside and outlives both.
        FclProject p;
        ASSERT_TRUE(p.import(kSmall)) << p.error.pos.line << ": " << p.error.message;
        Variable* x = p.variable("x");
        Variable* y = p.variable("y");
        Variable* z = p.variable("z");
        Variable* w = p.variable("w");
        ASSERT_TRUE(x && y && z && w);
        EXPECT_EQ(x->resolution, 256);
        // 256 grid points leave 255 intervals, so one step is 100 / 255, about 0.392.
        EXPECT_DOUBLE_EQ(x->step, 100.0 / 255);
        // The corner at 50 lies at 50 * 255 / 100 = 127.5 and is rounded up to index 128. The
        // point at 255 is not in the text: the curve is extended to the bound with its last grade.
        EXPECT_EQ(member_points(x, "lo"), "(0,255)(128,0)(255,0)");
        // trian -2 -1 0 on -1 .. 1 is cut at -1.
        EXPECT_EQ(member_points(y, "neg"), "(0,255)(128,0)(255,0)");
        EXPECT_EQ(z->curve_type, CURVE_SINGLETON);
        EXPECT_EQ(z->defuzzify_method, DEFUZZ_COG);
        // A singleton keeps its single point and is not extended to the bounds: 8 on 0 .. 10 gives
        // 8 * 255 / 10 = index 204, at the full grade 255.
        EXPECT_EQ(member_points(z, "big"), "(204,255)");
        EXPECT_EQ(w->curve_type, CURVE_FUNCTION);
        EXPECT_EQ(w->defuzzify_method, DEFUZZ_MAX_RIGHT);
        EXPECT_EQ(member_find(w, "on")->colour_index, 2);
        EXPECT_EQ(x->kind, VAR_INPUT);
        EXPECT_EQ(z->kind, VAR_OUTPUT);

        RuleSet* r = p.rule_set(0);
        ASSERT_NE(r, nullptr);
        // The RULEBLOCK in kSmall has no name, so the import has to supply one.
        EXPECT_STREQ(r->name, "Regelblock1");
        // A variable is listed once however many rules use it: x stands in three conditions and w
        // in two conclusions, yet each side counts 2.
        EXPECT_EQ(objlist_count(r->inputs), 2);
        EXPECT_EQ(objlist_count(r->outputs), 2);
        // The AND of rule 2 gives the one product, the OR of rule 3 the one sum, and WITH the one
        // weight. Rule 1 must add nothing to these counts.
        int products = 0, sums = 0, weights = 0;
        for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if (n->kind != NODE_OPERATOR) {
                continue;
            }
            products += n->op_type == OP_PRODUCT;
            sums += n->op_type == OP_SUM;
            // The weight is one node shared by the conclusions of rule 2, so 0.5 acts on both big
            // and on.
            if (n->op_type == OP_WEIGHT) {
                ++weights;
                EXPECT_EQ(n->param, 0.5);
                EXPECT_EQ(objlist_count(n->outputs), 2);  // both conclusions
            }
        }
        EXPECT_EQ(products, 1);
        EXPECT_EQ(sums, 1);
        EXPECT_EQ(weights, 1);
        // Rule 1 is a direct edge from the input attribute.
        const Member* small = member_find(z, "small");
        ASSERT_EQ(objlist_count(small->sources), 1);
        const FuzzyOp* source = static_cast<const FuzzyOp*>(objlist_first(small->sources));
        EXPECT_EQ(source->kind, NODE_ATTRIBUTE);
        EXPECT_EQ(source->member, member_find(x, "lo"));
        // A direct rule keeps the matrix away.
        EXPECT_EQ(r->edit_mode, EDIT_NETWORK);
        // Rule net: inputs left of the rule set, outputs right of it.
        EXPECT_LT(x->net_x, r->net_x);
        EXPECT_LT(r->net_x, z->net_x);
        EXPECT_EQ(x->net_x, y->net_x);

        // x high, y positive: rule 2 at 0.5 picks big (8 -> index 204);
        // rule 3 is the sum of x hi and y neg.
        const std::vector<int> out =
            p.import(kSmall) ? evaluate(p.get(), {{"x", 255}, {"y", 255}}) : std::vector<int>{};
        // At x = 255 and y = 255, hi and pos are full while lo and neg are 0. Rule 1 does not
        // fire, so big alone decides z. For w, rule 3 gives off its full grade and rule 2 gives on
        // only half, so the highest grade lies at index 0 alone, which RM returns. The second
        // import has cleared the project, so the pointers fetched above no longer count.
        EXPECT_EQ(out, (std::vector<int>{204, 0}));
        EXPECT_TRUE(p.warnings.empty());
    }
    EXPECT_TRUE(mem_clean());
}

// A rule set the matrix can show opens as the matrix.
TEST(FclImport, MatrixWhereItCanShowTheRules) {
    RecordingPlatform platform;
    FclProject p;
    ASSERT_TRUE(p.import(R"(FUNCTION_BLOCK m
VAR_INPUT a : REAL; b : REAL; END_VAR
VAR_OUTPUT c : REAL; END_VAR
FUZZIFY a TERM n := (0,1)(1,0); TERM p := (0,0)(1,1); END_FUZZIFY
FUZZIFY b TERM n := (0,1)(1,0); TERM p := (0,0)(1,1); END_FUZZIFY
DEFUZZIFY c TERM n := (0,1)(1,0); TERM p := (0,0)(1,1); END_DEFUZZIFY
RULEBLOCK mat
  RULE 1 : IF a IS n AND b IS n THEN c IS n;
  RULE 2 : IF a IS p AND b IS p THEN c IS p;
END_RULEBLOCK
END_FUNCTION_BLOCK)",
                         11))
        << p.error.message;
    // Both rules join the same two inputs with AND and have one conclusion, unlike the direct rule
    // of kSmall that forces the network view.
    EXPECT_EQ(p.rule_set(0)->edit_mode, EDIT_MATRIX);
    // The resolution comes from the argument 11 of import(), since the text has no OPTION
    // RESOLUTION for a.
    EXPECT_EQ(p.variable("a")->resolution, 11);
    // No RANGE: the span of the terms.
    EXPECT_EQ(p.variable("a")->upper_bound, 1.0);
}

// Nine lines that leave the RULEBLOCK open. A line added here shifts each line number in
// kBadImports. There are two outputs so that one rule can read z while concluding q.
const char* const kBadHead = R"(FUNCTION_BLOCK bad
VAR_INPUT x : REAL; END_VAR
VAR_OUTPUT z : REAL; q : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 10);
  TERM a := (0, 0) (10, 1);
END_FUZZIFY
DEFUZZIFY z TERM b := (0, 0) (10, 1); END_DEFUZZIFY
DEFUZZIFY q TERM c := (0, 0) (10, 1); END_DEFUZZIFY
RULEBLOCK r
)";

// A text of kBadHead and the given rule block body, on line 10 on.
std::string with_rules(const char* rules) {
    // The rules must end with a newline, as END_RULEBLOCK is appended directly. The tables call
    // this during static initialisation, which works because kBadHead is a constant pointer that
    // is set before.
    return std::string(kBadHead) + rules + "END_RULEBLOCK\nEND_FUNCTION_BLOCK\n";
}

// Each entry holds a name, the text, line, column and part of the message. Columns count from 1:
// in "RULE 1 : IF v" the unknown v is character 13. The read-and-written conflict is reported at
// the start of the second rule, where z is read after the first one wrote it.
const FclRefusal kBadImports[] = {
    {"unknown variable", with_rules("RULE 1 : IF v IS a THEN z IS b;\n"), 10, 13,
     "unknown variable 'v'"},
    {"unknown term", with_rules("RULE 1 : IF x IS a THEN z IS nope;\n"), 10, 30,
     "unknown term 'nope' of 'z'"},
    {"conclusion on an input", with_rules("RULE 1 : IF x IS a THEN x IS a;\n"), 10, 25,
     "input 'x' cannot be concluded"},
    {"read and written",
     with_rules("RULE 1 : IF x IS a THEN z IS b;\nRULE 2 : IF z IS b THEN q IS c;\n"), 11, 1,
     "'z' is both read and written"},
};

// A refused import names its place and leaves the project empty.
void expect_refused(const FclRefusal& c) {
    SCOPED_TRACE(c.name);
    FclProject p;
    // A failed ASSERT leaves only this helper, so the caller's loop still runs the remaining
    // cases; the trace above tells which one failed.
    ASSERT_FALSE(p.import(c.text));
    EXPECT_TRUE(shows_refusal(c, fcl_diag_text(p.error)));
    EXPECT_EQ(p->info, nullptr);
    EXPECT_TRUE(objlist_is_empty(p->variables));
}

TEST(FclImport, RefusesUnknownNamesWithTheirPlace) {
    RecordingPlatform platform;
    for (const FclRefusal& c : kBadImports) {
        expect_refused(c);
    }
    EXPECT_TRUE(mem_clean());
}

// The place depends on what is at fault: a bad term is reported at its name, a bad METHOD or RANGE
// at its statement, and a missing or useless span at the variable's declaration, there being no
// RANGE to point to. For "-inf" the column is that of the word after the minus. In the last case
// the OPTION stands after the FUZZIFY block and still sets the 3 points that its five corners do
// not fit.
const FclRefusal kBadTerms[] = {
    {"term wholly outside",
     "FUNCTION_BLOCK t\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n RANGE := (0 .. 10);\n"
     " TERM far := trian 20 30 40;\nEND_FUZZIFY\nEND_FUNCTION_BLOCK\n",
     5, 7, "lies wholly outside the range 0 .. 10"},
    {"singleton of an input",
     "FUNCTION_BLOCK t\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n RANGE := (0 .. 10);\n"
     " TERM one := 1;\nEND_FUZZIFY\nEND_FUNCTION_BLOCK\n",
     5, 7, "only outputs have singletons"},
    {"COGS over curves",
     "FUNCTION_BLOCK t\nVAR_OUTPUT z : REAL; END_VAR\nDEFUZZIFY z\n RANGE := (0 .. 10);\n"
     " TERM a := trian 0 5 10;\n METHOD : COGS;\nEND_DEFUZZIFY\nEND_FUNCTION_BLOCK\n",
     6, 2, "COGS needs singleton terms"},
    {"singletons mixed with curves",
     "FUNCTION_BLOCK t\nVAR_OUTPUT z : REAL; END_VAR\nDEFUZZIFY z\n RANGE := (0 .. 10);\n"
     " TERM a := 3;\n TERM b := trian 0 5 10;\nEND_DEFUZZIFY\nEND_FUNCTION_BLOCK\n",
     6, 7, "mixes singletons"},
    {"name too long",
     "FUNCTION_BLOCK t\nVAR_INPUT a_very_long_variable : REAL; END_VAR\nEND_FUNCTION_BLOCK\n", 2,
     11, "longer than 15 characters"},
    {"no range and no span",
     "FUNCTION_BLOCK t\nVAR_OUTPUT z : REAL; END_VAR\nDEFUZZIFY z\n TERM a := 3;\n"
     "END_DEFUZZIFY\nEND_FUNCTION_BLOCK\n",
     2, 12, "has no RANGE"},
    // Numbers that cannot be represented: the grid step would be inf or 0,
    // and words for non-finite values are refused where they stand.
    {"range too wide",
     "FUNCTION_BLOCK t\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n RANGE := (-1e308 .. 1e308);\n"
     " TERM a := trian 0 1 2;\nEND_FUZZIFY\nEND_FUNCTION_BLOCK\n",
     4, 2, "its width or step is not a finite, positive number"},
    {"range too narrow",
     "FUNCTION_BLOCK t\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n RANGE := (0 .. 5e-324);\n"
     " TERM a := trian 0 0 5e-324;\nEND_FUZZIFY\nEND_FUNCTION_BLOCK\n",
     4, 2, "the range 0 .. 5e-324 of 'x' cannot be divided into a grid of"},
    {"span too wide",
     "FUNCTION_BLOCK t\nVAR_OUTPUT z : REAL; END_VAR\nDEFUZZIFY z\n TERM a := -1e308;\n"
     " TERM b := 1e308;\nEND_DEFUZZIFY\nEND_FUNCTION_BLOCK\n",
     2, 12, "its width or step is not a finite, positive number"},
    {"infinite bound",
     "FUNCTION_BLOCK t\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n RANGE := (-inf .. 1);\n"
     "END_FUZZIFY\nEND_FUNCTION_BLOCK\n",
     4, 13, "'inf' is not a finite number; expected the lower bound"},
    {"nan corners",
     "FUNCTION_BLOCK t\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n RANGE := (0 .. 1);\n"
     " TERM a := Triangle nan nan nan;\nEND_FUZZIFY\nEND_FUNCTION_BLOCK\n",
     5, 21, "'nan' is not a finite number; expected a parameter of Triangle"},
    {"infinite singleton",
     "FUNCTION_BLOCK t\nVAR_OUTPUT z : REAL; END_VAR\nDEFUZZIFY z\n RANGE := (0 .. 1);\n"
     " TERM a := -Infinity;\nEND_DEFUZZIFY\nEND_FUNCTION_BLOCK\n",
     5, 13, "'Infinity' is not a finite number; expected a number"},
    {"too many corners",
     "FUNCTION_BLOCK t\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n RANGE := (0 .. 1);\n"
     " TERM zigzag := (0,0) (0.25,1) (0.5,0) (0.75,1) (1,0);\nEND_FUZZIFY\n"
     "OPTION RESOLUTION x := 3; END_OPTION\nEND_FUNCTION_BLOCK\n",
     5, 7, "more corners than the grid of 3 points"},
};

// The two extreme ranges fail in opposite ways: -1e308 .. 1e308 is 2e308 wide, beyond the largest
// double, and 5e-324 is the smallest positive double, so dividing it into grid steps gives 0.
TEST(FclImport, RefusesTermsTheGridCannotHold) {
    RecordingPlatform platform;
    for (const FclRefusal& c : kBadTerms) {
        expect_refused(c);
    }
    EXPECT_TRUE(mem_clean());
}

// fuzzylite's own tipper, imported, against what fuzzylite 6.0 computes for
// it (fuzzylite -i tipper.fcl -of fld -values 5): product AND, algebraic-sum
// OR, weighted rules and the Triangle and Trapezoid forms agree within the
// grid. (Its Takagi-Sugeno output adds up repeated conclusions, where this
// engine takes their maximum, so only the Mamdani output is compared.)
TEST(FclImport, AgreesWithFuzzyliteOnItsTipper) {
    const char* const path = "/usr/share/doc/fuzzylite/examples/hybrid/tipper.fcl";
    std::ifstream in(path);
    if (!in) {
        GTEST_SKIP() << "fuzzylite examples not installed";
    }
    std::stringstream text;
    text << in.rdbuf();
    RecordingPlatform platform;
    FclProject p;
    // The finer grid of 1001 points keeps the rounding to indices small against the tolerance of
    // 0.05 below.
    ASSERT_TRUE(p.import(text.str(), 1001)) << p.error.message;
    const double values[] = {0, 2.5, 5, 7.5, 10};
    // Rows are the service values and columns the food values, in the order of values[].
    const double fuzzylite_mtip[5][5] = {{4.999, 4.999, 11.085, 13.571, 13.571},
                                         {4.999, 4.999, 11.085, 13.571, 13.571},
                                         {9.998, 9.998, 13.570, 19.288, 19.288},
                                         {13.571, 13.571, 15.000, 25.001, 25.001},
                                         {13.571, 13.571, 15.000, 25.001, 25.001}};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            // One import serves all 25 steps, because evaluate() puts the outputs back to index 0
            // before each. The results come in project order, so out[0] is the first output
            // declared.
            const std::vector<double> out =
                evaluate_real(p.get(), {{"service", values[i]}, {"food", values[j]}});
            EXPECT_NEAR(out[0], fuzzylite_mtip[i][j], 0.05) << values[i] << ", " << values[j];
        }
    }
}

}  // namespace
