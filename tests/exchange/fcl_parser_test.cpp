/*
 * Feeds FCL texts to fcl_parse and checks the FclFunctionBlock it fills, or the diagnostic it
 * gives on refusal; no project or grid is involved, so points are still the real numbers of the
 * text. Two long texts cover the accepted dialects, with show() and points() turning conditions
 * and terms into strings that are easy to compare. The table kBadCases covers refusals, each with
 * its line and column. Further tests take up the byte-order mark, extreme nesting and the example
 * files of a peer tool.
 */
#include "exchange/fcl_parser.h"
#include "exchange/fcl_refusal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Operands of a condition as text: leaves "v.t", operators "AND(..)".
std::string show(const FclExpr& e) {
    // Leaves end the recursion. Operands are printed in their stored order and each operator node
    // gets its own parentheses, so a merged AND(a,b,c) can be told from a nested AND(a,AND(b,c)).
    if (e.kind == FclExpr::leaf) {
        return e.variable + "." + e.term;
    }
    std::string s = e.kind == FclExpr::op_and ? "AND(" : "OR(";
    for (std::size_t i = 0; i < e.operands.size(); ++i) {
        s += (i ? "," : "") + show(e.operands[i]);
    }
    return s + ")";
}

// The stream's default format drops trailing zeros, so 1.000 prints as 1 and .75 as 0.75; expected
// strings must use that short form.
std::string points(const FclTerm& t) {
    std::ostringstream s;
    for (const FclPoint& p : t.points) {
        s << "(" << p.x << "," << p.mu << ")";
    }
    return s.str();
}

// The standard's syntax as jFuzzyLogic writes it, with every kind of
// comment, keywords in mixed case and the range after the declaration.
const char* const kStandard = R"(
(* tank level *)
function_block tank
VAR_INPUT
    level : REAL RANGE := (-1 .. 1);   // error in m
    rate  : REAL;  /* m/s */
    RANGE(-0.1..0.1);
END_VAR
Var_Output valve : REAL; END_VAR
FUZZIFY level
    TERM low := (-1, 1) (-0.5, 1) (0, 0);
    TERM ok := trian -0.5 0 0.5;
    TERM high := trape 0 0.5 1 1;
END_FUZZIFY
FUZZIFY rate
    TERM falling := (-0.1,1)(0,0);
    TERM rising := (0, 0) (0.1, 1);
END_FUZZIFY
DEFUZZIFY valve
    RANGE := (0 .. 100);
    TERM shut := (0, 1) (50, 0);
    TERM open := (50, 0) (100, 1);
    method:RM;
    DEFAULT := NC;
    ACCU : MAX;
END_DEFUZZIFY
RULEBLOCK first
    AND:PROD;
    OR : ASUM;
    ACT : MIN;
    RULE 1 : IF level IS low THEN valve IS open;
    RULE 2 : IF (level IS ok OR level IS high) AND rate IS rising THEN valve IS shut WITH 0.5;
    rule 3: if level is high or rate is rising and level is ok then valve is shut
END_RULEBLOCK
END_FUNCTION_BLOCK
)";

TEST(FclParser, ReadsTheStandardSyntax) {
    FclFunctionBlock fb;
    FclDiag error;
    ASSERT_TRUE(fcl_parse(kStandard, &fb, &error)) << error.pos.line << ": " << error.message;
    EXPECT_EQ(fb.name, "tank");
    // Variables are kept in the order of declaration, over both VAR blocks: level, rate, valve.
    // The ASSERT guards the indexing that follows.
    ASSERT_EQ(fb.variables.size(), 3u);
    const FclVariable& level = fb.variables[0];
    EXPECT_TRUE(level.has_range);
    EXPECT_EQ(level.lower, -1.0);
    EXPECT_EQ(level.upper, 1.0);
    EXPECT_EQ(points(level.terms[0]), "(-1,1)(-0.5,1)(0,0)");
    EXPECT_EQ(points(level.terms[1]), "(-0.5,0)(0,1)(0.5,0)");
    // The last two corners of trape 0 0.5 1 1 coincide. This yields two points at x = 1, the top
    // before the foot, which is how a vertical falling edge is stored; equal x values are
    // therefore allowed.
    EXPECT_EQ(points(level.terms[2]), "(0,0)(0.5,1)(1,1)(1,0)");
    // It applies to the variable declared just before it, here rate and not level.
    EXPECT_EQ(fb.variables[1].lower, -0.1);  // RANGE as a statement of its own
    EXPECT_FALSE(fb.variables[1].output);
    EXPECT_TRUE(fb.variables[2].output);
    EXPECT_EQ(fb.variables[2].method, FclMethod::rm);
    EXPECT_EQ(fb.variables[2].upper, 100.0);
    ASSERT_EQ(fb.rule_blocks.size(), 1u);
    const FclRuleBlock& rb = fb.rule_blocks[0];
    EXPECT_EQ(rb.name, "first");
    EXPECT_EQ(rb.and_op, FclAndOp::prod);
    EXPECT_EQ(rb.or_op, FclOrOp::asum);
    ASSERT_EQ(rb.rules.size(), 3u);
    EXPECT_EQ(show(rb.rules[0].condition), "level.low");
    // The parentheses keep the OR as a node of its own below the AND; without them the AND would
    // take only level.high and rate.rising.
    EXPECT_EQ(show(rb.rules[1].condition), "AND(OR(level.ok,level.high),rate.rising)");
    EXPECT_TRUE(rb.rules[1].weighted);
    EXPECT_EQ(rb.rules[1].weight, 0.5);
    // AND binds tighter than OR; a rule may end without ";".
    EXPECT_EQ(show(rb.rules[2].condition), "OR(level.high,AND(rate.rising,level.ok))");
    EXPECT_EQ(rb.rules[2].conclusions[0].variable, "valve");
    EXPECT_EQ(rb.rules[2].pos.line, 33);
    // DEFAULT := NC, ACCU : MAX and ACT : MIN are accepted without a word.
    EXPECT_TRUE(fb.warnings.empty());
}

// The fuzzylite dialect: named forms, heights, singletons, unnamed blocks,
// conclusions joined by "and".
TEST(FclParser, ReadsTheFuzzyliteDialect) {
    const char* text = R"(FUNCTION_BLOCK f
VAR_INPUT a: REAL; END_VAR
VAR_OUTPUT z: REAL; y: REAL; x2: REAL; END_VAR
FUZZIFY a
  RANGE := (0.000 .. 10.000);
  TERM t := Triangle 1 2 3;
  TERM th := Triangle 1 2 3 0.5;
  TERM p := Trapezoid 0 0 2.5 5;
  TERM r := Rectangle 4 6;
  TERM up := Ramp 5 8;
  TERM down := Ramp 8 5;
  TERM d := Discrete 0 0 5 1 10 0;
  TERM n := (0.5, 0.25) (.75, 1e-1);
END_FUZZIFY
DEFUZZIFY z
  TERM one := 1.000;
  TERM two := -2;
  METHOD : COGS;
  DEFAULT := nan;
END_DEFUZZIFY
DEFUZZIFY y
  TERM q := Triangle 0 1 2;
  DEFAULT := 0.0;
END_DEFUZZIFY
DEFUZZIFY x2
  TERM q := Triangle 0 1 2;
  DEFAULT := nan | NC;
END_DEFUZZIFY
RULEBLOCK
  AND : MIN;
  RULE 1 : if a is t then z is one and y is q
  RULE 2 : if a is p and a is r and (a is up and a is d) then z is two, y is q with 1.0
END_RULEBLOCK
RULEBLOCK
END_RULEBLOCK
END_FUNCTION_BLOCK)";
    FclFunctionBlock fb;
    FclDiag error;
    ASSERT_TRUE(fcl_parse(text, &fb, &error)) << error.pos.line << ": " << error.message;
    const FclVariable& a = fb.variables[0];
    EXPECT_EQ(points(a.terms[0]), "(1,0)(2,1)(3,0)");
    // The fourth number is the height and replaces the grade 1 of the peak.
    EXPECT_EQ(points(a.terms[1]), "(1,0)(2,0.5)(3,0)");
    // Two equal numbers at the left make a vertical rising edge: the foot (0,0) comes before the
    // top (0,1), the mirror image of the falling edge at the right of a trapezoid.
    EXPECT_EQ(points(a.terms[2]), "(0,0)(0,1)(2.5,1)(5,0)");
    EXPECT_EQ(points(a.terms[3]), "(4,0)(4,1)(6,1)(6,0)");
    // The first number of a Ramp has grade 0 and the second grade 1. Ramp 8 5 thus falls, and its
    // points are stored swapped, as (5,1)(8,0), because x must ascend.
    EXPECT_EQ(points(a.terms[4]), "(5,0)(8,1)");
    EXPECT_EQ(points(a.terms[5]), "(5,1)(8,0)");
    EXPECT_EQ(points(a.terms[6]), "(0,0)(5,1)(10,0)");
    EXPECT_EQ(points(a.terms[7]), "(0.5,0.25)(0.75,0.1)");
    const FclVariable& z = fb.variables[1];
    // A term that is just a number is marked as a singleton and stored as one point with grade 1.
    EXPECT_TRUE(z.terms[0].singleton);
    EXPECT_EQ(points(z.terms[1]), "(-2,1)");
    EXPECT_EQ(z.method, FclMethod::cogs);
    // The parser leaves a missing RANGE missing; it is the import that takes the span of the terms
    // instead.
    EXPECT_FALSE(z.has_range);
    // The second RULEBLOCK is empty and still counts as a block.
    ASSERT_EQ(fb.rule_blocks.size(), 2u);
    EXPECT_EQ(fb.rule_blocks[0].name, "");
    // The rules have no ";" here: the first ends where the keyword RULE begins the next, the
    // second at END_RULEBLOCK.
    const FclRule& r2 = fb.rule_blocks[0].rules[1];
    EXPECT_EQ(show(r2.condition), "AND(a.p,a.r,a.up,a.d)");  // nested ANDs merge
    ASSERT_EQ(r2.conclusions.size(), 2u);
    EXPECT_EQ(r2.conclusions[1].variable, "y");
    // The flag tells that WITH was written, even when the weight is 1.0 and changes nothing.
    EXPECT_TRUE(r2.weighted);
    EXPECT_EQ(fb.rule_blocks[0].rules[0].conclusions.size(), 2u);
    // The numeric DEFAULT is accepted with a warning at its place.
    ASSERT_EQ(fb.warnings.size(), 1u);
    EXPECT_EQ(fb.warnings[0].pos.line, 23);
    EXPECT_EQ(fb.warnings[0].pos.column, 3);
}

// Declarations on lines 1-3; every case starts on line 4.
const char* const kHead =
    "FUNCTION_BLOCK b\n"
    "VAR_INPUT x : REAL; END_VAR\n"
    "VAR_OUTPUT z : REAL; END_VAR\n";

// kHead, the body and the block's end, unless the body ends the text.
std::string after_head(const char* body, bool closed = true) {
    // Pass closed = false when the body must be the end of the text, or when it already holds its
    // own END_FUNCTION_BLOCK. The body has to end with a newline if the closing line is to follow.
    return std::string(kHead) + body + (closed ? "END_FUNCTION_BLOCK\n" : "");
}

// The place is where the parser notices the fault, which can be later than its cause. A missing
// END_FUZZIFY is reported at the DEFUZZIFY that follows, an unclosed parenthesis at THEN, and a
// missing END_FUNCTION_BLOCK at the end of the text. With THEN left out, "x IS a z" reads as a
// term z with a word before it, so the message speaks of the hedge 'a'.
const FclRefusal kBadCases[] = {
    {"missing END_FUZZIFY", after_head("FUZZIFY x\n TERM a := (0,0) (1,1);\nDEFUZZIFY z\n"), 6, 1,
     "missing END_FUZZIFY"},
    {"NOT before a condition",
     after_head("RULEBLOCK r\n RULE 1 : IF NOT x IS a THEN z IS b;\nEND_RULEBLOCK\n"), 5, 14,
     "NOT is not supported"},
    {"NOT after IS",
     after_head("RULEBLOCK r\n RULE 1 : IF x IS NOT a THEN z IS b;\nEND_RULEBLOCK\n"), 5, 19,
     "NOT is not supported"},
    {"hedge", after_head("RULEBLOCK r\n RULE 1 : IF x IS very a THEN z IS b;\nEND_RULEBLOCK\n"), 5,
     19, "hedge 'very'"},
    {"gaussian term", after_head("FUZZIFY x\n TERM a := gauss 5 2;\nEND_FUZZIFY\n"), 5, 12,
     "not piecewise linear"},
    {"unknown form", after_head("FUZZIFY x\n TERM a := Wiggle 5 2;\nEND_FUZZIFY\n"), 5, 12,
     "unknown membership function"},
    {"corners out of order", after_head("FUZZIFY x\n TERM a := trian 3 2 1;\nEND_FUZZIFY\n"), 5, 12,
     "ascending order"},
    {"points out of order", after_head("FUZZIFY x\n TERM a := (2, 0) (1, 1);\nEND_FUZZIFY\n"), 5,
     19, "ascending order"},
    {"grade above one", after_head("FUZZIFY x\n TERM a := (2, 0) (3, 1.5);\nEND_FUZZIFY\n"), 5, 7,
     "between 0 and 1"},
    {"centre of area", after_head("DEFUZZIFY z\n METHOD : COA;\nEND_DEFUZZIFY\n"), 5, 11,
     "method COA is not supported"},
    {"mean of maximum", after_head("DEFUZZIFY z\n METHOD : MM;\nEND_DEFUZZIFY\n"), 5, 11,
     "method MM is not supported"},
    {"bounded difference", after_head("RULEBLOCK r\n AND : BDIF;\nEND_RULEBLOCK\n"), 5, 8,
     "AND : BDIF is not supported"},
    {"bounded sum", after_head("RULEBLOCK r\n OR : BSUM;\nEND_RULEBLOCK\n"), 5, 7,
     "OR : BSUM is not supported"},
    {"product activation", after_head("RULEBLOCK r\n ACT : PROD;\nEND_RULEBLOCK\n"), 5, 8,
     "activation PROD"},
    {"normed sum accumulation", after_head("DEFUZZIFY z\n ACCU : NSUM;\nEND_DEFUZZIFY\n"), 5, 9,
     "accumulation NSUM"},
    {"weight above one",
     after_head("RULEBLOCK r\n RULE 1 : IF x IS a THEN z IS b WITH 2;\nEND_RULEBLOCK\n"), 5, 38,
     "between 0 and 1"},
    {"unclosed comment", after_head("(* forgotten\nEND_FUNCTION_BLOCK\n", false), 4, 1,
     "comment not closed"},
    {"missing END_FUNCTION_BLOCK", after_head("FUZZIFY x\nEND_FUZZIFY\n", false), 6, 1,
     "missing END_FUNCTION_BLOCK"},
    {"undeclared FUZZIFY", after_head("FUZZIFY w\nEND_FUZZIFY\n"), 4, 9, "undeclared variable 'w'"},
    {"FUZZIFY of an output", after_head("FUZZIFY z\nEND_FUZZIFY\n"), 4, 9, "FUZZIFY of output"},
    {"second range",
     after_head("FUZZIFY x\n RANGE := (0 .. 1);\n RANGE := (0 .. 2);\nEND_FUZZIFY\n"), 6, 2,
     "second, different RANGE"},
    {"empty range", after_head("FUZZIFY x\n RANGE := (1 .. 1);\nEND_FUZZIFY\n"), 5, 2,
     "below the upper"},
    {"missing THEN", after_head("RULEBLOCK r\n RULE 1 : IF x IS a z IS b;\nEND_RULEBLOCK\n"), 5, 19,
     "hedge 'a'"},
    {"unclosed parenthesis",
     after_head("RULEBLOCK r\n RULE 1 : IF (x IS a THEN z IS b;\nEND_RULEBLOCK\n"), 5, 22,
     "expected ')'"},
    {"local variables", after_head("VAR y : REAL; END_VAR\n"), 4, 1, "local variables"},
    {"stray character", after_head("FUZZIFY x\n TERM a := (0, 0) ? (1, 1);\nEND_FUZZIFY\n"), 5, 19,
     "unexpected character '?'"},
    {"second function block", after_head("END_FUNCTION_BLOCK\nFUNCTION_BLOCK c\n", false), 5, 1,
     "only one"},
};

TEST(FclParser, RefusesWithLineAndColumn) {
    for (const FclRefusal& c : kBadCases) {
        SCOPED_TRACE(c.name);
        // A new block and diagnostic for each case, so nothing left by an earlier refusal can
        // satisfy the checks.
        FclFunctionBlock fb;
        FclDiag error;
        // The diagnostic is only worth comparing after a refusal, so this is an ASSERT; a failure
        // here ends the test and the later cases do not run.
        ASSERT_FALSE(fcl_parse(c.text, &fb, &error));
        EXPECT_TRUE(shows_refusal(c, fcl_diag_text(error)));
    }
}

// A byte-order mark is skipped and takes no column.
TEST(FclParser, SkipsAByteOrderMark) {
    FclFunctionBlock fb;
    FclDiag error;
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_TRUE(fcl_parse(bom + kStandard, &fb, &error)) << error.message;
    // The error is on the second line, so this shows that the mark does not upset the line count.
    ASSERT_FALSE(fcl_parse(bom + "FUNCTION_BLOCK\n?", &fb, &error));
    EXPECT_EQ(error.pos.line, 2);
    EXPECT_EQ(error.pos.column, 1);
    // Here the error shares the first line with the mark, so the column would be off if its three
    // bytes, or the mark as one character, were counted.
    ASSERT_FALSE(fcl_parse(bom + "RULEBLOCK", &fb, &error));
    EXPECT_EQ(error.pos.column, 1);
    EXPECT_NE(error.message.find("expected FUNCTION_BLOCK, found 'RULEBLOCK'"), std::string::npos)
        << error.message;
}

TEST(FclParser, DeepParenthesesAreRefusedNotRecursedInto) {
    // The parentheses are never closed, since the parser has to give up long before it gets to the
    // end. One recursion per parenthesis, 100000 deep, could exhaust the stack and crash the test
    // program.
    std::string text =
        std::string(kHead) + "RULEBLOCK r\n RULE 1 : IF " + std::string(100000, '(') + "x IS a";
    FclFunctionBlock fb;
    FclDiag error;
    ASSERT_FALSE(fcl_parse(text, &fb, &error));
    EXPECT_NE(error.message.find("nested too deeply"), std::string::npos);
}

// Real files of a peer tool: the piecewise-linear ones parse, the others are
// refused at the first curved term.
TEST(FclParser, ReadsFuzzyliteExamples) {
    const std::filesystem::path dir = "/usr/share/doc/fuzzylite/examples";
    if (!std::filesystem::exists(dir)) {
        GTEST_SKIP() << "fuzzylite examples not installed";
    }
    // Only success and the diagnostic matter, so the parsed block is dropped. A file that cannot
    // be opened gives an empty text.
    auto parse = [&](const char* name, FclDiag* error) {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        FclFunctionBlock fb;
        return fcl_parse(s.str(), &fb, error);
    };
    FclDiag error;
    EXPECT_TRUE(parse("mamdani/SimpleDimmer.fcl", &error)) << error.message;
    EXPECT_TRUE(parse("hybrid/tipper.fcl", &error)) << error.message;
    EXPECT_TRUE(parse("takagi-sugeno/SimpleDimmer.fcl", &error)) << error.message;
    ASSERT_FALSE(parse("mamdani/AllTerms.fcl", &error));
    // Line and name depend on the contents of the installed example, so another edition of that
    // file may need other values here.
    EXPECT_EQ(error.pos.line, 15);
    EXPECT_NE(error.message.find("'Sigmoid'"), std::string::npos);
}

}  // namespace
