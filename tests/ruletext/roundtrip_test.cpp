// Generated text read back: random rule sets without average and gamma
// operators come back as the same rules, and their text comes back the same.

#include <random>
#include <string>
#include <vector>

#include "rule_fixture.h"
#include "ruletext/ruletext_apply.h"

namespace {

class RoundTrip : public RuleFixture {
  protected:
    void SetUp() override {
        RuleFixture::SetUp();
        // Three inputs: the middle one takes no part in the ordering.
        input("X", {"x1", "x2", "x3"});
        input("W eins", {"w1", "w2"});
        input("Y", {"y1", "y2", "y3"});
        output("Z", {"z1", "z2", "z3"});
        output("V", {"v1", "v2"});
        for (const Variable* v : objlist_items<Variable>(rule_set->inputs)) {
            for (const Member* m : objlist_items<Member>(v->members)) {
                leaves_.push_back(ruleset_member_node(rule_set, m));
            }
        }
        for (const Variable* v : objlist_items<Variable>(rule_set->outputs)) {
            for (const Member* m : objlist_items<Member>(v->members)) {
                conclusions_.push_back(ruleset_member_node(rule_set, m));
            }
        }
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // A weight that "%lf" prints and strtod reads back exactly, never 1.
    double factor() { return pick(1000) / 1000.0; }

    // A random condition. AND and OR never sit directly in a node of their
    // own type (the parser's merging would join them); sums and products
    // have two operands, as text cannot tell a three-operand sum from two
    // nested ones.
    FuzzyOp* condition(int depth, std::int16_t parent_type) {
        if (depth == 0 || pick(3) == 0) {
            FuzzyOp* leaf =
                leaves_[static_cast<std::size_t>(pick(static_cast<int>(leaves_.size())))];
            return pick(4) == 0 ? weight(factor(), leaf) : leaf;
        }
        static const std::int16_t types[] = {OP_AND, OP_OR, OP_SUM, OP_PRODUCT};
        std::int16_t type = types[pick(4)];
        if (type == parent_type && (type == OP_AND || type == OP_OR)) {
            type = OP_SUM;
        }
        const int operands = type == OP_AND || type == OP_OR ? 2 + pick(2) : 2;
        FuzzyOp* n = op(type, {});
        for (int i = 0; i < operands; ++i) {
            FuzzyOp* operand = condition(depth - 1, type);
            const bool merges = operand->kind == NODE_OPERATOR && operand->op_type == type &&
                                (type == OP_AND || type == OP_OR);
            if (merges || node_link(n, operand) != MODEL_OK) {
                // The same attribute twice: take it out again.
                if (operand->kind == NODE_OPERATOR && objlist_is_empty(operand->outputs)) {
                    delete_unused(operand);
                }
            }
        }
        if (objlist_count(n->inputs) < 2) {
            // An operator of one operand prints as that operand alone.
            FuzzyOp* only = static_cast<FuzzyOp*>(objlist_first(n->inputs));
            node_delete(rule_set, n);
            return only;
        }
        return n;
    }

    void delete_unused(FuzzyOp* n) {
        std::vector<FuzzyOp*> below;
        for (FuzzyOp* in : objlist_items<FuzzyOp>(n->inputs)) {
            below.push_back(in);
        }
        node_delete(rule_set, n);
        for (FuzzyOp* in : below) {
            if (in->kind == NODE_OPERATOR && objlist_is_empty(in->outputs)) {
                delete_unused(in);
            }
        }
    }

    void random_rules() {
        std::vector<FuzzyOp*> sources;
        const int rules = 1 + pick(6);
        for (int i = 0; i < rules; ++i) {
            FuzzyOp* conclusion =
                conclusions_[static_cast<std::size_t>(pick(static_cast<int>(conclusions_.size())))];
            FuzzyOp* source;
            if (!sources.empty() && pick(4) == 0) {
                // An operator that feeds several rules.
                source = sources[static_cast<std::size_t>(pick(static_cast<int>(sources.size())))];
            } else {
                source = condition(3, -1);
                if (source->kind == NODE_OPERATOR && pick(3) == 0) {
                    source = weight(factor(), source);  // a weight on the conclusion
                }
            }
            if (node_link(conclusion, source) == MODEL_OK && source->kind == NODE_OPERATOR) {
                sources.push_back(source);
            }
        }
        // Conditions that concluded nothing (a repeated rule) go again.
        std::vector<FuzzyOp*> unused;
        for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
            if (n->kind == NODE_OPERATOR && objlist_is_empty(n->outputs)) {
                unused.push_back(n);
            }
        }
        for (FuzzyOp* n : unused) {
            delete_unused(n);
        }
    }

    std::mt19937 random_;
    std::vector<FuzzyOp*> leaves_;
    std::vector<FuzzyOp*> conclusions_;
};

TEST_F(RoundTrip, GeneratedTextRebuildsTheSameRules) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        random_.seed(seed);
        ruleset_clear_network(rule_set);
        random_rules();
        std::int16_t result = 0;
        const std::string text = generate(&result);
        ASSERT_EQ(result, 1);
        const std::string rules = dump();

        ASSERT_NE(ruletext_apply(rule_set, text.c_str()), 0) << text;
        EXPECT_EQ(dump(), rules) << text;
        EXPECT_EQ(generate(&result), text);
        EXPECT_EQ(result, 1);
    }
}

}  // namespace
