// The .fis import: every mapping, approximation and refusal, curved forms
// through the engine's own fuzzification, and the peer's example files.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/membership.h"
#include "exchange/fcl_fixture.h"
#include "exchange/fcl_refusal.h"
#include "exchange/fcl_shapes.h"
#include "exchange/fis_parser.h"

namespace {

// A system of two inputs and one output on the grid 0 .. 10; `replace`
// swaps whole lines ("AndMethod='min'" by "AndMethod='prod'"), `rules`
// is the [Rules] section's body.
std::string fis_text(const std::vector<std::pair<std::string, std::string>>& replace = {},
                     const std::string& rules = "1 1, 1 (1) : 1\n") {
    std::string text = R"([System]
Name='t'
Type='mamdani'
NumInputs=2
NumOutputs=1
NumRules=1
AndMethod='min'
OrMethod='max'
ImpMethod='min'
AggMethod='max'
DefuzzMethod='centroid'

[Input1]
Name='x'
Range=[0 10]
NumMFs=2
MF1='a':'trimf',[0 5 10]
MF2='b':'trimf',[2 6 10]

[Input2]
Name='y'
Range=[0 10]
NumMFs=1
MF1='d':'trimf',[0 5 10]

[Output1]
Name='z'
Range=[0 10]
NumMFs=2
MF1='c':'trimf',[0 5 10]
MF2='e':'trimf',[5 10 10]

[Rules]
)" + rules;
    return replaced(text, replace);
}

FclImportOptions grid_of(int resolution, bool strict = false) {
    FclImportOptions o;
    o.resolution = static_cast<std::uint16_t>(resolution);
    o.strict = strict;
    return o;
}

// Each piecewise-linear type as the polyline of its grid points (0 .. 10
// on 11 points, so that an index is its x).
TEST(FisImport, PiecewiseLinearTypesAreTheirPolylines) {
    RecordingPlatform platform;
    struct Case {
        const char* mf;
        const char* points;
    };
    const Case cases[] = {
        {"'trimf',[2 5 8]", "(0,0)(2,0)(5,255)(8,0)(10,0)"},
        {"'trimf',[2 5 8 0.5]", "(0,0)(2,0)(5,128)(8,0)(10,0)"},  // fuzzylite's height
        {"'trapmf',[1 3 6 9]", "(0,0)(1,0)(3,255)(6,255)(9,0)(10,0)"},
        {"'trapmf',[0 0 3 6]", "(0,255)(3,255)(6,0)(10,0)"},
        {"'linsmf',[2 6]", "(0,0)(2,0)(6,255)(10,255)"},
        {"'linzmf',[2 6]", "(0,255)(2,255)(6,0)(10,0)"},
        {"'rampmf',[6 2]", "(0,255)(2,255)(6,0)(10,0)"},
        {"'rectmf',[2 6]", "(0,0)(1,0)(2,255)(6,255)(7,0)(10,0)"},
        {"'discretemf',[2 0 4 1 6 0.5 8 0]", "(0,0)(2,0)(4,255)(6,128)(8,0)(10,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mf);
        FclProject p;
        ASSERT_TRUE(p.import_fis(
            fis_text({{"MF2='b':'trimf',[2 6 10]", std::string("MF2='b':") + c.mf}}), grid_of(11)))
            << p.error.message;
        EXPECT_EQ(member_points(p.variable("x"), "b"), c.points);
        EXPECT_TRUE(p.report.approximations.empty());
    }
    EXPECT_TRUE(mem_clean());
}

// What the rules and [System] settings become in the rule set.
TEST(FisImport, SettingsAndRulesMapOntoOperators) {
    RecordingPlatform platform;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replace;
        std::string rules;
        std::vector<std::int16_t> operators;  // the operator nodes, in order
        std::int16_t method;                  // of z
    };
    const Case cases[] = {
        {"min", {}, "1 1, 1 (1) : 1\n", {OP_AND}, DEFUZZ_COG},
        {"prod",
         {{"AndMethod='min'", "AndMethod='prod'"}},
         "1 1, 1 (1) : 1\n",
         {OP_PRODUCT},
         DEFUZZ_COG},
        {"max", {}, "1 1, 1 (1) : 2\n", {OP_OR}, DEFUZZ_COG},
        {"probor",
         {{"OrMethod='max'", "OrMethod='probor'"}},
         "1 1, 1 (1) : 2\n",
         {OP_SUM},
         DEFUZZ_COG},
        {"weight", {}, "1 1, 1 (0.5) : 1\n", {OP_AND, OP_WEIGHT}, DEFUZZ_COG},
        {"one condition", {}, "2 0, 2 (1) : 1\n", {}, DEFUZZ_COG},
        {"som",
         {{"DefuzzMethod='centroid'", "DefuzzMethod='som'"}},
         "1 0, 1 (1) : 1\n",
         {},
         DEFUZZ_MAX_LEFT},
        {"lom",
         {{"DefuzzMethod='centroid'", "DefuzzMethod='lom'"}},
         "1 0, 1 (1) : 1\n",
         {},
         DEFUZZ_MAX_RIGHT},
        // Unused settings do not matter, empty ones neither.
        {"unused",
         {{"AndMethod='min'", "AndMethod='custom_and'"}, {"OrMethod='max'", "OrMethod=''"}},
         "1 0, 1 (1) : 1\n",
         {},
         DEFUZZ_COG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FclProject p;
        ASSERT_TRUE(p.import_fis(fis_text(c.replace, c.rules), grid_of(11))) << p.error.message;
        EXPECT_TRUE(p.report.approximations.empty());
        std::vector<std::int16_t> ops;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(p.rule_set(0)->nodes)) {
            if (n->kind == NODE_OPERATOR) {
                ops.push_back(n->op_type);
                if (n->op_type == OP_WEIGHT) {
                    EXPECT_EQ(n->param, 0.5);
                }
            }
        }
        EXPECT_EQ(ops, c.operators);
        EXPECT_EQ(p.variable("z")->defuzzify_method, c.method);
    }
    EXPECT_TRUE(mem_clean());
}

// NOT of an input's term reads its exact complement, a new attribute.
TEST(FisImport, NotReadsTheComplement) {
    RecordingPlatform platform;
    {
        FclProject p;
        ASSERT_TRUE(p.import_fis(fis_text({}, "-1 0, 1 (1) : 1\n-1 1, 2 (1) : 1\n"), grid_of(11)))
            << p.error.message;
        EXPECT_TRUE(p.report.approximations.empty());
        EXPECT_EQ(member_points(p.variable("x"), "a"), "(0,0)(5,255)(10,0)");
        EXPECT_EQ(member_points(p.variable("x"), "not_a"), "(0,255)(5,0)(10,255)");
        // Both rules read the one new attribute.
        EXPECT_EQ(objlist_count(p.variable("x")->members), 3);
    }
    EXPECT_TRUE(mem_clean());
}

// Constants are singletons; the centre of gravity over singletons is the
// weighted average Σ w z / Σ w of a Sugeno system, each rule counting on
// its own (a term concluded twice gets a copy).
TEST(FisImport, SugenoConstantsGiveTheWeightedAverage) {
    RecordingPlatform platform;
    const std::string text = fis_text({{"Type='mamdani'", "Type='sugeno'"},
                                       {"DefuzzMethod='centroid'", "DefuzzMethod='wtaver'"},
                                       {"ImpMethod='min'", "ImpMethod='prod'"},
                                       {"AggMethod='max'", "AggMethod='sum'"},
                                       {"MF1='c':'trimf',[0 5 10]", "MF1='c':'constant',[2]"},
                                       {"MF2='e':'trimf',[5 10 10]", "MF2='e':'linear',[0 0 8]"}},
                                      "1 0, 1 (1) : 1\n2 0, 2 (1) : 1\n0 1, 1 (0.5) : 1\n");
    {
        FclProject p;
        ASSERT_TRUE(p.import_fis(text, grid_of(101))) << p.error.message;
        // ImpMethod and AggMethod mean nothing to constants: no approximation.
        EXPECT_TRUE(p.report.approximations.empty());
        ASSERT_EQ(p.report.warnings.size(), 2u);
        EXPECT_NE(p.report.warnings[0].message.find("NumRules is 1, but there are 3 rules"),
                  std::string::npos);
        EXPECT_NE(p.report.warnings[1].message.find("its copy 'c_2'"), std::string::npos);
        const Variable* z = p.variable("z");
        EXPECT_EQ(z->curve_type, CURVE_SINGLETON);
        EXPECT_EQ(member_points(z, "c"), "(20,255)");
        EXPECT_EQ(member_points(z, "e"), "(80,255)");
        EXPECT_EQ(member_points(z, "c_2"), "(20,255)");
        auto mu = [](double l, double m, double r, double v) {
            return v <= l || v >= r ? 0.0 : v <= m ? (v - l) / (m - l) : (r - v) / (r - m);
        };
        for (const double x : {1.0, 3.0, 4.5, 7.0}) {
            for (const double y : {2.0, 5.0, 8.5}) {
                const double wa = mu(0, 5, 10, x);
                const double wb = mu(2, 6, 10, x);
                const double wd = 0.5 * mu(0, 5, 10, y);
                if (wa + wb + wd == 0.0) {
                    continue;
                }
                const double expected = (2 * wa + 8 * wb + 2 * wd) / (wa + wb + wd);
                const std::vector<double> out = evaluate_real(p.get(), {{"x", x}, {"y", y}});
                // Grades on 255 levels and a result on the grid of 0.1.
                EXPECT_NEAR(out[0], expected, 0.1) << x << ", " << y;
            }
        }
    }
    EXPECT_TRUE(mem_clean());
}

struct Approximated {
    const char* name;
    std::vector<std::pair<std::string, std::string>> replace;
    std::string rules;
    const char* at;       // the text the report (and a strict refusal) points at
    const char* message;  // a part of the report's message
    double low;           // bounds of the reported deviation; negative for none
    double high;
    const char* strict;  // a part of the strict refusal
};

const Approximated kApproximated[] = {
    {"gaussmf",
     {{"MF2='b':'trimf',[2 6 10]", "MF2='b':'gaussmf',[1 5]"}},
     "1 1, 1 (1) : 1\n",
     "MF2",
     "membership function 'gaussmf' of 'x' is a polyline of 32 points",
     0.001,
     0.006,
     "is not piecewise linear"},
    {"ImpMethod prod",
     {{"ImpMethod='min'", "ImpMethod='prod'"}},
     "1 1, 1 (1) : 1\n",
     "'prod'",
     "ImpMethod 'prod' is taken as min",
     0.25,
     0.25,
     "refused: the import is strict"},
    {"AggMethod sum",
     {{"AggMethod='max'", "AggMethod='sum'"}},
     "1 1, 1 (1) : 1\n",
     "'sum'",
     "AggMethod 'sum' is taken as max",
     1.0,
     1.0,
     "refused: the import is strict"},
    {"AggMethod probor",
     {{"AggMethod='max'", "AggMethod='probor'"}},
     "1 1, 1 (1) : 1\n",
     "'probor'",
     "AggMethod 'probor' is taken as max",
     0.25,
     0.25,
     "the import is strict"},
    {"mom",
     {{"DefuzzMethod='centroid'", "DefuzzMethod='mom'"}},
     "1 1, 1 (1) : 1\n",
     "'mom'",
     "DefuzzMethod 'mom' is taken as som",
     -1,
     -1,
     "the import is strict"},
    {"Einstein product",
     {{"AndMethod='min'", "AndMethod='einstein_product'"}},
     "1 1, 1 (1) : 1\n",
     "'einstein_product'",
     "AndMethod 'einstein_product' is taken as prod",
     0.05,
     0.052,
     "the import is strict"},
    {"bounded sum",
     {{"OrMethod='max'", "OrMethod='bounded_sum'"}},
     "1 1, 1 (1) : 2\n",
     "'bounded_sum'",
     "OrMethod 'bounded_sum' is taken as probor",
     0.25,
     0.25,
     "the import is strict"},
    {"hedge on an input",
     {},
     "1.2 1, 1 (1) : 1\n",
     "1.2 1",
     "the hedged term 'very_a' of 'x' is a polyline of",
     0.001,
     0.006,
     "the hedged condition 'very a' is refused: the import is strict"},
    {"hedge on an output",
     {},
     "1 1, 1.3 (1) : 1\n",
     "1.3 (",
     "the hedge 'extremely' of the conclusion 'z IS c' is left out",
     0.125,
     0.125,
     "the conclusion 'extremely c' is refused"},
    {"long name",
     {{"Name='y'", "Name='a_rather_long_name'"}},
     "1 1, 1 (1) : 1\n",
     "'a_rather_long_name'",
     "shortened to 'a_rather_long_n'",
     -1,
     -1,
     "longer than 15 characters"},
};

TEST(FisImport, ApproximationsAreReportedOrRefusedWhenStrict) {
    RecordingPlatform platform;
    for (const Approximated& c : kApproximated) {
        SCOPED_TRACE(c.name);
        const std::string text = fis_text(c.replace, c.rules);
        const FclPos at = text_position(text, c.at);
        FclProject p;
        ASSERT_TRUE(p.import_fis(text, grid_of(256))) << p.error.message;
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
        FclProject strict;
        ASSERT_FALSE(strict.import_fis(text, grid_of(256, true)));
        EXPECT_NE(strict.error.message.find(c.strict), std::string::npos) << strict.error.message;
        EXPECT_EQ(strict.error.pos.line, at.line);
        EXPECT_EQ(strict->info, nullptr);
    }
    EXPECT_TRUE(mem_clean());
}

// A shortened name keeps its full form in the description, and shortened
// names stay unique.
TEST(FisImport, LongNamesAreShortenedUniquely) {
    RecordingPlatform platform;
    {
        FclProject p;
        ASSERT_TRUE(p.import_fis(
            fis_text({{"MF1='a':'trimf',[0 5 10]", "MF1='temperature_low':'trimf',[0 5 10]"},
                      {"MF2='b':'trimf',[2 6 10]", "MF2='temperature_lower':'trimf',[2 6 10]"}}),
            grid_of(11)))
            << p.error.message;
        const Variable* x = p.variable("x");
        EXPECT_NE(member_find(x, "temperature_low"), nullptr);
        EXPECT_NE(member_find(x, "temperature_l_2"), nullptr);
        EXPECT_EQ(p.report.approximations.size(), 1u);
        EXPECT_STREQ(p->info->description,
                     "Aus .fis übernommen: t; gekürzt: temperature_l_2 = temperature_lower");
    }
    EXPECT_TRUE(mem_clean());
}

// Curved forms, imported, through the engine's fuzzification: at every grid
// point within the deviation the report gives.
TEST(FisImport, CurvedFormsStayWithinTheirReportedDeviation) {
    RecordingPlatform platform;
    struct Case {
        const char* mf;
        FclForm form;
        std::vector<double> params;  // in the order of fcl_ast.h
    };
    const Case cases[] = {
        {"'gaussmf',[0.8 4]", FclForm::gaussian, {4, 0.8}},
        {"'gauss2mf',[0.5 3 1 6]", FclForm::gaussian_product, {3, 0.5, 6, 1}},
        {"'gbellmf',[2 3 5]", FclForm::bell, {5, 2, 3}},
        {"'smf',[2 8]", FclForm::s_shape, {2, 8}},
        {"'zmf',[2 8]", FclForm::z_shape, {2, 8}},
        {"'pimf',[1 4 5 9]", FclForm::pi_shape, {1, 4, 5, 9}},
        {"'sigmf',[3 5]", FclForm::sigmoid, {5, 3}},
        {"'dsigmf',[5 2 5 7]", FclForm::sigmoid_difference, {2, 5, 5, 7}},
        {"'psigmf',[2 3 -5 8]", FclForm::sigmoid_product, {3, 2, -5, 8}},
        {"'cosinemf',[5 6]", FclForm::cosine, {5, 6}},
        {"'concavemf',[2 8]", FclForm::concave, {2, 8}},
        {"'spikemf',[5 4]", FclForm::spike, {5, 4}},
    };
    for (const int points : {8, 32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.mf) + " with " + std::to_string(points));
            FclProject p;
            FclImportOptions options = grid_of(201);
            options.curve_points = points;
            ASSERT_TRUE(p.import_fis(
                fis_text({{"MF2='b':'trimf',[2 6 10]", std::string("MF2='b':") + c.mf}}), options))
                << p.error.message;
            ASSERT_EQ(p.report.approximations.size(), 1u);
            const FclApproximation& a = p.report.approximations[0];
            EXPECT_EQ(a.name, "b");
            EXPECT_EQ(a.pos.line, 18);
            EXPECT_LE(a.deviation, points == 32 ? 0.006 : 0.08);
            FclCurve curve;
            std::string detail;
            ASSERT_EQ(fcl_form_curve(c.form, "", c.params, 1.0, &curve, &detail),
                      FclShapeStatus::ok);
            Variable* x = p.variable("x");
            Member* b = member_find(x, "b");
            EXPECT_LE(objlist_count(b->points), points);
            for (std::uint16_t i = 0; i < x->resolution; ++i) {
                x->value_index = i;
                ASSERT_TRUE(fuzzify(x));
                const double mu = fcl_curve_grade(curve, i * x->step);
                EXPECT_LE(std::abs(b->grade / 255.0 - mu), a.deviation + 1e-9) << i;
            }
        }
    }
    EXPECT_TRUE(mem_clean());
}

const FclRefusal kRefused[] = {
    {"Tsukamoto", fis_text({{"Type='mamdani'", "Type='tsukamoto'"}}), 3, 6,
     "Type 'tsukamoto' cannot be expressed"},
    {"linear output",
     fis_text({{"Type='mamdani'", "Type='sugeno'"},
               {"MF1='c':'trimf',[0 5 10]", "MF1='c':'linear',[1 0 2]"},
               {"MF2='e':'trimf',[5 10 10]", "MF2='e':'constant',[3]"}}),
     30, 9, "depends on the inputs: the engine has no Takagi-Sugeno outputs"},
    {"linear of the wrong size", fis_text({{"MF1='c':'trimf',[0 5 10]", "MF1='c':'linear',[0 2]"}}),
     30, 18, "linear takes 3 parameters"},
    {"formula", fis_text({{"MF1='c':'trimf',[0 5 10]", "MF1='c':'function',[sin(x)/x]"}}), 30, 9,
     "is a formula"},
    {"Sugeno over curves", fis_text({{"Type='mamdani'", "Type='sugeno'"}}), 30, 9,
     "of a Sugeno system has membership functions (Tsukamoto)"},
    {"bisector", fis_text({{"DefuzzMethod='centroid'", "DefuzzMethod='bisector'"}}), 11, 14,
     "DefuzzMethod 'bisector' cannot be expressed"},
    {"wtaver over curves", fis_text({{"DefuzzMethod='centroid'", "DefuzzMethod='wtaver'"}}), 11, 14,
     "'wtaver' over membership functions"},
    {"NOT of a conclusion", fis_text({}, "1 1, -1 (1) : 1\n"), 34, 6,
     "NOT of the conclusion 'z IS c' cannot be expressed"},
    {"any", fis_text({}, "1.99 1, 1 (1) : 1\n"), 34, 1, "the hedge 'any' cannot be expressed"},
    {"unknown hedge", fis_text({}, "1.7 1, 1 (1) : 1\n"), 34, 1,
     "neither a term nor a known hedge"},
    {"term beyond the terms", fis_text({}, "3 1, 1 (1) : 1\n"), 34, 1,
     "term 3 of 'x' does not exist: it has 2 terms"},
    {"numbers per rule", fis_text({}, "1, 1 (1) : 1\n"), 34, 1,
     "the rule has 2 numbers, not one per input and output (2 and 1)"},
    {"weight above one", fis_text({}, "1 1, 1 (2) : 1\n"), 34, 9,
     "the weight must lie between 0 and 1"},
    {"NumInputs", fis_text({{"NumInputs=2", "NumInputs=3"}}), 4, 11,
     "NumInputs is 3, but there are 2 [InputN] sections"},
    {"unknown type", fis_text({{"MF2='b':'trimf',[2 6 10]", "MF2='b':'wavymf',[2 6 10]"}}), 18, 9,
     "unknown membership function type 'wavymf'"},
    {"corners out of order", fis_text({{"MF2='b':'trimf',[2 6 10]", "MF2='b':'trimf',[6 2 10]"}}),
     18, 17, "trimf must be in ascending order"},
    {"constant on an input", fis_text({{"MF2='b':'trimf',[2 6 10]", "MF2='b':'constant',[3]"}}), 18,
     1, "only outputs have singletons"},
    {"operator of its own", fis_text({{"AndMethod='min'", "AndMethod='my_and'"}}), 7, 11,
     "AndMethod 'my_and' cannot be expressed"},
    {"two terms of one name", fis_text({{"MF2='b':'trimf',[2 6 10]", "MF2='a':'trimf',[2 6 10]"}}),
     18, 1, "term 'a' of 'x' is defined twice"},
    // Found by fuzzing: two variables of one name made the rules' lookup
    // of a term fail.
    {"two variables of one name", fis_text({{"Name='y'", "Name='x'"}}), 21, 6,
     "variable 'x' is defined twice"},
    {"a term outside the range",
     fis_text({{"MF2='b':'trimf',[2 6 10]", "MF2='b':'trimf',[20 30 40]"}}), 18, 1,
     "lies wholly outside the range 0 .. 10"},
};

TEST(FisImport, RefusesWhatTheEngineCannotExpress) {
    RecordingPlatform platform;
    for (const FclRefusal& c : kRefused) {
        SCOPED_TRACE(c.name);
        FclProject p;
        ASSERT_FALSE(p.import_fis(c.text));
        EXPECT_TRUE(shows_refusal(c, fcl_diag_text(p.error)));
        EXPECT_EQ(p->info, nullptr);
        EXPECT_TRUE(objlist_is_empty(p->variables));
    }
    EXPECT_TRUE(mem_clean());
}

// Faults of the syntax, refused by the parser with their place.
const FclRefusal kBadSyntax[] = {
    {"no section", "Name='t'\n", 1, 1, "expected a section such as [System]"},
    {"unknown section", "[System]\n[Inputs]\n", 2, 1, "unknown section [Inputs]"},
    {"section twice", "[System]\n[System]\n", 2, 1, "section [System] appears twice"},
    {"missing =", "[System]\nName 't'\n", 2, 6, "expected '=' after the key"},
    {"key twice", "[System]\nName='t'\nName='u'\n", 3, 1, "key Name appears twice"},
    {"unclosed text", "[System]\nName='t\n", 2, 6, "text not closed"},
    {"count not whole", "[System]\nNumInputs=1.5\n", 2, 11, "NumInputs must be a whole number"},
    {"MF out of order", "[Input1]\nName='x'\nMF2='a':'trimf',[0 1 2]\n", 3, 1,
     "expected MF1, found MF2"},
    {"MF without type", "[Input1]\nMF1='a',[0 1 2]\n", 2, 8, "expected ':' after the name"},
    {"range reversed", "[Input1]\nRange=[5 1]\n", 2, 7, "lower bound of Range must be below"},
    {"nan range", "[Input1]\nRange=[nan 1]\n", 2, 8, "'nan' is not a finite number"},
    {"rule without weight", "[Rules]\n1 1, 1 : 1\n", 2, 8, "expected a term number or '('"},
    {"connective", "[Rules]\n1 1, 1 (1) : 3\n", 2, 14, "the connective must be 1 (AND) or 2 (OR)"},
    {"stray text", "[Rules]\n1 1, 1 (1) : 1 1\n", 2, 16, "expected the end of the line"},
    {"odd character", "[System]\nName=@\n", 2, 6, "unexpected character '@'"},
    {"input without input 1", "[Input2]\nName='x'\n", 1, 1, "section [Input2] without [Input1]"},
    {"bad resolution", "[Input1]\n% Resolution=1\n", 2, 1, "the resolution must be a whole number"},
    // Twenty digits: refused, never multiplied past a long.
    {"huge resolution", "[Input1]\n% Resolution=99999999999999999999\n", 2, 1,
     "the resolution must be a whole number"},
};

TEST(FisParser, RefusesFaultsOfTheSyntaxWithTheirPlace) {
    for (const FclRefusal& c : kBadSyntax) {
        SCOPED_TRACE(c.name);
        FisSystem sys;
        FclDiag error;
        ASSERT_FALSE(fis_parse(c.text, &sys, &error));
        EXPECT_TRUE(shows_refusal(c, fcl_diag_text(error)));
    }
}

// The forms other writers use: spaces around "=", comments, commas in
// lists, rules without ",", keys of other tools, the grid in comments.
TEST(FisParser, ReadsTheCommonVariants) {
    const std::string text =
        "## a comment\n"
        "[System]\n  Name = 'it''s'\n  Type = mamdani\n  Version = 2.0\n"
        "% GradeLevels=1024\n  Extra = 'x'\n\n"
        "[Input1]\r\nName='x'\r\nRange=[0, 10]\nNumMFs=1\n"
        "MF1 = 'a':'trimf', [0, 5, 10]  # trailing\n% Resolution=21\n"
        "[Rules]\n1 1 (0.5) : 2\n-1.2 0 (1) : 1\n";
    FisSystem sys;
    FclDiag error;
    ASSERT_TRUE(fis_parse(text, &sys, &error)) << error.pos.line << ": " << error.message;
    EXPECT_EQ(sys.name.text, "it's");
    EXPECT_EQ(sys.type.text, "mamdani");
    EXPECT_EQ(sys.grade_levels, 1024);
    ASSERT_EQ(sys.warnings.size(), 1u);
    EXPECT_EQ(sys.warnings[0].pos.line, 7);
    ASSERT_EQ(sys.inputs.size(), 1u);
    EXPECT_EQ(sys.inputs[0].resolution, 21);
    EXPECT_EQ(sys.inputs[0].upper, 10.0);
    ASSERT_EQ(sys.inputs[0].mfs.size(), 1u);
    EXPECT_EQ(sys.inputs[0].mfs[0].params, (std::vector<double>{0, 5, 10}));
    ASSERT_EQ(sys.rules.size(), 2u);
    EXPECT_EQ(sys.rules[0].comma, -1);
    EXPECT_EQ(sys.rules[0].weight, 0.5);
    EXPECT_EQ(sys.rules[0].connective, 2);
    EXPECT_EQ(sys.rules[1].values, (std::vector<double>{-1.2, 0}));
    EXPECT_EQ(sys.rules[1].value_pos[0].column, 1);
}

// The summary of a report: each approximation by its kind, counted.
std::string summary(const FclImportReport& report) {
    std::map<std::string, int> kinds;
    for (const FclApproximation& a : report.approximations) {
        std::string kind;
        if (a.message.find("is a polyline of") != std::string::npos) {
            kind = a.message.find("hedged term") != std::string::npos ? "hedged" : "curve";
        } else if (a.message.find("is left out") != std::string::npos) {
            kind = "hedge left out";
        } else if (a.message.find("longer than 15") != std::string::npos) {
            kind = "long name";
        } else {
            kind = a.message.substr(0, a.message.find(" is taken as"));
        }
        ++kinds[kind];
    }
    std::string s;
    for (const auto& [kind, n] : kinds) {
        s += (s.empty() ? "" : ", ") + kind + (n > 1 ? " x" + std::to_string(n) : "");
    }
    return s;
}

// The peer's examples, read where its package puts them: which import,
// with what approximations, and which are refused for what.
TEST(FisImport, ImportsThePeersExamples) {
    const std::filesystem::path dir = "/usr/share/doc/fuzzylite/examples";
    if (!std::filesystem::exists(dir)) {
        GTEST_SKIP() << "fuzzylite examples not installed (Debian package fuzzylite)";
    }
    RecordingPlatform platform;
    struct Case {
        const char* file;
        bool imports;
        const char* what;  // the summary, or a part of the refusal
    };
    const Case cases[] = {
        // .fis
        {"hybrid/ObstacleAvoidance.fis", true, "ImpMethod 'prod'"},
        {"hybrid/tipper.fis", true, ""},
        {"mamdani/AllTerms.fis", true, "curve x28"},
        {"mamdani/Laundry.fis", true, "DefuzzMethod 'mom'"},
        {"mamdani/ObstacleAvoidance.fis", true, "ImpMethod 'prod'"},
        {"mamdani/SimpleDimmer.fis", true, ""},
        {"mamdani/SimpleDimmerChained.fis", true, "curve x3"},
        {"mamdani/SimpleDimmerInverse.fis", true, "curve x3"},
        {"mamdani/octave/investment_portfolio.fis", true,
         "AggMethod 'einstein_sum', AndMethod 'einstein_product', ImpMethod 'einstein_product', "
         "OrMethod 'einstein_sum', curve x7, hedged x4, long name x5"},
        {"mamdani/octave/mamdani_tip_calculator.fis", true,
         "AggMethod 'probor', curve x6, long name x5"},
        {"original/mamdani/AllTerms.fis", true, "curve x28"},
        {"original/mamdani/SimpleDimmer.fis", true, ""},
        {"original/mamdani/octave/investment_portfolio.fis", true,
         "AggMethod 'einstein_sum', AndMethod 'einstein_product', ImpMethod 'einstein_product', "
         "OrMethod 'einstein_sum', curve x7, hedged x4, long name x6"},
        {"original/mamdani/octave/mamdani_tip_calculator.fis", true,
         "AggMethod 'sum', curve x6, long name x6"},
        {"original/takagi-sugeno/SimpleDimmer.fis", true, ""},
        {"original/takagi-sugeno/approximation.fis", false, "'function' of 'trueFx' is a formula"},
        {"original/takagi-sugeno/octave/cubic_approximator.fis", false,
         "'linear' of 'Approx-X-Cubed' depends on the inputs"},
        {"original/takagi-sugeno/octave/heart_disease_risk.fis", true, "long name"},
        {"original/takagi-sugeno/octave/linear_tip_calculator.fis", true, "long name"},
        {"original/takagi-sugeno/octave/sugeno_tip_calculator.fis", true,
         "AndMethod 'einstein_product', hedge left out x6, hedged x9"},
        {"original/tsukamoto/tsukamoto.fis", false, "of a Sugeno system has membership functions"},
        {"takagi-sugeno/ObstacleAvoidance.fis", true, ""},
        {"takagi-sugeno/SimpleDimmer.fis", true, ""},
        {"takagi-sugeno/approximation.fis", false, "'function' of 'trueFx' is a formula"},
        {"takagi-sugeno/octave/cubic_approximator.fis", false,
         "'linear' of 'ApproxXCubed' depends on the inputs"},
        {"takagi-sugeno/octave/heart_disease_risk.fis", true, "long name"},
        {"takagi-sugeno/octave/linear_tip_calculator.fis", true, "long name"},
        {"takagi-sugeno/octave/sugeno_tip_calculator.fis", true,
         "AndMethod 'einstein_product', hedge left out x6, hedged x9"},
        {"tsukamoto/tsukamoto.fis", false, "Type 'tsukamoto' cannot be expressed"},
        // FCL
        {"hybrid/ObstacleAvoidance.fcl", true, "activation PROD"},
        {"hybrid/tipper.fcl", true, ""},
        {"mamdani/AllTerms.fcl", true, "curve x28"},
        {"mamdani/Laundry.fcl", true, "METHOD : MM x2"},
        {"mamdani/ObstacleAvoidance.fcl", true, "activation PROD"},
        {"mamdani/SimpleDimmer.fcl", true, ""},
        {"mamdani/SimpleDimmerChained.fcl", true, "curve x3"},
        {"mamdani/SimpleDimmerInverse.fcl", true, "curve x3"},
        {"mamdani/octave/investment_portfolio.fcl", true,
         "AND : EPROD, OR : ESUM, accumulation ESUM, activation EPROD, curve x7, hedged x4, long "
         "name x5"},
        {"mamdani/octave/mamdani_tip_calculator.fcl", true,
         "accumulation ASUM x2, curve x6, long name x5"},
        {"takagi-sugeno/ObstacleAvoidance.fcl", true, ""},
        {"takagi-sugeno/SimpleDimmer.fcl", true, ""},
        {"takagi-sugeno/approximation.fcl", false,
         "membership function 'Function' is not piecewise linear"},
        {"takagi-sugeno/octave/cubic_approximator.fcl", false,
         "a Linear output with input coefficients cannot be imported"},
        {"takagi-sugeno/octave/heart_disease_risk.fcl", true, "long name"},
        {"takagi-sugeno/octave/linear_tip_calculator.fcl", true, ""},
        {"takagi-sugeno/octave/sugeno_tip_calculator.fcl", true,
         "AND : EPROD, hedge left out x6, hedged x9"},
        {"tsukamoto/tsukamoto.fcl", false, "METHOD COGS needs singleton terms"},
    };
    int fis = 0;
    int fcl = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        ASSERT_TRUE(std::filesystem::exists(path));
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        FclProject p;
        const bool is_fis = path.size() > 4 && path.substr(path.size() - 4) == ".fis";
        const bool ok = is_fis ? p.import_fis(text.str()) : p.import_with(text.str(), {});
        EXPECT_EQ(ok, c.imports) << p.error.pos.line << ": " << p.error.message;
        if (ok) {
            EXPECT_EQ(summary(p.report), c.what);
            (is_fis ? fis : fcl) += 1;
        } else {
            EXPECT_NE(p.error.message.find(c.what), std::string::npos) << p.error.message;
        }
    }
    EXPECT_EQ(fis, 23);
    EXPECT_EQ(fcl, 15);
    EXPECT_TRUE(mem_clean());
}

}  // namespace
