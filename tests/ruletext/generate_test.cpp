// The rule text generator: pieces, order, capacity, failures.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "rule_fixture.h"
#include "ruletext/ruletext_generate.h"

namespace {

// Ventil's attributes are numbered 1, 2, Temperatur's 3, 4, Druck's 5, 6.
class Generate : public RuleFixture {
  public:
    // The output comes last here but its attributes get the first numbers, so rules are sorted by
    // their conclusion before their condition.
    void SetUp() override {
        RuleFixture::SetUp();
        input("Temperatur", {"kalt", "warm"});
        input("Druck", {"niedrig", "hoch"});
        output("Ventil", {"auf", "zu"});
    }
    // The nodes are looked up at each call and not kept, so the cases can clear the network
    // between two uses.
    FuzzyOp* kalt() { return node("Temperatur", "kalt"); }
    FuzzyOp* warm() { return node("Temperatur", "warm"); }
    FuzzyOp* niedrig() { return node("Druck", "niedrig"); }
    FuzzyOp* hoch() { return node("Druck", "hoch"); }
    FuzzyOp* auf() { return node("Ventil", "auf"); }
    FuzzyOp* zu() { return node("Ventil", "zu"); }
};

// The layout of one rule in the text: condition, line break and tab, conclusion, blank line. The
// four characters at the end are written as one piece, which the capacity test relies on.
std::string paragraph(const std::string& condition, const std::string& conclusion) {
    return "WENN " + condition + "\r\n\tDANN " + conclusion + "\r\n\r\n";
}

// Having nothing to write is a success, with or without variables, so the result and not the text
// tells it from a failure.
TEST_F(RuleFixture, EmptyRuleSetGivesEmptyTextAndOne) {
    std::int16_t result = 0;
    EXPECT_EQ(generate(&result), "");
    EXPECT_EQ(result, 1);
    input("Temperatur", {"kalt"});
    output("Ventil", {"auf"});
    EXPECT_EQ(generate(&result), "");
    EXPECT_EQ(result, 1);
}

TEST_F(Generate, PrintsEachKindOfPiece) {
    struct Case {
        const char* what;
        // A function, because the nodes of a case must be made after the network has been cleared
        // for it.
        std::function<FuzzyOp*(Generate&)> source;  // the rule into Ventil IST auf
        std::string text;
    };
    const std::string W = "(Temperatur IST warm)", H = "(Druck IST hoch)",
                      N = "(Druck IST niedrig)", K = "(Temperatur IST kalt)",
                      AUF = "(Ventil IST auf)";
    const Case cases[] = {
        {"attribute alone", [](Generate& f) { return f.warm(); }, paragraph(W, AUF)},
        {"weighted AND",
         [](Generate& f) {
             // A weight on top of the whole rule is printed before the conclusion, not in the
             // condition. Weights have six decimals.
             return f.weight(0.8, f.op(OP_AND, {f.warm(), f.hoch()}));
         },
         paragraph(W + " UND " + H, "0.800000 * " + AUF)},
        {"weight as first operand",
         [](Generate& f) {
             // A weighted first operand needs no parentheses around the weight; as a later operand
             // it gets them, as the next case shows.
             return f.op(OP_AND, {f.weight(0.5, f.warm()), f.hoch()});
         },
         paragraph("0.500000 * (" + W + ") UND " + H, AUF)},
        {"weight as later operand",
         [](Generate& f) {
             return f.op(OP_AND, {f.warm(), f.weight(0.5, f.hoch())});
         },
         paragraph(W + " UND (0.500000 * (" + H + "))", AUF)},
        {"OR inside AND",
         [](Generate& f) {
             return f.op(OP_AND, {f.warm(), f.op(OP_OR, {f.niedrig(), f.hoch()})});
         },
         paragraph(W + " UND (" + N + " ODER " + H + ")", AUF)},
        {"OR as first operand",
         [](Generate& f) {
             // A nested operator is put in parentheses even as the first operand. The parser has
             // no precedence, so without them it would read kalt ODER (warm UND hoch).
             return f.op(OP_AND, {f.op(OP_OR, {f.kalt(), f.warm()}), f.hoch()});
         },
         paragraph("(" + K + " ODER " + W + ") UND " + H, AUF)},
        {"gamma",
         [](Generate& f) {
             // The parameter of a gamma is part of the operator's name and has three decimals,
             // unlike a weight.
             return f.op(OP_GAMMA, {f.warm(), f.hoch()}, 0.5);
         },
         paragraph(W + " GAMMA[0.500] " + H, AUF)},
        {"average",
         [](Generate& f) {
             return f.op(OP_AVERAGE, {f.warm(), f.hoch()});
         },
         paragraph(W + " MWRT " + H, AUF)},
        {"product",
         [](Generate& f) {
             return f.op(OP_PRODUCT, {f.warm(), f.hoch()});
         },
         paragraph(W + " MAL " + H, AUF)},
        {"sum",
         [](Generate& f) {
             return f.op(OP_SUM, {f.warm(), f.hoch()});
         },
         paragraph(W + " PLUS " + H, AUF)},
        {"unknown operator",
         [](Generate& f) {
             // A type without a name prints question marks and the generation still succeeds.
             return f.op(9, {f.warm(), f.hoch()});
         },
         paragraph(W + " ??? " + H, AUF)},
        {"operator of one input", [](Generate& f) { return f.op(OP_AND, {f.warm()}); },
         paragraph(W, AUF)},
        {"weight over weight", [](Generate& f) { return f.weight(0.5, f.weight(0.25, f.warm())); },
         paragraph("0.250000 * (" + W + ")", "0.500000 * " + AUF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the rule of the case before, which would otherwise be printed too.
        ruleset_clear_network(rule_set);
        rule(auf(), c.source(*this));
        std::int16_t result = 0;
        EXPECT_EQ(generate(&result), c.text);
        EXPECT_EQ(result, 1);
    }
}

TEST_F(Generate, OrdersRulesByKeysAndLeavesOperandsSorted) {
    // Given in the wrong order, hoch (6) before warm (4), and kept in a variable to look at its
    // inputs after generating.
    FuzzyOp* and_hoch_warm = op(OP_AND, {hoch(), warm()});
    rule(zu(), kalt());
    rule(auf(), and_hoch_warm);
    rule(auf(), op(OP_OR, {hoch(), kalt()}));
    rule(auf(), kalt());
    // Keys: {1,4,6}, {1,3,6}, {1,3}, {2,3}. Where one key runs out first
    // ({1,3} against {1,3,6}), the longer one comes first.
    const std::string expected =
        paragraph("(Temperatur IST kalt) ODER (Druck IST hoch)", "(Ventil IST auf)") +
        paragraph("(Temperatur IST kalt)", "(Ventil IST auf)") +
        paragraph("(Temperatur IST warm) UND (Druck IST hoch)", "(Ventil IST auf)") +
        paragraph("(Temperatur IST kalt)", "(Ventil IST zu)");
    EXPECT_EQ(generate(), expected);
    // Sorting happens in the rule set itself and not in a copy, so generating changes the order of
    // the operands for good.
    EXPECT_EQ(objlist_first(and_hoch_warm->inputs), warm()) << "operands stay sorted";
    // A second run starts from sorted operands and must give the same text.
    EXPECT_EQ(generate(), expected);
}

TEST_F(RuleFixture, NumbersOnlyTheFirstOutputAndTheFirstAndLastInput) {
    input("X", {"x1", "x2"});
    input("M", {"m1", "m2"});
    input("Y", {"y1"});
    output("Z", {"z"});
    output("V", {"v"});
    // Left over from an earlier run; must not count.
    node("M", "m1")->order_no = 7;
    // V is the second output and M the middle input, so neither gets a number; the old values have
    // to be set back to 0.
    node("V", "v")->order_no = 9;
    // This rule and the next both have the key {1,2}, from z and x1, as M counts for nothing. They
    // keep their order although m2 comes before m1.
    rule(node("Z", "z"), op(OP_AND, {node("M", "m2"), node("X", "x1")}));
    rule(node("Z", "z"), op(OP_AND, {node("M", "m1"), node("X", "x1")}));
    rule(node("V", "v"), node("Y", "y1"));
    rule(node("Z", "z"), node("M", "m1"));
    // Equal keys keep the order of collection; an operand without number
    // goes behind one with.
    EXPECT_EQ(generate(), paragraph("(X IST x1) UND (M IST m2)", "(Z IST z)") +
                              paragraph("(X IST x1) UND (M IST m1)", "(Z IST z)") +
                              paragraph("(M IST m1)", "(Z IST z)") +
                              paragraph("(Y IST y1)", "(V IST v)"));
    // Counting runs on from the first output over the first input to the last: z is 1, X has 2 and
    // 3, y1 has 4. The stale 7 and 9 must read 0.
    const struct {
        const char* variable;
        const char* member;
        std::int16_t order_no;
    } numbers[] = {{"Z", "z", 1},  {"X", "x1", 2}, {"X", "x2", 3}, {"Y", "y1", 4},
                   {"M", "m1", 0}, {"M", "m2", 0}, {"V", "v", 0}};
    for (const auto& n : numbers) {
        EXPECT_EQ(node(n.variable, n.member)->order_no, n.order_no)
            << n.variable << "." << n.member;
    }
}

TEST_F(Generate, CapacityNeverCutsAPiece) {
    rule(auf(), warm());
    const std::string full = paragraph("(Temperatur IST warm)", "(Ventil IST auf)");
    // 54 characters: 5 for WENN and its space, 21 for the condition, 8 up to the conclusion, 16
    // for it and 4 for the line ends. The terminating zero needs one more, so 55 is the smallest
    // capacity that succeeds. With 54 the last piece is dropped whole and 50 characters remain.
    const auto length = static_cast<std::int32_t>(full.size());
    struct Case {
        std::int32_t capacity;
        std::int16_t result;
        std::string text;
    };
    const Case cases[] = {
        {length + 1, 1, full},
        {length, 0, full.substr(0, full.size() - 4)},
        {6, 0, "WENN "},
        {5, 0, ""},
        {1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Exactly as large as the stated capacity and filled with x, so a missing terminating zero
        // would show in the text.
        std::vector<char> buffer(static_cast<std::size_t>(c.capacity), 'x');
        EXPECT_EQ(ruletext_generate(rule_set, buffer.data(), c.capacity), c.result);
        EXPECT_EQ(std::string(buffer.data()), c.text);
        // The list the generator collects in must be empty again after a failure too.
        EXPECT_EQ(objlist_count(rule_set->aux), 0);
    }
}

TEST_F(Generate, LeavesTheBufferAloneWithoutRuleSetBufferOrRoom) {
    rule(auf(), warm());
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(ruletext_generate(nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(ruletext_generate(rule_set, nullptr, 100), 0);
    // With no room at all not even a terminating zero may be written.
    EXPECT_EQ(ruletext_generate(rule_set, buffer, 0), 0);
    EXPECT_STREQ(buffer, "xxxxxxx");
}

TEST_F(Generate, FailsOnAnOperatorWithoutInputs) {
    // The text keeps every piece written before the failure.
    struct Case {
        const char* what;
        // Concluding zu puts the faulty rule behind the sound one, since auf has the lower number.
        std::function<FuzzyOp*(Generate&)> source;  // the rule into Ventil IST zu
        std::string text;
    };
    const std::string first = paragraph("(Temperatur IST kalt)", "(Ventil IST auf)");
    const Case cases[] = {
        {"AND without inputs", [](Generate& f) { return f.op(OP_AND, {}); }, first + "WENN "},
        {"weight without input", [](Generate& f) { return f.op(OP_WEIGHT, {}, 0.5); },
         first + "WENN "},
        {"weight without input as first operand",
         [](Generate& f) {
             // The second operand is an empty AND and not an attribute: an operand with a number
             // would be sorted before the weight, which then would no longer come first.
             return f.op(OP_OR, {f.op(OP_WEIGHT, {}, 0.5), f.op(OP_AND, {})});
         },
         first + "WENN 0.500000 * ("},
        {"weight without input as later operand",
         [](Generate& f) {
             return f.op(OP_OR, {f.warm(), f.op(OP_WEIGHT, {}, 0.5)});
         },
         first + "WENN (Temperatur IST warm) ODER (0.500000 * ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ruleset_clear_network(rule_set);
        rule(auf(), kalt());
        rule(zu(), c.source(*this));
        // Preset to the opposite value, so the 0 below must have been written by the call.
        std::int16_t result = 1;
        EXPECT_EQ(generate(&result), c.text);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(Generate, GivesNoTextWhenAnOutputAttributeHasNoNode) {
    rule(auf(), kalt());
    // An attribute that came into the variable behind the model's back.
    Variable* ventil = variable_find(project->variables, "Ventil");
    // Appended to the list directly, so the rule set gets no node for it.
    Member* stray = member_create(ventil->resolution);
    text_set(stray->name, "halb", kNameChars);
    stray->variable = ventil;
    ASSERT_NE(objlist_append(ventil->members, stray), 0);
    std::int16_t result = 1;
    // The sound rule into auf is not printed either: the missing node is noticed before any text
    // is written.
    EXPECT_EQ(generate(&result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(Generate, PrintsAHugeWeightWhole) {
    rule(auf(), weight(1e300, warm()));
    // The number has 301 digits, a point and six decimals, 308 characters in all, so it fits. A
    // generator with a short number buffer would cut it.
    char number[400];
    std::snprintf(number, sizeof number, "%lf", 1e300);
    std::int16_t result = 0;
    EXPECT_EQ(generate(&result),
              paragraph("(Temperatur IST warm)", std::string(number) + " * (Ventil IST auf)"));
    EXPECT_EQ(result, 1);
}

}  // namespace

// A rule graph far deeper than any text can nest (a foreign file may hold
// one) makes the generation fail rather than exhaust the stack.
TEST_F(RuleFixture, FailsOnAGraphTooDeepToWrite) {
    input("A", {"a"});
    output("Z", {"z"});
    FuzzyOp* chain = node("A", "a");
    for (int i = 0; i < 20000; ++i) {
        // Each OR has a single input and would print as that input alone, so the text would stay
        // short. The limit must therefore count the depth of the graph and not the parentheses
        // written.
        chain = op(OP_OR, {chain});
    }
    rule(node("Z", "z"), chain);
    std::int16_t result = 1;
    // The text is ignored; only the result matters here, and that the call returns at all.
    generate(&result);
    EXPECT_EQ(result, 0);
}
