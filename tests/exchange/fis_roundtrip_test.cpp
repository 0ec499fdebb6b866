// The .fis export: what it writes for each kind of attribute and rule, the
// round trip project -> .fis -> project, and what it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/fcl_fixture.h"
#include "exchange/fis_export.h"
#include "support/project_bytes.h"

namespace {

std::string exported(const Project* p, std::vector<std::string>* warnings = nullptr) {
    std::string text;
    std::string error;
    std::vector<std::string> ignored;
    EXPECT_TRUE(fis_export(p, &text, &error, warnings != nullptr ? warnings : &ignored)) << error;
    return text;
}

// A project made in code: two inputs on different grids, a membership
// output and a singleton output, AND and OR rules, a weight, shoulders, a
// polyline no .fis type is and a grade count of its own.
class FisMadeInCode : public ::testing::Test {
  protected:
    void SetUp() override {
        Project* p = project.get();
        project_new(p, "", "", "");
        grade_levels = 1024;
        x = builder::variable(p, "x", VAR_UNCONNECTED, 21, 0, 10);
        builder::member(x, "low", {{0, 1023}, {5, 1023}, {10, 0}, {20, 0}});
        builder::member(x, "mid", {{0, 0}, {5, 0}, {10, 1023}, {15, 0}, {20, 0}});
        builder::member(x, "high", {{0, 0}, {10, 0}, {15, 1023}, {20, 1023}});
        y = builder::variable(p, "y", VAR_UNCONNECTED, 11, -1, 1);
        builder::member(y, "neg", {{0, 1023}, {2, 1023}, {4, 600}, {6, 0}, {10, 0}});
        builder::member(y, "pos", {{0, 0}, {4, 0}, {6, 1023}, {8, 1023}, {10, 0}});
        z = builder::variable(p, "z", VAR_UNCONNECTED, 101, 0, 100);
        builder::member(z, "small", {{0, 0}, {20, 1023}, {40, 0}, {100, 0}});
        builder::member(z, "large", {{0, 0}, {50, 0}, {80, 1023}, {100, 0}});
        w = builder::variable(p, "w", VAR_UNCONNECTED, 51, 0, 5);
        w->curve_type = CURVE_SINGLETON;
        builder::member(w, "one", {{10, 1023}});
        builder::member(w, "four", {{40, 1023}});
        RuleSet* r = builder::rule_set(p, "Regeln", {x, y}, {z, w});
        builder::rule(r, OP_AND, {member_find(x, "low"), member_find(y, "neg")},
                      member_find(z, "small"));
        FuzzyOp* o =
            builder::op(r, OP_OR, {builder::node(r, x, "high"), builder::node(r, y, "pos")});
        builder::conclude(o, r, member_find(z, "large"));
        builder::conclude(o, r, member_find(w, "four"));
        builder::conclude(builder::op(r, OP_WEIGHT, {builder::node(r, x, "mid")}, 0.25), r,
                          member_find(w, "one"));
        builder::set_kinds(p);
    }
    void TearDown() override { grade_levels = kDefaultGradeLevels; }

    FclProject project;
    Variable* x = nullptr;
    Variable* y = nullptr;
    Variable* z = nullptr;
    Variable* w = nullptr;
};

TEST_F(FisMadeInCode, WritesEachAttributeAsItsType) {
    RecordingPlatform platform;
    std::vector<std::string> warnings;
    const std::string text = exported(project.get(), &warnings);
    for (const char* line : {
             "[System]\nName='project'\nType='hybrid'\nVersion=2.0\nNumInputs=2\nNumOutputs=2\n"
             "NumRules=3\nAndMethod='min'\nOrMethod='max'\nImpMethod='min'\nAggMethod='max'\n"
             "DefuzzMethod='centroid'\n% GradeLevels=1024\n",
             "MF1='low':'trapmf',[0 0 2.5 5]\n",
             "MF2='mid':'trimf',[2.5 5 7.5]\n",
             "MF3='high':'trapmf',[5 7.5 10 10]\n",
             "MF1='neg':'discretemf',[-1 1 -0.6 1 -0.2 0.5865 0.2 0 1 0]\n",
             "MF2='pos':'trapmf',[-0.2 0.2 0.6 1]\n",
             "MF1='one':'constant',[1]\n",
             "% Resolution=21\n",
             "[Rules]\n1 1, 1 0 (1) : 1\n3 2, 2 2 (1) : 2\n2 0, 0 1 (0.25) : 1\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "attribute 'neg' of 'y' is written as fuzzylite's discretemf, which MATLAB does not "
              "read");
}

// Back from the text: the same grids, the same polylines, the same results
// at every pair of inputs; and the second export is the first.
TEST_F(FisMadeInCode, ImportOfTheExportKeepsTheModel) {
    RecordingPlatform platform;
    const std::string text = exported(project.get());
    FclProject back;
    ASSERT_TRUE(back.import_fis(text)) << back.error.pos.line << ": " << back.error.message;
    EXPECT_TRUE(back.report.approximations.empty());
    EXPECT_EQ(grade_levels, 1024);
    for (const char* name : {"x", "y", "z", "w"}) {
        const Variable* a = project.variable(name);
        const Variable* b = back.variable(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->resolution, b->resolution) << name;
        EXPECT_EQ(a->lower_bound, b->lower_bound) << name;
        EXPECT_EQ(a->upper_bound, b->upper_bound) << name;
        EXPECT_EQ(a->curve_type, b->curve_type) << name;
        EXPECT_EQ(a->defuzzify_method, b->defuzzify_method) << name;
        EXPECT_EQ(objlist_count(a->members), objlist_count(b->members)) << name;
        for (const Member* m : objlist_items<Member>(a->members)) {
            EXPECT_EQ(member_points(a, m->name), member_points(b, m->name)) << name;
        }
    }
    for (int i = 0; i < x->resolution; ++i) {
        for (int j = 0; j < y->resolution; ++j) {
            ASSERT_EQ(evaluate(project.get(), {{"x", i}, {"y", j}}),
                      evaluate(back.get(), {{"x", i}, {"y", j}}))
                << "x " << i << ", y " << j;
        }
    }
    EXPECT_EQ(exported(back.get()), text);
}

// A file imported, exported and imported again is the same project, byte
// for byte.
TEST(FisRoundTrip, ImportExportImportGivesTheSameProject) {
    RecordingPlatform platform;
    const char* const texts[] = {
        R"([System]
Name='dimmer'
Type='sugeno'
NumInputs=1
NumOutputs=1
NumRules=3
AndMethod='prod'
OrMethod='probor'
DefuzzMethod='wtaver'

[Input1]
Name='Ambient'
Range=[0 1]
NumMFs=3
MF1='DARK':'trimf',[0 0.25 0.5]
MF2='MEDIUM':'trimf',[0.25 0.5 0.75]
MF3='BRIGHT':'trimf',[0.5 0.75 1]

[Output1]
Name='Power'
Range=[0 1]
NumMFs=3
MF1='LOW':'constant',[0.25]
MF2='MEDIUM':'constant',[0.5]
MF3='HIGH':'constant',[0.75]

[Rules]
1, 3 (1) : 1
2, 2 (0.5) : 1
3, 1 (1) : 1
)",
        R"([System]
Name='curves'
Type='mamdani'
NumInputs=2
NumOutputs=1
NumRules=2
AndMethod='min'
OrMethod='max'
ImpMethod='min'
AggMethod='max'
DefuzzMethod='lom'

[Input1]
Name='a'
Range=[0 10]
NumMFs=2
MF1='g':'gaussmf',[1.5 5]
MF2='s':'smf',[2 8]

[Input2]
Name='b'
Range=[-5 5]
NumMFs=1
MF1='r':'linsmf',[-5 5]

[Output1]
Name='out'
Range=[0 1]
NumMFs=2
MF1='lo':'linzmf',[0 0.5]
MF2='hi':'gbellmf',[0.2 2 0.8]

[Rules]
1 -1, 1 (1) : 1
2 1, 2 (1) : 2
)",
    };
    for (const char* text : texts) {
        FclProject first;
        ASSERT_TRUE(first.import_fis(text)) << first.error.message;
        const std::string again = exported(first.get());
        FclProject second;
        ASSERT_TRUE(second.import_fis(again)) << second.error.message << "\n" << again;
        // The curves come back as the polylines they became.
        EXPECT_TRUE(second.report.approximations.empty()) << again;
        EXPECT_EQ(bytes_of(first.get()), bytes_of(second.get())) << again;
    }
}

// Names other readers would not take are changed, reported and read back.
TEST_F(FisMadeInCode, ChangedNamesAreReportedAndReadBack) {
    RecordingPlatform platform;
    text_set(x->name, "Größe, 'x'", kNameChars);
    text_set(member_find(y, "pos")->name, "pos:1", kNameChars);
    text_set(member_find(y, "neg")->name, "pos;1", kNameChars);
    std::vector<std::string> warnings;
    const std::string text = exported(project.get(), &warnings);
    EXPECT_NE(text.find("Name='Groesse___x_'"), std::string::npos) << text;
    EXPECT_NE(text.find("MF1='pos_1':"), std::string::npos) << text;
    EXPECT_NE(text.find("MF2='pos_1_2':"), std::string::npos) << text;
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "variable 'Größe, 'x'' is written as Groesse___x_"),
              warnings.end());
    FclProject back;
    ASSERT_TRUE(back.import_fis(text)) << back.error.message << "\n" << text;
    EXPECT_NE(back.variable("Groesse___x_"), nullptr);
    EXPECT_NE(member_find(back.variable("y"), "pos_1_2"), nullptr);
}

struct Refusal {
    const char* name;
    void (*spoil)(Project* p, RuleSet* r, Variable* x, Variable* y, Variable* z);
    const char* message;
};

const Refusal kRefusals[] = {
    {"intermediate variable",
     [](Project* p, RuleSet*, Variable*, Variable*, Variable* z) {
         Variable* out = builder::variable(p, "out", VAR_UNCONNECTED, 11, 0, 1);
         builder::member(out, "m", {{0, 0}, {10, 1023}});
         builder::rule_set(p, "later", {z}, {out});
         builder::set_kinds(p);
     },
     "variable 'z' is intermediate"},
    {"average",
     [](Project*, RuleSet* r, Variable*, Variable*, Variable*) { builder::op(r, OP_AVERAGE); },
     "rule set 'Regeln' uses an average operator"},
    {"gamma",
     [](Project*, RuleSet* r, Variable*, Variable*, Variable*) { builder::op(r, OP_GAMMA); },
     "uses a gamma operator"},
    {"AND and product",
     [](Project*, RuleSet* r, Variable*, Variable*, Variable*) { builder::op(r, OP_PRODUCT); },
     "mixes AND and product operators"},
    {"OR and sum",
     [](Project*, RuleSet* r, Variable*, Variable*, Variable*) { builder::op(r, OP_SUM); },
     "mixes OR and sum operators"},
    {"nested operators",
     [](Project*, RuleSet* r, Variable* x, Variable* y, Variable* z) {
         FuzzyOp* inner =
             builder::op(r, OP_AND, {builder::node(r, x, "low"), builder::node(r, y, "pos")});
         builder::conclude(builder::op(r, OP_OR, {inner, builder::node(r, x, "mid")}), r,
                           member_find(z, "large"));
     },
     "has nested operators"},
    {"weighting inside",
     [](Project*, RuleSet* r, Variable* x, Variable* y, Variable* z) {
         FuzzyOp* weight = builder::op(r, OP_WEIGHT, {builder::node(r, x, "low")}, 0.5);
         builder::conclude(builder::op(r, OP_OR, {weight, builder::node(r, y, "pos")}), r,
                           member_find(z, "large"));
     },
     "has nested operators"},
    {"two attributes of one input",
     [](Project*, RuleSet* r, Variable* x, Variable*, Variable* z) {
         builder::rule(r, OP_AND, {member_find(x, "low"), member_find(x, "mid")},
                       member_find(z, "large"));
     },
     "a rule with two attributes of 'x'"},
    {"two attributes of one output",
     [](Project*, RuleSet* r, Variable* x, Variable*, Variable* z) {
         builder::conclude(builder::node(r, x, "high"), r, member_find(z, "small"));
         builder::conclude(builder::node(r, x, "high"), r, member_find(z, "large"));
     },
     "a rule concluding two attributes of 'z'"},
    {"singletons of an input",
     [](Project*, RuleSet*, Variable* x, Variable*, Variable*) { x->curve_type = CURVE_SINGLETON; },
     "input 'x' has singleton attributes"},
    {"singletons under a maximum",
     [](Project* p, RuleSet*, Variable*, Variable*, Variable*) {
         variable_find(p->variables, "w")->defuzzify_method = DEFUZZ_MAX_LEFT;
     },
     "singletons under a maximum method"},
    {"methods differ",
     [](Project* p, RuleSet* r, Variable*, Variable* y, Variable*) {
         Variable* v = builder::variable(p, "v", VAR_UNCONNECTED, 11, 0, 1);
         builder::member(v, "m", {{0, 0}, {10, 1023}});
         v->defuzzify_method = DEFUZZ_MAX_RIGHT;
         connect_output(r, v);
         builder::conclude(builder::node(r, y, "pos"), r, member_find(v, "m"));
         builder::set_kinds(p);
     },
     "the outputs defuzzify by different methods"},
};

TEST_F(FisMadeInCode, RefusesWhatTheFormatCannotSay) {
    RecordingPlatform platform;
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.spoil(project.get(), project.rule_set(0), x, y, z);
        std::string text = "something";
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(fis_export(project.get(), &text, &error, &warnings));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(text.empty());
        KillProject(project.get());
    }
}

}  // namespace
