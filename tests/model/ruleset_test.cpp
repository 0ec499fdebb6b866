#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

// x, y, w are inputs of R, z and u its outputs.
class RuleSetTest : public ModelTest {
  protected:
    // The base set-up has to run before project is used. The connections are asserted, and
    // googletest skips the test body after a fatal failure here, so no test runs on a
    // half-connected R.
    void SetUp() override {
        ModelTest::SetUp();
        x = builder::variable(project, "x", {"x1", "x2", "x3"});
        y = builder::variable(project, "y", {"y1", "y2"});
        w = builder::variable(project, "w", {"w1"});
        z = builder::variable(project, "z", {"z1", "z2"});
        u = builder::variable(project, "u", {"u1"});
        r = builder::rule_set(project, "R");
        ASSERT_EQ(connect_input(x, r), MODEL_OK);
        ASSERT_EQ(connect_input(y, r), MODEL_OK);
        ASSERT_EQ(connect_input(w, r), MODEL_OK);
        ASSERT_EQ(connect_output(r, z), MODEL_OK);
        ASSERT_EQ(connect_output(r, u), MODEL_OK);
    }
    // Bound to R. For a node that belongs to another set, call builder::node with that set, as the
    // tests that create an "S" do.
    FuzzyOp* n(Variable* v, const char* member) { return builder::node(r, v, member); }
    // Links each input into a new operator of R and the operator into each output. Nested
    // expressions are built from the inside out: create the inner operator with an empty outputs
    // list, then pass it as an input of the outer one. A refused link is reported but does not
    // stop the test, so the operator comes back either way.
    FuzzyOp* rule(std::int16_t op, std::vector<FuzzyOp*> inputs, std::vector<FuzzyOp*> outputs) {
        FuzzyOp* o = builder::op(r, op);
        for (FuzzyOp* i : inputs) {
            EXPECT_EQ(node_link(o, i), MODEL_OK);
        }
        for (FuzzyOp* t : outputs) {
            EXPECT_EQ(node_link(t, o), MODEL_OK);
        }
        return o;
    }
    // Compares addresses and does not read through node, so it can be asked about an operator that
    // has just been deleted. Ask before creating further nodes, because a new one might be given
    // the same address.
    bool alive(FuzzyOp* node) {
        for (FuzzyOp* e : objlist_items<FuzzyOp>(r->nodes)) {
            if (e == node) {
                return true;
            }
        }
        return false;
    }

    Variable *x, *y, *w, *z, *u;
    RuleSet* r;
};

// A variable has one direction per rule set: connecting it again the same way gives MODEL_PRESENT,
// the opposite way MODEL_OTHER_WAY. The three members of x give S three nodes, and none of the
// refused calls may change that number.
TEST_F(RuleSetTest, ConnectMakesOneNodePerAttribute) {
    RuleSet* s = builder::rule_set(project, "S");
    ASSERT_EQ(connect_input(x, s), MODEL_OK);
    int inputs = 0;
    for (const FuzzyOp* node : objlist_items<FuzzyOp>(s->nodes)) {
        inputs += node->kind == NODE_ATTRIBUTE && node->role == ROLE_INPUT ? 1 : 0;
    }
    EXPECT_EQ(inputs, 3);
    EXPECT_EQ(connect_input(x, s), MODEL_PRESENT);
    EXPECT_EQ(connect_output(s, x), MODEL_OTHER_WAY);
    EXPECT_EQ(connect_output(r, z), MODEL_PRESENT);
    EXPECT_EQ(connect_input(z, r), MODEL_OTHER_WAY);
    EXPECT_EQ(connect_input(nullptr, s), MODEL_INVALID);
    EXPECT_EQ(connect_output(s, nullptr), MODEL_INVALID);
    // Counts nodes of either role, so an output node left behind by the refused connect_output
    // would show up here.
    EXPECT_EQ(objlist_count(s->nodes), 3);
    EXPECT_EQ(disconnect(y, s), MODEL_NOT_CONNECTED);
    EXPECT_EQ(disconnect(x, s), MODEL_OK);
    EXPECT_TRUE(objlist_is_empty(s->nodes));
    EXPECT_TRUE(objlist_is_empty(s->inputs));
    // The remaining entry is R, connected in SetUp. Disconnecting x from S must leave its other
    // connections alone.
    EXPECT_EQ(objlist_count(x->input_of), 1);
}

// The rows of the table run in order on one network, and later rows rely on edges made by earlier
// ones: "again" needs "first edge", and "second weighting input" needs "weighting input". Keep the
// order when adding rows.
TEST_F(RuleSetTest, LinkStatusCodes) {
    FuzzyOp* op = builder::op(r, OP_AND);
    FuzzyOp* weight = builder::op(r, OP_WEIGHT);
    RuleSet* other = builder::rule_set(project, "S");
    ASSERT_EQ(connect_output(other, z), MODEL_OK);
    FuzzyOp* foreign_op = builder::op(other, OP_OR);
    // Created for R but not entered in its node list, which is enough for node_link to refuse it
    // as a target.
    FuzzyOp* unlisted = node_create(r, NODE_OPERATOR);
    FuzzyOp* odd = builder::op(r, OP_AND);
    // A value other than the two node kinds used here. As a target it gives MODEL_INVALID, but as
    // the source of an input node it gives MODEL_ROLE, so the wrong role of the target is noticed
    // before the unknown kind of the source.
    odd->kind = 5;
    struct Case {
        const char* what;
        FuzzyOp* target;
        FuzzyOp* source;
        std::int16_t code;
    };
    const Case cases[] = {
        {"null", nullptr, op, MODEL_INVALID},
        {"self", op, op, MODEL_INVALID},
        {"input into input", n(x, "x1"), n(y, "y1"), MODEL_ROLE},
        {"operator into input", n(x, "x1"), op, MODEL_ROLE},
        {"output as source", op, n(z, "z1"), MODEL_ROLE},
        {"node of another rule set", foreign_op, n(x, "x1"), MODEL_INVALID},
        {"output of another rule set", builder::node(other, z, "z1"), op, MODEL_INVALID},
        {"node not in the rule set", unlisted, n(x, "x1"), MODEL_INVALID},
        {"target of unknown kind", odd, n(x, "x1"), MODEL_INVALID},
        {"unknown kind, wrong role", n(x, "x2"), odd, MODEL_ROLE},
        {"first edge", op, n(x, "x1"), MODEL_OK},
        {"again", op, n(x, "x1"), MODEL_PRESENT},
        {"weighting input", weight, op, MODEL_OK},
        {"second weighting input", weight, n(y, "y1"), MODEL_NOMEM},
        {"direct rule", n(z, "z1"), n(x, "x2"), MODEL_OK},
        {"direct again", n(z, "z1"), n(x, "x2"), MODEL_PRESENT},
        {"operator concludes", n(z, "z2"), weight, MODEL_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(node_link(c.target, c.source), c.code) << c.what;
    }
    // A weighting holds one input. The second one was answered with MODEL_NOMEM and must not have
    // replaced op.
    EXPECT_EQ(objlist_count(weight->inputs), 1);
    EXPECT_EQ(objlist_first(weight->inputs), op);
    // The direct rule from x2 is the one source of z1: neither its repetition nor the refused link
    // through the other set's z1 node may add an entry.
    EXPECT_EQ(objlist_count(member_find(z, "z1")->sources), 1);

    // Both nodes are valid but no edge joins them, which is told apart from a pair that could not
    // be linked at all, such as the one across two sets below.
    EXPECT_EQ(node_unlink(op, n(x, "x2")), MODEL_NOT_CONNECTED);
    EXPECT_EQ(node_unlink(foreign_op, n(x, "x1")), MODEL_INVALID);
    EXPECT_EQ(node_unlink(n(z, "z1"), n(x, "x2")), MODEL_OK);
    // An edge into an output node is also recorded in the sources of its member, so unlinking has
    // to clear both places.
    EXPECT_TRUE(objlist_is_empty(member_find(z, "z1")->sources));
    EXPECT_EQ(node_unlink(n(z, "z1"), n(x, "x2")), MODEL_NOT_CONNECTED);
    EXPECT_EQ(node_unlink(odd, n(x, "x1")), MODEL_INVALID);
    // Put back so that code walking R's nodes after this point meets a known kind.
    odd->kind = NODE_OPERATOR;
    // Not in R's list, so the test has to free it itself.
    node_free(unlisted);
}

// An operator in R's list that names another owner cannot be deleted
// through R; clearing and simplifying must still come to an end.
TEST_F(RuleSetTest, ClearAndSimplifyEndWithAStrayOperator) {
    RuleSet* other = builder::rule_set(project, "S");
    // Owned by S but appended to R's list by hand, which makes the two disagree about where the
    // node belongs.
    FuzzyOp* stray = node_create(other, NODE_OPERATOR);
    ASSERT_TRUE(objlist_append(r->nodes, stray));
    rule(OP_AND, {n(x, "x1")}, {n(z, "z1")});
    EXPECT_EQ(ruleset_simplify(r), 1);
    EXPECT_EQ(ruleset_clear_network(r), MODEL_OK);
    // The stray is still in the list, but it has no edges and so does not count as a rule.
    EXPECT_FALSE(ruleset_has_rules(r));
    // Taken out of R's list before it is freed, or the list would keep a dangling pointer.
    objlist_remove(r->nodes, stray);
    node_free(stray);
}

TEST_F(RuleSetTest, AttributeCannotConcludeItsOwnVariable) {
    // x is read by R and written by S.
    RuleSet* s = builder::rule_set(project, "S");
    ASSERT_EQ(connect_output(s, x), MODEL_OK);
    ASSERT_EQ(connect_input(z, s), MODEL_OK);
    // This link and the next both lead from a node of R to one of S. Here both ends belong to x,
    // and the answer is MODEL_ROLE rather than MODEL_INVALID, so the test for the same variable
    // decides before the test for the same set.
    EXPECT_EQ(node_link(builder::node(s, x, "x1"), n(x, "x2")), MODEL_ROLE);
    EXPECT_EQ(node_link(builder::node(s, x, "x1"), n(y, "y1")), MODEL_INVALID);  // across sets
    EXPECT_EQ(node_link(builder::node(s, x, "x1"), builder::node(s, z, "z1")), MODEL_OK);
    EXPECT_EQ(check_model(project), "");
}

// A link is refused with MODEL_ROLE when its source can already be reached from its target,
// directly or through other operators.
TEST_F(RuleSetTest, LinkRefusesCycles) {
    FuzzyOp* a = builder::op(r, OP_AND);
    FuzzyOp* b = builder::op(r, OP_OR);
    FuzzyOp* c = builder::op(r, OP_SUM);
    ASSERT_EQ(node_link(b, a), MODEL_OK);
    EXPECT_EQ(node_link(a, b), MODEL_ROLE);  // A -> B -> A
    ASSERT_EQ(node_link(c, b), MODEL_OK);
    EXPECT_EQ(node_link(a, c), MODEL_ROLE);  // A -> B -> C -> A
    // A refused link must leave nothing behind, not even one half of the edge.
    EXPECT_TRUE(objlist_is_empty(a->inputs));
    EXPECT_EQ(node_link(c, a), MODEL_OK);  // a second path is no cycle
    EXPECT_EQ(check_model(project), "");
}

// Position orders by the last argument of op_at first and by the one before it on ties. Adding (5,
// 90), (50, 10) and (1, 10) in turn gives low; then high, low; then left, high, low. Each
// insertion has to find its place, since none of the sources arrives in final order.
TEST_F(RuleSetTest, LinkKeepsOperatorListsSortedByPosition) {
    FuzzyOp* op = builder::op_at(r, OP_AND, 0, 0);
    FuzzyOp* low = builder::op_at(r, OP_OR, 5, 90);
    FuzzyOp* high = builder::op_at(r, OP_OR, 50, 10);
    FuzzyOp* left = builder::op_at(r, OP_OR, 1, 10);
    for (FuzzyOp* s : {low, high, left}) {
        ASSERT_EQ(node_link(op, s), MODEL_OK);
        EXPECT_TRUE(sorted_by_position(op->inputs));
    }
    EXPECT_EQ(objlist_first(op->inputs), left);
    EXPECT_EQ(objlist_last(op->inputs), low);
}

// An AND that feeds an output attribute is a whole rule, and a rule that loses a condition is
// deleted rather than widened: with x1 gone it does not live on as "if y1 then z1".
TEST_F(RuleSetTest, RemovingAnInputOfAnAttributeRuleDeletesTheRule) {
    FuzzyOp* op = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {n(z, "z1")});
    Member* x1 = member_find(x, "x1");
    ASSERT_EQ(member_remove(x1), MODEL_OK);
    // member_remove detaches the member but leaves the record to the caller. x1 was looked up
    // beforehand because x no longer lists it now.
    member_free(x1);
    EXPECT_FALSE(alive(op));
    // The deleted rule must disappear from the nodes on both sides of it and from the sources of
    // z1.
    EXPECT_TRUE(objlist_is_empty(n(y, "y1")->outputs));
    EXPECT_TRUE(objlist_is_empty(n(z, "z1")->inputs));
    EXPECT_TRUE(objlist_is_empty(member_find(z, "z1")->sources));
}

// A damaged file may give one attribute a second node in a rule set (here
// an output attribute read as a condition): removing the attribute leaves
// no node behind that points at it.
TEST_F(RuleSetTest, RemovingAnAttributeTakesEveryNodeOfIt) {
    Member* z1 = member_find(z, "z1");
    FuzzyOp* extra = node_create(r, NODE_ATTRIBUTE);
    extra->member = z1;
    extra->role = ROLE_INPUT;
    ASSERT_TRUE(objlist_append(r->nodes, extra));
    FuzzyOp* op = rule(OP_AND, {n(x, "x1")}, {n(z, "z2")});
    ASSERT_TRUE(objlist_append(op->inputs, extra));
    ASSERT_TRUE(objlist_append(extra->outputs, op));
    ASSERT_EQ(member_remove(z1), MODEL_OK);
    member_free(z1);
    for (const FuzzyOp* e : objlist_items<FuzzyOp>(r->nodes)) {
        EXPECT_NE(e->member, z1);
    }
    // The rule read only attributes: it went with its input.
    EXPECT_FALSE(alive(op));
    EXPECT_TRUE(objlist_is_empty(n(x, "x1")->outputs));
}

// The AND reaches z1 through a weighting, not directly, and still counts as a rule. Losing x1
// therefore takes both operators, although y1 is still there.
TEST_F(RuleSetTest, RemovingAnInputOfAWeightedRuleDeletesTheWeightingToo) {
    FuzzyOp* op = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {});
    FuzzyOp* weight = rule(OP_WEIGHT, {op}, {n(z, "z1")});
    ASSERT_EQ(disconnect(x, r), MODEL_OK);
    EXPECT_FALSE(alive(op));
    EXPECT_FALSE(alive(weight));
    EXPECT_TRUE(objlist_is_empty(member_find(z, "z1")->sources));
}

// Here the AND feeds an OR, so it is a sub-expression and not a rule of its own. It loses x1 and
// stays.
TEST_F(RuleSetTest, RemovingAnInputOfANestedRuleKeepsItsOperators) {
    FuzzyOp* op_and = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {});
    FuzzyOp* op_or = rule(OP_OR, {op_and, n(w, "w1")}, {n(z, "z1")});
    Member* x1 = member_find(x, "x1");
    ASSERT_EQ(member_remove(x1), MODEL_OK);
    member_free(x1);
    ASSERT_TRUE(alive(op_and));
    ASSERT_TRUE(alive(op_or));
    EXPECT_EQ(objlist_count(op_and->inputs), 1);
    EXPECT_EQ(objlist_first(op_and->inputs), n(y, "y1"));
    // Still op_and and w1. An AND left with one input is not folded into the OR.
    EXPECT_EQ(objlist_count(op_or->inputs), 2);
}

// A sub-expression is told apart from a rule through the weightings behind
// it, and one that loses its last input goes (an AND of nothing is full
// scale and would make the OR fire).
TEST_F(RuleSetTest, RemovingAnInputOfASubExpression) {
    // This AND has x1 as its one input, so it is empty once x is gone.
    FuzzyOp* lone = rule(OP_AND, {n(x, "x1")}, {});
    FuzzyOp* or1 = rule(OP_OR, {lone, n(w, "w1")}, {n(z, "z1")});
    FuzzyOp* pair = rule(OP_AND, {n(x, "x2"), n(y, "y2")}, {});
    // The weighting stands between pair and or2. The search for what pair feeds must go on behind
    // it to find the OR, or pair would be taken for a rule and deleted.
    FuzzyOp* weight = rule(OP_WEIGHT, {pair}, {});
    FuzzyOp* or2 = rule(OP_OR, {weight, n(y, "y1")}, {n(z, "z2")});
    // Takes away x1, x2 and x3 in one call, so both networks are affected together.
    ASSERT_EQ(disconnect(x, r), MODEL_OK);

    EXPECT_FALSE(alive(lone));
    ASSERT_TRUE(alive(or1));
    // The OR drops from two inputs to one when lone goes and lives on with w1.
    EXPECT_EQ(objlist_count(or1->inputs), 1);
    EXPECT_EQ(objlist_first(or1->inputs), n(w, "w1"));

    ASSERT_TRUE(alive(pair));
    ASSERT_TRUE(alive(weight));
    ASSERT_TRUE(alive(or2));
    EXPECT_EQ(objlist_count(pair->inputs), 1);
    EXPECT_EQ(objlist_first(pair->inputs), n(y, "y2"));
    EXPECT_EQ(objlist_first(weight->inputs), pair);
    // Still weight and y1: the loss of x2 ends at pair and does not travel up the chain.
    EXPECT_EQ(objlist_count(or2->inputs), 2);
    EXPECT_EQ(check_model(project), "");
}

// One AND concludes both z1 and u1. It stays as long as one of its outputs does and goes with the
// last.
TEST_F(RuleSetTest, DisconnectingOneOutputKeepsASharedOperator) {
    FuzzyOp* op = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {n(z, "z1"), n(u, "u1")});
    ASSERT_EQ(disconnect(z, r), MODEL_OK);
    ASSERT_TRUE(alive(op));
    EXPECT_EQ(objlist_count(op->outputs), 1);
    EXPECT_EQ(objlist_first(op->outputs), n(u, "u1"));
    EXPECT_TRUE(objlist_is_empty(member_find(z, "z1")->sources));
    EXPECT_TRUE(objlist_is_empty(z->output_of));
    // Disconnecting the last output takes the rule back to its inputs.
    ASSERT_EQ(disconnect(u, r), MODEL_OK);
    EXPECT_FALSE(alive(op));
    EXPECT_TRUE(objlist_is_empty(n(x, "x1")->outputs));
}

// Deletion runs backwards from z1. The OR has no other output and goes, then inner, which fed
// nothing but the OR. The operator named shared also concludes u1, so it stays and merely loses
// its edge to the OR, going from two outputs to one.
TEST_F(RuleSetTest, RemovingAnOutputDeletesTheChainBehindIt) {
    FuzzyOp* inner = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {});
    FuzzyOp* shared = rule(OP_AND, {n(x, "x2"), n(y, "y2")}, {n(u, "u1")});
    FuzzyOp* outer = rule(OP_OR, {inner, shared}, {n(z, "z1")});
    Member* z1 = member_find(z, "z1");
    ASSERT_EQ(member_remove(z1), MODEL_OK);
    member_free(z1);
    EXPECT_FALSE(alive(outer));
    EXPECT_FALSE(alive(inner));
    ASSERT_TRUE(alive(shared));  // still feeds u1
    EXPECT_EQ(objlist_count(shared->outputs), 1);
}

// node_delete answers 1 when the operator was removed and 0 when it refused, as for an attribute
// node or an operator of another set. A refusal leaves the node in place, so op can still be
// deleted through R afterwards.
TEST_F(RuleSetTest, DeletingOperatorsAndRuleSets) {
    FuzzyOp* op = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {n(z, "z1")});
    EXPECT_TRUE(node_is_connected(r, op));
    EXPECT_TRUE(ruleset_has_rules(r));
    EXPECT_EQ(node_delete(r, n(x, "x1")), 0);  // attribute nodes stay
    RuleSet* other = builder::rule_set(project, "S");
    EXPECT_EQ(node_delete(other, op), 0);  // not its node
    EXPECT_EQ(node_isolate(other, op), 0);
    EXPECT_EQ(node_delete(r, op), 1);
    EXPECT_FALSE(alive(op));
    EXPECT_TRUE(objlist_is_empty(member_find(z, "z1")->sources));
    EXPECT_FALSE(ruleset_has_rules(r));

    // Gives R a rule again, so that deleting the set has edges and member sources to clean up.
    rule(OP_OR, {n(x, "x1")}, {n(z, "z2")});
    // From here on n(), rule() and alive() must not be called, since they work through r.
    EXPECT_EQ(ruleset_delete(project, r), MODEL_OK);
    EXPECT_EQ(ruleset_delete(project, r), MODEL_INVALID);  // no longer in the project
    EXPECT_TRUE(objlist_is_empty(x->input_of));
    EXPECT_TRUE(objlist_is_empty(member_find(z, "z2")->sources));
    EXPECT_EQ(variable_delete(project, z), MODEL_OK);
    EXPECT_EQ(variable_delete(nullptr, x), MODEL_INVALID);
}

// z is an output of R and an input of S, so deleting it has to clean up in both roles.
TEST_F(RuleSetTest, DeletingAVariableDisconnectsItEverywhere) {
    rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {n(z, "z1")});
    rule(OP_AND, {n(x, "x2"), n(w, "w1")}, {n(z, "z2")});
    RuleSet* s = builder::rule_set(project, "S");
    ASSERT_EQ(connect_input(z, s), MODEL_OK);
    ASSERT_EQ(connect_output(s, u), MODEL_OK);
    ASSERT_EQ(node_link(builder::node(s, u, "u1"), builder::node(s, z, "z1")), MODEL_OK);
    EXPECT_TRUE(variable_is_connected(z));
    ASSERT_EQ(variable_delete(project, z), MODEL_OK);
    // Of z and u, u remains.
    EXPECT_EQ(objlist_count(r->outputs), 1);
    // Both rules concluded a member of z, so none is left.
    EXPECT_FALSE(ruleset_has_rules(r));
    // Its one source was z1, linked directly inside S.
    EXPECT_TRUE(objlist_is_empty(member_find(u, "u1")->sources));
    EXPECT_TRUE(objlist_is_empty(s->inputs));
}

// x is read by R and written by S, so the new member needs a node in each, with the role that x
// has there.
TEST_F(RuleSetTest, MemberInsertGivesNodesInEveryConnectedRuleSet) {
    RuleSet* s = builder::rule_set(project, "S");
    ASSERT_EQ(connect_output(s, x), MODEL_OK);
    Member* x4 = member_create(256);
    // Named before the insertion, because member_insert compares the name with those already in
    // the variable.
    text_set(x4->name, "x4", kNameChars);
    ASSERT_EQ(member_insert(x, x4), MODEL_OK);
    ASSERT_NE(ruleset_member_node(r, x4), nullptr);
    EXPECT_EQ(ruleset_member_node(r, x4)->role, ROLE_INPUT);
    ASSERT_NE(ruleset_member_node(s, x4), nullptr);
    EXPECT_EQ(ruleset_member_node(s, x4)->role, ROLE_OUTPUT);
    EXPECT_EQ(member_attach_nodes(x, x4), MODEL_OK);  // no second node
    EXPECT_EQ(check_model(project), "");
}

// Connected means having an edge. Being an input or output of R is not enough: x is attached since
// SetUp, yet the first checks are false until x1 feeds an operator.
TEST_F(RuleSetTest, ConnectionTests) {
    EXPECT_FALSE(variable_is_connected(x));
    EXPECT_FALSE(variable_connected_in(x, r));
    // A null variable counts as connected, and so does a member without a variable at the end of
    // the test.
    EXPECT_TRUE(variable_connected_in(nullptr, r));
    // The operator has no output yet. One edge is enough for x1 and x, while its sibling x2 stays
    // unconnected.
    FuzzyOp* op = rule(OP_AND, {n(x, "x1")}, {});
    EXPECT_TRUE(member_is_connected(member_find(x, "x1")));
    EXPECT_FALSE(member_is_connected(member_find(x, "x2")));
    EXPECT_TRUE(variable_connected_in(x, r));
    EXPECT_FALSE(variable_connected_in(z, r));
    node_link(n(z, "z1"), op);
    EXPECT_TRUE(member_is_connected(member_find(z, "z1")));
    EXPECT_TRUE(variable_connected_in(z, r));
    EXPECT_TRUE(node_is_connected(r, n(z, "z1")));
    Member loose{};
    EXPECT_TRUE(member_is_connected(&loose));  // no variable
}

// AND(x1, AND(y1, w1)) becomes AND(x1, y1, w1): the inner operator hands its inputs to the outer
// one of the same type and is deleted. The OR without edges goes as well.
TEST_F(RuleSetTest, SimplifyFlattensNestedOperators) {
    FuzzyOp* inner = rule(OP_AND, {n(y, "y1"), n(w, "w1")}, {});
    FuzzyOp* outer = rule(OP_AND, {n(x, "x1"), inner}, {n(z, "z1")});
    FuzzyOp* dangling = builder::op(r, OP_OR);
    ASSERT_EQ(ruleset_simplify(r), 1);
    EXPECT_FALSE(alive(inner));
    EXPECT_FALSE(alive(dangling));
    ASSERT_TRUE(alive(outer));
    ObjList* expected = objlist_create();
    objlist_append(expected, n(x, "x1"));
    objlist_append(expected, n(y, "y1"));
    objlist_append(expected, n(w, "w1"));
    EXPECT_TRUE(objlist_same(outer->inputs, expected));
    // The same inputs find the rule again.
    EXPECT_EQ(ruleset_find_rule(expected, n(z, "z1")), outer);
    // The rule is found, but no weighting stands between it and z1.
    EXPECT_EQ(ruleset_find_rule_weighting(expected, n(z, "z1")), nullptr);
    // Frees the list alone; the nodes in it still belong to R.
    objlist_destroy(expected);
}

// The rule runs from the AND through the weighting to z1. One search returns the AND, the other
// the weighting. The inputs are given with y1 first although the rule was built with x1 first,
// since their order must not matter.
TEST_F(RuleSetTest, FindRuleLooksThroughWeighting) {
    FuzzyOp* op = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {});
    FuzzyOp* weight = rule(OP_WEIGHT, {op}, {n(z, "z1")});
    ObjList* inputs = objlist_create();
    objlist_append(inputs, n(y, "y1"));
    objlist_append(inputs, n(x, "x1"));
    EXPECT_EQ(ruleset_find_rule(inputs, n(z, "z1")), op);
    EXPECT_EQ(ruleset_find_rule_weighting(inputs, n(z, "z1")), weight);
    EXPECT_EQ(ruleset_find_rule(inputs, n(z, "z2")), nullptr);
    objlist_remove(inputs, n(y, "y1"));
    // x1 alone is part of the rule's inputs. A match needs the complete set.
    EXPECT_EQ(ruleset_find_rule(inputs, n(z, "z1")), nullptr);
    objlist_destroy(inputs);
}

TEST_F(RuleSetTest, CanShowAsMatrixOrTable) {
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 1);
    FuzzyOp* op = rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {n(z, "z1")});
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 1);
    EXPECT_EQ(ruleset_can_show(r, EDIT_TABLE), 1);
    // x twice is still a matrix (one variable may occur twice), not a table.
    node_link(op, n(x, "x2"));
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 1);
    EXPECT_EQ(ruleset_can_show(r, EDIT_TABLE), 0);
    // Each refusal says why.
    auto why = [this](std::int16_t mode) {
        const char* refusal = ruleset_show_refusal(r, mode);
        return std::string(refusal ? refusal : "");
    };
    EXPECT_EQ(why(EDIT_TABLE), "Eine Regel nennt eine Variable mehrmals");
    EXPECT_EQ(why(EDIT_MATRIX), "");
    node_link(op, n(y, "y2"));  // two variables twice
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 0);
    EXPECT_EQ(why(EDIT_MATRIX), "Eine Regel nennt eine Variable zu oft für Zeilen und Spalten");
    node_unlink(op, n(y, "y2"));
    node_unlink(op, n(x, "x2"));
    node_link(n(u, "u1"), op);  // two outputs: a table, no matrix
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 0);
    EXPECT_EQ(ruleset_can_show(r, EDIT_TABLE), 1);
    EXPECT_EQ(why(EDIT_MATRIX), "Eine Regel hat mehr als eine Folgerung");
    EXPECT_EQ(why(EDIT_TABLE), "");
    rule(OP_OR, {op}, {});  // an operator among the inputs
    EXPECT_EQ(ruleset_can_show(r, EDIT_TABLE), 0);
    EXPECT_EQ(why(EDIT_TABLE), "Eine Regel hat verschachtelte Operatoren");
    EXPECT_EQ(why(EDIT_TEXT), "");
    EXPECT_EQ(ruleset_can_show(r, EDIT_NETWORK), 1);
    EXPECT_EQ(ruleset_can_show(r, EDIT_TEXT), 1);
    EXPECT_EQ(ruleset_can_show(r, 9), 0);
    r->edit_mode = 0;
    ruleset_fix_edit_mode(r);
    EXPECT_EQ(r->edit_mode, EDIT_NETWORK);
}

TEST_F(RuleSetTest, DirectLinksAreNoRules) {
    ASSERT_EQ(node_link(n(z, "z1"), n(x, "x1")), MODEL_OK);
    ASSERT_EQ(node_link(n(u, "u1"), n(y, "y1")), MODEL_OK);
    EXPECT_FALSE(ruleset_has_rules(r));
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 0);
    EXPECT_EQ(ruleset_can_show(r, EDIT_TABLE), 0);
    EXPECT_STREQ(ruleset_show_refusal(r, EDIT_MATRIX), "Eine Regel hat nur eine Bedingung");
    EXPECT_EQ(ruleset_clear_network(r), MODEL_OK);
    EXPECT_TRUE(objlist_is_empty(member_find(z, "z1")->sources));
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 1);
}

TEST_F(RuleSetTest, ClearNetworkKeepsOnlyAttributeNodes) {
    rule(OP_AND, {n(x, "x1"), n(y, "y1")}, {n(z, "z1")});
    rule(OP_OR, {n(x, "x2")}, {n(u, "u1")});
    ASSERT_EQ(ruleset_clear_network(r), MODEL_OK);
    // One node for each member of x, y, w, z and u, nine in all. The two operators are gone.
    EXPECT_EQ(objlist_count(r->nodes), 3 + 2 + 1 + 2 + 1);
    for (const FuzzyOp* node : objlist_items<FuzzyOp>(r->nodes)) {
        EXPECT_EQ(node->kind, NODE_ATTRIBUTE);
        EXPECT_TRUE(objlist_is_empty(node->inputs) && objlist_is_empty(node->outputs));
    }
}

// Handle 9 is given to no object, so searching for it must find nothing.
TEST_F(RuleSetTest, LookupsByHandle) {
    x->net_symbol = fake_window(3);
    r->net_symbol = fake_window(4);
    FuzzyOp* op = builder::op(r, OP_AND);
    op->window = fake_window(5);
    EXPECT_EQ(variable_by_symbol(project->variables, fake_window(3)), x);
    EXPECT_EQ(variable_by_symbol(project->variables, fake_window(9)), nullptr);
    EXPECT_EQ(ruleset_by_symbol(project->rule_sets, fake_window(4)), r);
    EXPECT_EQ(node_by_window(r->nodes, fake_window(5)), op);
    EXPECT_EQ(node_by_window(nullptr, fake_window(5)), nullptr);
}

TEST_F(RuleSetTest, ForeignAndNullArgumentsChangeNothing) {
    FuzzyOp* op = rule(OP_AND, {n(x, "x1")}, {n(z, "z1")});
    // Created without a project, so the test frees it at the end.
    Variable* loose = builder::variable(nullptr, "loose", {"l1"});
    Member* l1 = member_find(loose, "l1");
    Member orphan{};
    EXPECT_EQ(disconnect(loose, r), MODEL_NOT_CONNECTED);
    EXPECT_EQ(disconnect(nullptr, r), MODEL_INVALID);
    EXPECT_EQ(member_remove(nullptr), MODEL_INVALID);
    EXPECT_EQ(member_remove(&orphan), MODEL_INVALID);
    EXPECT_EQ(variable_delete(project, loose), MODEL_INVALID);  // not in the project
    EXPECT_EQ(node_delete(nullptr, op), 0);
    EXPECT_EQ(node_isolate(r, nullptr), 0);
    EXPECT_EQ(ruleset_clear_network(nullptr), MODEL_INVALID);
    EXPECT_EQ(ruleset_simplify(nullptr), 0);
    EXPECT_EQ(ruleset_can_show(nullptr, EDIT_NETWORK), 0);
    EXPECT_EQ(ruleset_find_rule(op->inputs, nullptr), nullptr);
    EXPECT_EQ(node_create(r, 5), nullptr);
    EXPECT_EQ(node_create(nullptr, NODE_OPERATOR), nullptr);
    // A member of another variable claiming to be x's.
    l1->variable = x;
    // l1 points to x, but x does not list it. The back pointer alone must not be believed, or a
    // member could be removed from a variable that does not hold it.
    EXPECT_EQ(member_remove(l1), MODEL_INVALID);
    EXPECT_EQ(member_attach_nodes(x, l1), MODEL_INVALID);
    // Restored before the model is checked and loose is freed.
    l1->variable = loose;
    EXPECT_EQ(check_model(project), "");
    EXPECT_TRUE(alive(op));
    variable_free(loose);
}

}  // namespace
