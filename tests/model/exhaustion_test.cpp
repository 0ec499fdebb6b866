// Running out of memory at every point of an operation: each step of the
// sweep leaves room for a few more bytes. A failing operation must report
// its failure and leave the model as it was, with nothing allocated.

#include <gtest/gtest.h>

#include <functional>

#include "model_fixture.h"

namespace {

class ExhaustionTest : public ModelTest {
  protected:
    // Runs `op` with growing room until it succeeds. On each failure the
    // model must be consistent and no block may have been kept. Returns how
    // many failures were seen before the success.
    int sweep(const std::function<bool()>& op) {
        // The fill is a local, so it ends when sweep returns, and the caller's later checks and
        // frees run without it.
        MemoryFill fill(400);
        for (int failures = 0;; ++failures) {
            // Counted afresh in every round, with the fill already in place, so that blocks the
            // fill holds or gives up in grow() are not mistaken for a leak of `op`.
            const std::int32_t before = mem_stats().used_blocks;
            if (op()) {
                return failures;
            }
            EXPECT_EQ(mem_stats().used_blocks, before) << "step " << failures;
            EXPECT_EQ(check_model(project), "") << "step " << failures;
            // The only way out for an operation that never succeeds; without it the loop would not
            // end.
            if (!fill.grow()) {
                ADD_FAILURE() << "never succeeded";
                return failures;
            }
        }
    }
};

TEST_F(ExhaustionTest, ConstructorsReleaseWhatTheyBuilt) {
    Variable* x = builder::variable(project, "x", {"x1", "x2", "x3"});
    RuleSet* r = builder::rule_set(project, "R");
    Variable* copy = nullptr;
    // The lower bound proves that the sweep struck inside the operation: with too much room at the
    // start it would succeed at once and return 0. Here at least six rounds must fail. The lambda
    // stores the copy of the successful round, which the test then checks and frees.
    EXPECT_GT(sweep([&] { return (copy = variable_copy(x)) != nullptr; }), 5);
    EXPECT_EQ(objlist_count(copy->members), 3);
    variable_free(copy);
    Variable* v = nullptr;
    EXPECT_GT(sweep([&] { return (v = variable_create()) != nullptr; }), 1);
    variable_free(v);
    Member* m = nullptr;
    EXPECT_GT(sweep([&] { return (m = member_create(256)) != nullptr; }), 2);
    member_free(m);
    RuleSet* s = nullptr;
    EXPECT_GT(sweep([&] { return (s = ruleset_create()) != nullptr; }), 1);
    ruleset_free(s);
    FuzzyOp* n = nullptr;
    EXPECT_GT(sweep([&] { return (n = node_create(r, NODE_OPERATOR)) != nullptr; }), 1);
    node_free(n);
}

TEST_F(ExhaustionTest, FailedConnectionsLeaveNoHalfLinks) {
    Variable* x = builder::variable(project, "x", {"x1", "x2", "x3"});
    Variable* z = builder::variable(project, "z", {"z1", "z2"});
    RuleSet* r = builder::rule_set(project, "R");
    EXPECT_GT(sweep([&] {
                  const std::int16_t code = connect_input(x, r);
                  // The same call is repeated after each failure, so a link left behind by an
                  // earlier round could show up as a third status. EXPECT inside the lambda checks
                  // every round, not just the last.
                  EXPECT_TRUE(code == MODEL_OK || code == MODEL_NOMEM) << code;
                  return code == MODEL_OK;
              }),
              3);
    EXPECT_GT(sweep([&] {
                  const std::int16_t code = connect_output(r, z);
                  EXPECT_TRUE(code == MODEL_OK || code == MODEL_NOMEM) << code;
                  return code == MODEL_OK;
              }),
              3);
    FuzzyOp* op = builder::op(r, OP_AND);
    FuzzyOp* x1 = builder::node(r, x, "x1");
    FuzzyOp* z1 = builder::node(r, z, "z1");
    EXPECT_GT(sweep([&] { return node_link(op, x1) == MODEL_OK; }), 0);
    EXPECT_GT(sweep([&] { return node_link(z1, op) == MODEL_OK; }), 0);
    // A link into an output node is also recorded in the sources of its member. Exactly one entry
    // means that no failed round left its own behind.
    EXPECT_EQ(objlist_count(member_find(z, "z1")->sources), 1);
}

TEST_F(ExhaustionTest, FailedMemberInsertIsUndoneEverywhere) {
    Variable* x = builder::variable(project, "x", {"x1"});
    RuleSet* r = builder::rule_set(project, "R");
    RuleSet* s = builder::rule_set(project, "S");
    // x is an input of R and an output of S, so one insert has to make a node in both rule sets,
    // and a failure at the second must also undo the first.
    ASSERT_EQ(connect_input(x, r), MODEL_OK);
    ASSERT_EQ(connect_output(s, x), MODEL_OK);
    // Created once, outside the sweep, and offered again in every round: a failed insert must
    // leave the member whole and in the caller's hands.
    Member* m = member_create(256);
    text_set(m->name, "x2", kNameChars);
    EXPECT_GT(sweep([&] {
                  const std::int16_t code = member_insert(x, m);
                  if (code != MODEL_OK) {
                      EXPECT_EQ(code, MODEL_NOMEM);
                      EXPECT_EQ(objlist_count(x->members), 1);
                      EXPECT_EQ(ruleset_member_node(r, m), nullptr);
                      EXPECT_EQ(ruleset_member_node(s, m), nullptr);
                  }
                  return code == MODEL_OK;
              }),
              2);
    EXPECT_NE(ruleset_member_node(r, m), nullptr);
    EXPECT_NE(ruleset_member_node(s, m), nullptr);
}

TEST_F(ExhaustionTest, NewProjectWithoutMemoryHasNoInfo) {
    ASSERT_EQ(KillProject(project), 1);  // so that the sweep frees nothing old
    EXPECT_GT(sweep([&] {
                  const std::int16_t done = project_new(project, "d", "a", "b");
                  // A failed start must not leave an info block behind, while the final success
                  // must set one, as checked after the sweep.
                  if (!done) {
                      EXPECT_EQ(project->info, nullptr);
                  }
                  return done == 1;
              }),
              1);
    EXPECT_NE(project->info, nullptr);
}

}  // namespace
