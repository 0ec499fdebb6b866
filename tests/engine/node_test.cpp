// Evaluation of operator graphs, including the graphs no editor can make
// (cycles, chains deeper than any stack) that a foreign file may hold.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "engine/operators.h"
#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "support/recording_platform.h"

namespace {

// Raw nodes wired by hand, bypassing the model's checks.
class Graph {
  public:
    // The error messages quote this name, so it has to match the text in kUnknownElement and in
    // the tests.
    Graph() { std::strcpy(rules_.name, "Regeln"); }
    ~Graph() {
        // Frees the input lists only. The nodes in them belong to the deque and may appear in
        // several lists, or in their own.
        for (FuzzyOp& n : nodes_) {
            objlist_destroy(n.inputs);
        }
    }
    // The node gets its grade through the member during evaluation; its own grade field is not set
    // here.
    FuzzyOp* attribute(Grade g) {
        members_.emplace_back();
        members_.back().grade = g;
        FuzzyOp* n = add(NODE_ATTRIBUTE);
        n->member = &members_.back();
        return n;
    }
    FuzzyOp* op(std::int16_t type, std::initializer_list<FuzzyOp*> inputs = {},
                double param = 1.0) {
        FuzzyOp* n = add(NODE_OPERATOR);
        n->op_type = type;
        n->param = param;
        for (FuzzyOp* i : inputs) {
            feed(n, i);
        }
        return n;
    }
    // Takes any kind, including ones the evaluation does not know, and gives the node an empty
    // input list to be fed later.
    FuzzyOp* add(std::int16_t kind) {
        nodes_.emplace_back();
        FuzzyOp* n = &nodes_.back();
        n->kind = kind;
        n->rule_set = &rules_;
        n->inputs = objlist_create();
        return n;
    }
    static void feed(FuzzyOp* target, FuzzyOp* source) { objlist_append(target->inputs, source); }

  private:
    RuleSet rules_{};
    // A deque, because appending to it leaves the addresses of existing elements valid. Nodes
    // point to one another and to members, and a growing vector would break those pointers.
    std::deque<FuzzyOp> nodes_;
    std::deque<Member> members_;
};

const char* const kUnknownElement =
    "Fehler bei der Simulation:\n\nDie Regelmenge \"Regeln\"\nenthält unbekanntes Datenelement.";

TEST(EvaluateNode, NestedOperators) {
    RecordingPlatform platform;
    Graph g;
    FuzzyOp* a = g.attribute(200);
    FuzzyOp* b = g.attribute(100);
    FuzzyOp* c = g.attribute(50);
    FuzzyOp* both = g.op(OP_AND, {a, b});
    // The weighting gives 50 * 0.5 = 25, and the larger of 100 and 25 is 100.
    FuzzyOp* top = g.op(OP_OR, {both, g.op(OP_WEIGHT, {c}, 0.5)});
    ASSERT_TRUE(evaluate_node(top));
    EXPECT_EQ(both->grade, 100);
    EXPECT_EQ(top->grade, 100);
    EXPECT_EQ(a->grade, 200);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST(EvaluateNode, Failures) {
    RecordingPlatform platform;
    Graph g;
    FuzzyOp* a = g.attribute(10);

    FuzzyOp* unknown_op = g.op(7, {a});
    // The bad node sits one level down: its failure must reach the caller, with a single message
    // on the way.
    EXPECT_FALSE(evaluate_node(g.op(OP_AND, {unknown_op})));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "Fehler bei der Simulation:\n\nDie Regelmenge \"Regeln\"\nenthält einen unbekannten "
              "Operator.");

    FuzzyOp* bad_kind = g.add(5);
    EXPECT_FALSE(evaluate_node(g.op(OP_OR, {a, bad_kind})));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, kUnknownElement);

    // A second input of a weighting fails without a message.
    EXPECT_FALSE(evaluate_node(g.op(OP_WEIGHT, {a, a}, 0.5)));
    EXPECT_EQ(platform.boxes.size(), 2u);
}

TEST(EvaluateNode, CycleFailsWithUnknownElement) {
    RecordingPlatform platform;
    Graph g;
    FuzzyOp* a = g.attribute(10);
    FuzzyOp* x = g.op(OP_AND, {a});
    FuzzyOp* y = g.op(OP_OR, {x});
    // Closes the loop between x and y, which the op helper cannot do because it links only to
    // nodes that already exist.
    Graph::feed(x, y);
    FuzzyOp* self = g.op(OP_AND);
    Graph::feed(self, self);

    EXPECT_FALSE(evaluate_node(y));
    EXPECT_FALSE(evaluate_node(self));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, kUnknownElement);
    // Nothing is left on the walk's stack: a sound graph evaluates after it.
    EXPECT_TRUE(evaluate_node(g.op(OP_AND, {a})));
}

TEST(EvaluateNode, DeepChainNeedsNoStack) {
    RecordingPlatform platform;
    Graph g;
    FuzzyOp* node = g.attribute(42);
    // 30001 nodes in one path must still evaluate, so the depth may not use up the call stack.
    for (int i = 0; i < 30000; ++i) {
        node = g.op(OP_OR, {node});
    }
    ASSERT_TRUE(evaluate_node(node));
    EXPECT_EQ(node->grade, 42);
    // Longer than any rule set can count nodes: only a cycle gets there.
    for (int i = 0; i < 5000; ++i) {
        node = g.op(OP_OR, {node});
    }
    // After 5000 more nodes the chain is treated like a cycle and ends with the same message,
    // though it has none.
    EXPECT_FALSE(evaluate_node(node));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, kUnknownElement);
}

}  // namespace
