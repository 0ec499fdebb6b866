// The rule text parser: what it builds, what it refuses, and that a refused
// text leaves the rules alone.

#include <string>

#include "rule_fixture.h"
#include "ruletext/ruletext_apply.h"
#include "ruletext/ruletext_parser.h"

namespace {

// Feeds rule texts to ruletext_apply and compares the rules through dump, which writes them in a
// short form such as Z.z <- AND(A.a,B.b). SetUp gives the rule set its variables and one rule, and
// keeps the dump of it in before_. An accepted text replaces all rules, a refused one must leave
// that dump unchanged. The cases run on one rule set without clearing it, so each also shows that
// nothing is left over from the case before.
class Apply : public RuleFixture {
  protected:
    void SetUp() override {
        RuleFixture::SetUp();
        // The names are chosen to trip the parser: a and A, hoch and Hoch differ only in case,
        // Luft Druck holds a space, Größe has letters beyond ASCII, and Istwert and Oderbruch
        // begin with keywords.
        input("A", {"a", "x"});
        input("B", {"b"});
        input("C", {"c", "Hoch"});
        input("Luft Druck", {"hoch"});
        input("Größe", {"groß"});
        input("Istwert", {"Oderbruch"});
        output("Z", {"z", "y"});
        // The rule every refused text must leave in place.
        rule(node("Z", "y"), op(OP_AND, {node("A", "x"), node("B", "b")}));
        before_ = dump();
    }

    std::string before_;
};

TEST_F(Apply, BuildsTheRulesOfTheText) {
    struct Case {
        const char* text;
        const char* rules;
    };
    // Keywords ignore case, names do not. There is no precedence between operators: what follows
    // an operator becomes its right operand, so A UND B ODER C gives AND(A.a,OR(B.b,C.c)) unless
    // parentheses say otherwise. A chain of UND is one operator with all operands, a chain of PLUS
    // nests in pairs. Of several weights in a row the last counts, 0.5 * 0.7 gives W0.7, and a
    // weight of 1 makes no node.
    const Case cases[] = {
        {"WENN (A IST a) DANN (Z IST z)", "Z.z <- A.a"},
        {"IF (A IS a) THEN (Z IS z)", "Z.z <- A.a"},
        {"If (A ist a) then (Z Is z)", "Z.z <- A.a"},
        {"wenn (A IST a) and (B is b) Dann (Z IST z)", "Z.z <- AND(A.a,B.b)"},
        {"WENN (A IST a) DANN 0.5 * (Z IST z)", "Z.z <- W0.5(A.a)"},
        {"WENN (A IST a) DANN 1 * (Z IST z)", "Z.z <- A.a"},
        {"WENN 1.0 * (A IST a) DANN (Z IST z)", "Z.z <- A.a"},
        {"WENN 0.5 * 0.7 * (A IST a) UND (B IST b) DANN (Z IST z)", "Z.z <- AND(W0.7(A.a),B.b)"},
        {"WENN +1e-1 * (A IST a) DANN (Z IST z)", "Z.z <- W0.1(A.a)"},
        {"WENN 0.5 * ((A IST a) ODER (B IST b)) DANN (Z IST z)", "Z.z <- W0.5(OR(A.a,B.b))"},
        {"WENN (B IST b) UND (0.25 * ((A IST a))) DANN (Z IST z)", "Z.z <- AND(B.b,W0.25(A.a))"},
        {"WENN (Luft   Druck IST hoch) DANN (Z IST z)", "Z.z <- Luft Druck.hoch"},
        {"WENN (Luft\r\n\tDruck IST hoch) DANN (Z IST z)", "Z.z <- Luft Druck.hoch"},
        {"WENN (Größe IST groß) DANN (Z IST z)", "Z.z <- Größe.groß"},
        {"WENN (C IST Hoch) DANN (Z IST z)", "Z.z <- C.Hoch"},
        {"WENN (A IST a) UND (B IST b) UND (C IST c) DANN (Z IST z)", "Z.z <- AND(A.a,B.b,C.c)"},
        {"WENN (A IST a) PLUS (B IST b) PLUS (C IST c) DANN (Z IST z)",
         "Z.z <- PLUS(A.a,PLUS(B.b,C.c))"},
        {"WENN (A IST a) MAL (B IST b) DANN (Z IST z)", "Z.z <- MAL(A.a,B.b)"},
        {"WENN (A IST a) TiMeS (B IST b) oR (C IST c) dAnN (Z IST z)",
         "Z.z <- MAL(A.a,OR(B.b,C.c))"},
        {"WENN (Istwert IST Oderbruch) DANN (Z IST z)", "Z.z <- Istwert.Oderbruch"},
        {"WENN (A IST a) UND (B IST b) ODER (C IST c) DANN (Z IST z)",
         "Z.z <- AND(A.a,OR(B.b,C.c))"},
        {"WENN ((A IST a) UND (B IST b)) ODER (A IST a) DANN (Z IST z)",
         "Z.z <- OR(AND(A.a,B.b),A.a)"},
        {"WENN (A IST a) DANN (Z IST z) WENN (A IST a) DANN (Z IST y)", "Z.y <- A.a; Z.z <- A.a"},
        // Rules the model will not connect are left out.
        {"WENN (A IST a) DANN (B IST b)", ""},
        {"WENN (A IST a) DANN 0.5 * (B IST b)", ""},
        {"WENN (Z IST y) DANN (Z IST z)", ""},
        {"WENN (A IST a) DANN (Z IST z) WENN (A IST a) DANN (Z IST z)", "Z.z <- A.a"},
        {"", ""},
        {" \r\n\t ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Leaving out a rule is no error: the call succeeds even when no rule remains, and an
        // empty text clears the rule set.
        EXPECT_NE(ruletext_apply(rule_set, c.text), 0);
        // The dump does not follow the order of the text: the case with two rules writes Z.z first
        // and gets Z.y first.
        EXPECT_EQ(dump(), c.rules);
    }
}

TEST_F(Apply, RefusedTextLeavesTheRulesAsTheyWere) {
    // Parentheses this deep must come back as a refusal; a parser that recursed without a limit
    // would run out of stack.
    const std::string deep_nesting = "WENN " + std::string(100000, '(') + "A IST a" +
                                     std::string(100000, ')') + " DANN (Z IST z)";
    std::string long_chain = "WENN (A IST a)";
    for (int i = 0; i < 1001; ++i) {
        // The operands alternate because the same fact on both sides of an operator is refused by
        // itself, which would hide the limit on the chain.
        long_chain += i % 2 ? " PLUS (A IST a)" : " PLUS (B IST b)";
    }
    long_chain += " DANN (Z IST z)";
    const std::string long_name = "WENN (" + std::string(256, 'A') + " IST a) DANN (Z IST z)";
    // The number has 2 + 78 + 1 = 81 characters; the test of the limits passes one of 79.
    const std::string long_number =
        "WENN 0." + std::string(78, '0') + "5 * (A IST a) DANN (Z IST z)";
    // Most of these are one step away from an accepted text. MWRT and GAMMA are written by the
    // generator but not read here. An output as the whole condition is merely left out elsewhere,
    // but under a weight or beside another operand it makes the text fail.
    const std::string texts[] = {
        "WENN (A IST a) MWRT (B IST b) DANN (Z IST z)",
        "WENN (A IST a) GAMMA[0.500] (B IST b) DANN (Z IST z)",
        "WENN .5 * (A IST a) DANN (Z IST z)",
        "WENN (A IST A) DANN (Z IST z)",
        "WENN (a IST a) DANN (Z IST z)",
        "WENN (C IST hoch) DANN (Z IST z)",
        "WENN (Luft IST hoch) DANN (Z IST z)",
        "WENN (A IST a) DANN (Z IST z) UND (Z IST y)",
        "WENN (A IST a) DANN ((Z IST z))",
        "WENN (A IST a) (B IST b) DANN (Z IST z)",
        "WENN (A IST a) 0.5 * DANN (Z IST z)",
        "WENN (A IST a) DANN (Z IST z) 0.5",
        "WENN 1.5 * (A IST a) DANN (Z IST z)",
        "WENN -0.5 * (A IST a) DANN (Z IST z)",
        "WENN +inf * (A IST a) DANN (Z IST z)",
        "WENN -nan * (A IST a) DANN (Z IST z)",
        "WENN + * (A IST a) DANN (Z IST z)",
        "WENN (A IST a) UND (Z IST y) DANN (Z IST z)",
        "WENN (Z IST y) UND (A IST a) DANN (Z IST z)",
        "WENN (A IST a) UND (A IST a) DANN (Z IST z)",
        "WENN (A IST a) PLUS (A IST a) DANN (Z IST z)",
        "WENN 0.5 * (Z IST y) UND (A IST a) DANN (Z IST z)",
        "WENN 0.5 * (Z IST y) DANN (Z IST z)",
        "WENN (A IST a) DANN (Z IST z) foo",
        "WENN (A IST a) (Z IST z)",
        "WENN (A IST a DANN (Z IST z)",
        "WENN (A IST a) DANN",
        "(A IST a) DANN (Z IST z)",
        "WENN (A IST a) DANN (Z IST z) ;",
        deep_nesting,
        long_chain,
        long_name,
        long_number,
    };
    for (const std::string& text : texts) {
        // Cut to 80 characters, since the deepest text is over 200000 long.
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_EQ(ruletext_apply(rule_set, text.c_str()), 0);
        EXPECT_EQ(dump(), before_);
        // Only the AND of the first rule may remain. The count also finds operators that were
        // built before the refusal and stayed behind in the rule set.
        EXPECT_EQ(operator_count(), 1);
    }
}

TEST_F(Apply, LimitsReachTheirEdgeExactly) {
    // The most groups, the highest chain and the longest number that pass.
    const std::string nested = "WENN " + std::string(kRuleNestingMax + 1, '(') + "A IST a" +
                               std::string(kRuleNestingMax + 1, ')') + " DANN (Z IST z)";
    EXPECT_NE(ruletext_apply(rule_set, nested.c_str()), 0);
    EXPECT_EQ(dump(), "Z.z <- A.a");

    std::string chain = "WENN (B IST b)";
    for (int i = 0; i < kRuleNestingMax; ++i) {
        chain += i % 2 ? " PLUS (B IST b)" : " PLUS (A IST a)";
    }
    chain += " DANN (Z IST z)";
    EXPECT_NE(ruletext_apply(rule_set, chain.c_str()), 0);
    // PLUS nests in pairs, so each one in the text has its own operator.
    EXPECT_EQ(operator_count(), kRuleNestingMax);
    // The generator walks it (sorting the operands), and what it writes
    // stays within the limits.
    std::int16_t result = 0;
    const std::string text = generate(&result);
    EXPECT_EQ(result, 1);
    // Taken after generating, because that sorts the operands in the rule set; a dump from before
    // could differ in their order alone.
    const std::string rules = dump();
    EXPECT_NE(ruletext_apply(rule_set, text.c_str()), 0);
    EXPECT_EQ(dump(), rules);
    EXPECT_EQ(generate(), text);

    // 76 zeros put the 5 in the 77th decimal place, hence 5e-77 below.
    const std::string number = "WENN 0." + std::string(76, '0') + "5 * (A IST a) DANN (Z IST z)";
    EXPECT_NE(ruletext_apply(rule_set, number.c_str()), 0);
    EXPECT_EQ(dump(), "Z.z <- W5e-77(A.a)");
}

TEST_F(Apply, NullArgumentsAreRefused) {
    EXPECT_EQ(ruletext_apply(nullptr, "WENN (A IST a) DANN (Z IST z)"), 0);
    EXPECT_EQ(ruletext_apply(rule_set, nullptr), 0);
    EXPECT_EQ(dump(), before_);
}

}  // namespace
