// FCL imported with what the engine can only approximate: curved forms,
// other operators and methods, hedges, long names; each reported where it
// stands, and refused by a strict import as the first import did.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/fcl_fixture.h"
#include "support/project_bytes.h"

namespace {

const char* const kBase = R"(FUNCTION_BLOCK t
VAR_INPUT x : REAL; y : REAL; END_VAR
VAR_OUTPUT z : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 10); TERM a := trian 0 5 10; TERM b := trian 2 6 10; END_FUZZIFY
FUZZIFY y RANGE := (0 .. 10); TERM d := trian 0 5 10; END_FUZZIFY
DEFUZZIFY z RANGE := (0 .. 10); TERM c := trian 0 5 10; METHOD : COG; ACCU : MAX; END_DEFUZZIFY
RULEBLOCK r AND : MIN; OR : MAX; ACT : MIN;
RULE 1 : IF x IS a AND y IS d THEN z IS c;
END_RULEBLOCK
END_FUNCTION_BLOCK
)";

FclImportOptions tolerant(bool strict = false) {
    FclImportOptions o;
    o.strict = strict;
    return o;
}

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> replace;
    const char* at;       // where the report points
    const char* message;  // a part of it
    double low;           // bounds of the deviation; negative for none
    double high;
    const char* strict;  // a part of the strict refusal
};

const Case kCases[] = {
    {"Gaussian",
     {{"TERM b := trian 2 6 10", "TERM b := Gaussian 6 1.5"}},
     "b := Gaussian",
     "membership function 'Gaussian' of 'x' is a polyline of 32 points",
     0.001,
     0.006,
     "not piecewise linear"},
    {"jFuzzyLogic's gbell",
     {{"TERM b := trian 2 6 10", "TERM b := gbell 2 3 6"}},
     "b := gbell",
     "membership function 'gbell' of 'x' is a polyline of",
     0.001,
     0.006,
     "not piecewise linear"},
    {"product activation",
     {{"ACT : MIN", "ACT : PROD"}},
     "PROD",
     "activation PROD is taken as ACT : MIN",
     0.25,
     0.25,
     "activation PROD is not supported"},
    {"mean of maximum",
     {{"METHOD : COG", "METHOD : MM"}},
     "MM",
     "METHOD : MM is taken as LM",
     -1,
     -1,
     "method MM is not supported"},
    {"sum accumulation",
     {{"ACCU : MAX", "ACCU : BSUM"}},
     "BSUM",
     "accumulation BSUM is taken as ACCU : MAX",
     0.5,
     0.5,
     "accumulation BSUM"},
    {"Einstein product",
     {{"AND : MIN", "AND : EPROD"}},
     "EPROD",
     "AND : EPROD is taken as PROD",
     0.05,
     0.052,
     "AND : EPROD is not supported"},
    {"Einstein sum",
     {{"OR : MAX", "OR : ESUM"}},
     "ESUM",
     "OR : ESUM is taken as ASUM",
     0.05,
     0.052,
     "OR : ESUM is not supported"},
    {"hedged input",
     {{"IF x IS a", "IF x IS very a"}},
     "a AND y",
     "the hedged term 'very_a' of 'x' is a polyline of",
     0.001,
     0.006,
     "hedge 'very'"},
    {"hedged conclusion",
     {{"THEN z IS c", "THEN z IS somewhat c"}},
     "c;\nEND_RULEBLOCK",
     "the hedge 'somewhat' of the conclusion 'z IS c' is left out",
     0.25,
     0.25,
     "hedge 'somewhat'"},
    {"long name",
     {{"y : REAL", "a_rather_long_input : REAL"},
      {"FUZZIFY y", "FUZZIFY a_rather_long_input"},
      {"AND y IS", "AND a_rather_long_input IS"}},
     "a_rather_long_input : REAL",
     "shortened to 'a_rather_long_i'",
     -1,
     -1,
     "longer than 15 characters"},
};

TEST(FclApproximations, ReportedWhereTheyStandAndRefusedWhenStrict) {
    RecordingPlatform platform;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string text = replaced(kBase, c.replace);
        const FclPos at = text_position(text, c.at);
        {
            FclProject p;
            ASSERT_TRUE(p.import_with(text, tolerant())) << p.error.message;
            ASSERT_EQ(p.report.approximations.size(), 1u);
            const FclApproximation& a = p.report.approximations[0];
            EXPECT_NE(a.message.find(c.message), std::string::npos) << a.message;
            EXPECT_EQ(a.pos.line, at.line);
            EXPECT_EQ(a.pos.column, at.column);
            if (c.low < 0) {
                EXPECT_LT(a.deviation, 0.0);
            } else {
                EXPECT_GE(a.deviation, c.low - 1e-9);
                EXPECT_LE(a.deviation, c.high + 1e-9);
            }
        }
        for (const bool old_entry : {false, true}) {
            FclProject strict;
            ASSERT_FALSE(old_entry ? strict.import(text)
                                   : strict.import_with(text, tolerant(true)));
            EXPECT_NE(strict.error.message.find(c.strict), std::string::npos)
                << strict.error.message;
            EXPECT_EQ(strict->info, nullptr);
        }
    }
    EXPECT_TRUE(mem_clean());
}

// What approximates nothing imports as before, strict or not, byte for byte.
TEST(FclApproximations, AnExactImportIsWhatItWas) {
    RecordingPlatform platform;
    for (const char* example :
         {"examples/01-pendulum.fcl", "examples/02-tank.fcl", "examples/03-heating.fcl"}) {
        SCOPED_TRACE(example);
        const std::string text = source_file(example);
        FclProject before;
        ASSERT_TRUE(before.import(text)) << before.error.message;
        FclProject now;
        ASSERT_TRUE(now.import_with(text, tolerant())) << now.error.message;
        EXPECT_TRUE(now.report.approximations.empty());
        EXPECT_EQ(bytes_of(before.get()), bytes_of(now.get()));
    }
}

// NOT of a term is its exact complement, a new attribute both rules read.
TEST(FclApproximations, NotIsTheComplement) {
    RecordingPlatform platform;
    {
        FclProject p;
        const std::string text =
            replaced(kBase, {{"RULE 1 : IF x IS a AND y IS d THEN z IS c;",
                              "RULE 1 : IF x IS NOT a THEN z IS c;\n"
                              "RULE 2 : IF NOT x IS a AND y IS d THEN z IS c;"}});
        ASSERT_TRUE(p.import_with(text, tolerant())) << p.error.message;
        EXPECT_TRUE(p.report.approximations.empty());
        EXPECT_EQ(member_points(p.variable("x"), "not_a"), "(0,255)(128,0)(255,255)");
        EXPECT_EQ(objlist_count(p.variable("x")->members), 3);
    }
    EXPECT_TRUE(mem_clean());
}

// Rules that read what other rules of their block conclude come after them,
// as a rule set of their own reading the intermediate variable.
TEST(FclApproximations, AChainInOneBlockBecomesTwoRuleSets) {
    RecordingPlatform platform;
    const std::string text = R"(FUNCTION_BLOCK chain
VAR_INPUT x : REAL; END_VAR
VAR_OUTPUT m : REAL; z : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0, 1) (1, 0); END_FUZZIFY
DEFUZZIFY m RANGE := (0 .. 1); TERM b := (0, 0) (1, 1); END_DEFUZZIFY
DEFUZZIFY z RANGE := (0 .. 1); TERM c := (0, 0) (1, 1); END_DEFUZZIFY
RULEBLOCK r
RULE 1 : IF m IS b THEN z IS c;
RULE 2 : IF x IS a THEN m IS b;
END_RULEBLOCK
END_FUNCTION_BLOCK
)";
    {
        FclProject p;
        ASSERT_TRUE(p.import_with(text, tolerant())) << p.error.message;
        ASSERT_EQ(p.report.warnings.size(), 1u);
        EXPECT_NE(p.report.warnings[0].message.find("form the rule set 'r_2', evaluated after 'r'"),
                  std::string::npos);
        EXPECT_STREQ(p.rule_set(0)->name, "r");
        EXPECT_STREQ(p.rule_set(1)->name, "r_2");
        EXPECT_EQ(p.variable("m")->kind, VAR_INTERMEDIATE);
        // x = 0: a is 1, so b is 1 and c is 1; z's centre of gravity is high.
        const std::vector<int> out = evaluate(p.get(), {{"x", 0}});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_GT(out[0], 128);
        FclProject strict;
        ASSERT_FALSE(strict.import(text));
        EXPECT_NE(strict.error.message.find("'m' is both read and written in one rule block"),
                  std::string::npos);
    }
    EXPECT_TRUE(mem_clean());
}

}  // namespace
