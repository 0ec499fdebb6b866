/*
 * Round trips between the FCL export and the FCL import. Sample texts are imported, exported and
 * imported again, and both projects must agree byte for byte. A project built by the fixture has
 * no source text, so its export is judged by the imported copy: same variables, same corners, same
 * result at every pair of inputs. The refusal table spoils that fixture project in one way at a
 * time and expects the export to fail with a message and no text. The pointers x, y, z and w lead
 * into the fixture's project and are valid only between SetUp and KillProject.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "exchange/fcl_export.h"
#include "exchange/fcl_fixture.h"
#include "projectfile/project_file.h"
#include "support/project_bytes.h"

namespace {

// A failed export is recorded by EXPECT and does not stop the caller, which goes on with whatever
// text it got. Warnings are dropped, so tests that check them call fcl_export themselves.
std::string exported(const Project* p) {
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(fcl_export(p, &text, &error, &warnings)) << error;
    return text;
}

// Exporting an imported file and importing again gives the same project, and
// the second export the same text.
// Outputs that no rule writes are written as inputs; the variables must
// still come back in their order.
const char* const kUnwrittenOutput = R"(FUNCTION_BLOCK u
VAR_INPUT x : REAL; END_VAR
VAR_OUTPUT z : REAL; spare : REAL; END_VAR
VAR_INPUT y : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0, 1) (1, 0); END_FUZZIFY
FUZZIFY y RANGE := (0 .. 1); TERM b := (0, 0) (1, 1); END_FUZZIFY
DEFUZZIFY z RANGE := (0 .. 1); TERM c := (0, 0) (1, 1); END_DEFUZZIFY
DEFUZZIFY spare RANGE := (0 .. 1); TERM d := (0, 0) (1, 1); END_DEFUZZIFY
RULEBLOCK r RULE 1 : IF x IS a OR y IS b THEN z IS c; END_RULEBLOCK
END_FUNCTION_BLOCK
)";

// Conclusions joined by "," (the standard) are written with "and" (what
// fuzzylite reads) and read back to the same node. A condition repeated within one
// operator is that condition once.
const char* const kTwoConclusions = R"(FUNCTION_BLOCK two
VAR_INPUT x : REAL; END_VAR
VAR_OUTPUT z : REAL; w : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0, 1) (1, 0); TERM b := (0, 0) (1, 1); END_FUZZIFY
DEFUZZIFY z RANGE := (0 .. 1); TERM c := (0, 0) (1, 1); END_DEFUZZIFY
DEFUZZIFY w RANGE := (0 .. 1); TERM d := (0, 0) (1, 1); END_DEFUZZIFY
RULEBLOCK r
  RULE 1 : if x is a and x is b then z is c, w is d with 0.5
  RULE 2 : if x is b and x is b then z is c
  RULE 3 : if (x is a and x is a) or x is b then w is d
END_RULEBLOCK
END_FUNCTION_BLOCK
)";

// A function block without a name gets the one the export writes for it.
const char* const kUnnamed = R"(FUNCTION_BLOCK
VAR_INPUT x : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0, 1) (1, 0); END_FUZZIFY
END_FUNCTION_BLOCK
)";

TEST(FclRoundTrip, ImportExportImportGivesTheSameProject) {
    RecordingPlatform platform;
    const std::string sources[] = {source_file("examples/01-pendulum.fcl"),
                                   source_file("examples/02-tank.fcl"),
                                   source_file("examples/03-heating.fcl"),
                                   kUnwrittenOutput,
                                   kTwoConclusions,
                                   kUnnamed};
    for (const std::string& source : sources) {
        // The first 60 characters hold the FUNCTION_BLOCK line, enough to tell the sources apart
        // in a failure.
        SCOPED_TRACE(source.substr(0, 60));
        // Both projects live inside the loop body and are gone after each pass; the mem_clean
        // check behind the loop depends on that.
        FclProject first;
        ASSERT_TRUE(first.import(source)) << first.error.message;
        const std::string text = exported(first.get());
        FclProject second;
        // A position in this error refers to the exported text, not to the source, so the text is
        // printed along with it.
        ASSERT_TRUE(second.import(text))
            << second.error.pos.line << ": " << second.error.message << "\n"
            << text;
        // Compared inside EXPECT_TRUE so that a mismatch prints the FCL text instead of two long
        // byte strings.
        EXPECT_TRUE(bytes_of(first.get()) == bytes_of(second.get())) << text;
        // The export has to be a fixed point: a name or number changed by the first export must
        // not change again in the second.
        EXPECT_EQ(exported(second.get()), text);
        // The round trip would pass with either separator, so the written "and" is looked for in
        // the text itself. The comparison is by content, as source is a std::string.
        if (source == kTwoConclusions) {
            EXPECT_NE(text.find("then z is c and w is d with 0.5;"), std::string::npos) << text;
        }
    }
    EXPECT_TRUE(mem_clean());
}

// A function-block name that must change to be written is reported, like
// every other name.
TEST(FclRoundTrip, ARenamedFunctionBlockIsReported) {
    RecordingPlatform platform;
    FclProject p;
    // "rule" is an FCL keyword, which the importer takes here as a block name but the export does
    // not write unchanged.
    ASSERT_TRUE(p.import("FUNCTION_BLOCK rule END_FUNCTION_BLOCK")) << p.error.message;
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(fcl_export(p.get(), &text, &error, &warnings)) << error;
    // The newline belongs to the search: it proves that the name ends after one underscore.
    EXPECT_NE(text.find("FUNCTION_BLOCK rule_\n"), std::string::npos) << text;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "function block 'rule' is written as rule_");
}

// A project made in the workbench, not from FCL: odd resolutions and bounds,
// corners anywhere on the grid, nested operators, a weighted rule, a direct
// rule, singletons under the maximum method, a second rule set.
class MadeInCode : public testing::Test {
  protected:
    // Called by gtest before each test, and again by the refusal test for each row. Every pointer
    // member is set anew, so none is left from the project before.
    void SetUp() override {
        Project* p = project.get();
        project_new(p, "", "", "");
        text_set(p->info->name, "Werkbank", kInfoNameChars);
        // Grid positions run from 0 to the resolution minus 1: x has 37, so its last corner sits
        // at 36, as z with 73 ends at 72.
        x = builder::variable(p, "x", VAR_UNCONNECTED, 37, -3.3, 7.9);
        y = builder::variable(p, "y", VAR_UNCONNECTED, 50, 0.0, 1.0);
        z = builder::variable(p, "z", VAR_UNCONNECTED, 73, 10.0, 20.0);
        w = builder::variable(p, "w", VAR_UNCONNECTED, 29, -1.0, 1.0);
        // The members of w are singletons and so have a single corner each, at positions 3 and 20.
        w->curve_type = CURVE_SINGLETON;
        w->defuzzify_method = DEFUZZ_MAX_LEFT;
        Member* xa = builder::member(x, "a", {{0, 0}, {5, 200}, {17, 13}, {36, 255}});
        Member* xb = builder::member(x, "b", {{0, 255}, {11, 0}, {36, 0}});
        Member* yp = builder::member(y, "p", {{0, 0}, {49, 255}});
        // Corners at 20 and 21 are direct neighbours on the grid, so a corner that came back one
        // position off would show.
        Member* yq = builder::member(y, "q", {{0, 255}, {20, 100}, {21, 97}, {49, 0}});
        Member* zs = builder::member(z, "s", {{0, 255}, {30, 0}, {72, 0}});
        // The curve ends at degree 90, not at 0 or 255, so the degree at the upper bound has to
        // survive as well.
        Member* zt = builder::member(z, "t", {{0, 0}, {40, 255}, {72, 90}});
        Member* wu = builder::member(w, "u", {{3, 255}});
        Member* wv = builder::member(w, "v", {{20, 255}});
        RuleSet* r = builder::rule_set(p, "Regeln 1", {x, y}, {z, w});
        FuzzyOp* a1 = builder::op(r, OP_AND, {builder::node(r, xa), builder::node(r, yq)});
        builder::conclude(a1, r, zt);
        // a2 is used twice, as an operand of o1 and as the condition of the weighted rule, so its
        // condition has to appear in two written rules.
        FuzzyOp* a2 = builder::op(r, OP_AND, {builder::node(r, xa), builder::node(r, yp)});
        FuzzyOp* o1 = builder::op(r, OP_OR, {builder::node(r, xb), a2});
        builder::conclude(o1, r, zs);
        // The weighting stands on top of the whole condition, directly before the conclusion.
        // Deeper down it is refused, as the last row of kRefusals shows.
        builder::conclude(builder::op(r, OP_WEIGHT, {a2}, 0.35), r, wu);
        // A direct rule: the condition node leads to the conclusion with no operator between.
        builder::conclude(builder::node(r, xb), r, wv);
        // A second rule set with product and sum writing z as well.
        RuleSet* r2 = builder::rule_set(p, "Zusatz", {y}, {z});
        builder::conclude(builder::op(r2, OP_SUM, {builder::node(r2, yp), builder::node(r2, yq)}),
                          r2, zt);
        // The variables were created unconnected; their kinds depend on which rule sets read and
        // write them, so this comes after the last rule set.
        builder::set_kinds(p);
    }

    FclProject project;
    Variable* x = nullptr;
    Variable* y = nullptr;
    Variable* z = nullptr;
    Variable* w = nullptr;
};

TEST_F(MadeInCode, ImportOfTheExportEvaluatesAlike) {
    RecordingPlatform platform;
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(fcl_export(project.get(), &text, &error, &warnings)) << error;
    // "Regeln 1" is no identifier; only rule-set names may change silently.
    EXPECT_TRUE(warnings.empty());
    // The space in "Regeln 1" becomes an underscore, without a warning.
    EXPECT_NE(text.find("RULEBLOCK Regeln_1"), std::string::npos);
    EXPECT_NE(text.find("with 0.35"), std::string::npos);
    FclProject back;
    ASSERT_TRUE(back.import(text, 2)) << back.error.pos.line << ": " << back.error.message << "\n"
                                      << text;
    for (const char* name : {"x", "y", "z", "w"}) {
        const Variable* a = project.variable(name);
        const Variable* b = back.variable(name);
        // Stops here if the name was lost, because b is dereferenced below.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->resolution, b->resolution) << name;
        // An exact comparison of doubles: -3.3 has to be written with enough digits to read back
        // as the same value.
        EXPECT_EQ(a->lower_bound, b->lower_bound) << name;
        EXPECT_EQ(a->upper_bound, b->upper_bound) << name;
        EXPECT_EQ(a->curve_type, b->curve_type) << name;
        EXPECT_EQ(a->defuzzify_method, b->defuzzify_method) << name;
        // Members are matched by name, and their corners must return to the same grid positions
        // and degrees.
        for (const Member* m : objlist_items<Member>(a->members)) {
            EXPECT_EQ(member_points(a, m->name), member_points(b, m->name)) << name;
        }
    }
    for (int i = 0; i < x->resolution; ++i) {
        for (int j = 0; j < y->resolution; ++j) {
            // i and j are grid positions, 37 * 50 = 1850 pairs in all. ASSERT ends the test at the
            // first difference instead of reporting each one.
            ASSERT_EQ(evaluate(project.get(), {{"x", i}, {"y", j}}),
                      evaluate(back.get(), {{"x", i}, {"y", j}}))
                << "x " << i << ", y " << j;
        }
    }
}

// Names that are no identifiers are changed, reported, and still fit the
// importer's 15 characters.
TEST_F(MadeInCode, ChangedNamesAreReportedAndReadBack) {
    RecordingPlatform platform;
    // 14 characters starting with a digit: there is room for an underscore in front, which makes
    // 15. Space and brackets become underscores too.
    text_set(x->name, "1 Drehzahl [U]", kNameChars);
    // Already 15 characters, so nothing can be put in front; the underscore replaces the leading 2
    // instead.
    text_set(y->name, "2345678901abcde", kNameChars);
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(fcl_export(project.get(), &text, &error, &warnings)) << error;
    // Two and not three: the changed rule-set name is not reported.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "variable '1 Drehzahl [U]' is written as _1_Drehzahl__U_");
    EXPECT_EQ(warnings[1], "variable '2345678901abcde' is written as _345678901abcde");
    FclProject back;
    ASSERT_TRUE(back.import(text, 2)) << back.error.message << "\n" << text;
    EXPECT_NE(back.variable("_345678901abcde"), nullptr);
}

// One way to make the fixture's project impossible to write. spoil changes a newly built project,
// r being its first rule set; message is a part of the expected error text.
struct Refusal {
    const char* name;
    void (*spoil)(Project* p, RuleSet* r, Variable* x, Variable* z);
    const char* message;
};

// The average, gamma and product rows add a bare operator without operands or conclusion, as its
// presence in the rule set is enough for the refusal. Product clashes because SetUp has already
// put ANDs into the same set.
const Refusal kRefusals[] = {
    // Bounds that FCL could only write as "inf", which no reader takes.
    {"infinite bound",
     [](Project*, RuleSet*, Variable* x, Variable*) { x->lower_bound = -HUGE_VAL; },
     "the range -inf .. 7.9 of variable 'x' has no finite width and step"},
    {"width beyond the doubles",
     [](Project*, RuleSet*, Variable* x, Variable*) {
         // Both bounds are finite, but the width would be 2e308, above the largest double of about
         // 1.8e308, and becomes infinite.
         x->lower_bound = -1e308;
         x->upper_bound = 1e308;
     },
     "the range -1e+308 .. 1e+308 of variable 'x' has no finite width"},
    {"intermediate variable",
     [](Project* p, RuleSet*, Variable*, Variable* z) {
         // z is already written by "Regeln 1"; a second rule set that reads it makes it
         // intermediate. That needs an output of its own, hence "out".
         Variable* out = builder::variable(p, "out", VAR_UNCONNECTED, 11, 0, 1);
         builder::member(out, "m", {{0, 0}, {10, 255}});
         RuleSet* later = builder::rule_set(p, "later", {z}, {out});
         (void)later;
         // The kinds set by SetUp predate the new rule set and have to be worked out again.
         builder::set_kinds(p);
     },
     "variable 'z' is intermediate (written by rule set 'Regeln 1', read by 'later')"},
    {"average", [](Project*, RuleSet* r, Variable*, Variable*) { builder::op(r, OP_AVERAGE); },
     "rule set 'Regeln 1' uses an average operator"},
    {"gamma", [](Project*, RuleSet* r, Variable*, Variable*) { builder::op(r, OP_GAMMA); },
     "rule set 'Regeln 1' uses a gamma operator"},
    {"AND and product",
     [](Project*, RuleSet* r, Variable*, Variable*) { builder::op(r, OP_PRODUCT); },
     "rule set 'Regeln 1' mixes AND and product"},
    {"weighting inside a condition",
     [](Project*, RuleSet* r, Variable* x, Variable* z) {
         // Here the weighting is an operand of an OR, not the top of a rule as in the fixture.
         FuzzyOp* weight = builder::op(r, OP_WEIGHT, {builder::node(r, member_find(x, "b"))}, 0.5);
         builder::conclude(builder::op(r, OP_OR, {weight, builder::node(r, member_find(x, "a"))}),
                           r, member_find(z, "s"));
     },
     "rule set 'Regeln 1' has a weighting inside a condition"},
};

TEST_F(MadeInCode, RefusesWhatFclCannotSay) {
    RecordingPlatform platform;
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.name);
        // Builds the project afresh, so that each row meets only its own damage.
        SetUp();
        c.spoil(project.get(), project.rule_set(0), x, z);
        // Not empty beforehand, so that the check below proves a failed export clears the text.
        std::string text = "something";
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(fcl_export(project.get(), &text, &error, &warnings));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(text.empty());
        // Takes down the spoiled project before the next row builds in the same object.
        KillProject(project.get());
    }
}

}  // namespace
