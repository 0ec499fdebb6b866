// Seeded random sequences of model operations; after every step the model
// must be consistent, and after the teardown nothing may be left.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model_fixture.h"

namespace {

// Drives one project with a generator seeded per sequence, so that the seed and step in a failure
// message are enough to repeat the run. It borrows the project and never frees it. Each step
// reports in words, and the test searches those words for signs of trouble.
class Sequence {
  public:
    int links_made = 0;

    Sequence(Project* project, unsigned seed) : p_(project), rng_(seed) {}

    // Starts with three variables and two rule sets, all unconnected; connections and operators
    // come only from the steps.
    void populate() {
        for (int i = 0; i < 3; ++i) {
            new_variable();
        }
        for (int i = 0; i < 2; ++i) {
            builder::rule_set(p_, next_name("R").c_str());
        }
    }

    // One random operation; returns what it did, for the failure message.
    std::string step() {
        // Neither is null here, because the cases that delete a variable or a rule set put a new
        // one in its place at once.
        Variable* v = pick<Variable>(p_->variables);
        RuleSet* r = pick<RuleSet>(p_->rule_sets);
        // The cases are weighted by how many labels they have. Seven of 24 go straight to link(),
        // and cases 13 and 14 mostly fall back to it, so about 35 percent of the steps try an
        // edge. Value 23 reaches the default.
        switch (below(24)) {
            case 0:
            case 1:
            case 2:
                return expect_in("connect_input", connect_input(v, r), {0, 2, 5});
            case 3:
            case 4:
                return expect_in("connect_output", connect_output(r, v), {0, 2, 5});
            case 5:
                return expect_in("disconnect", disconnect(v, r), {0, 3});
            case 6:
            case 7:
                // Positions come from a grid of 5 by 5, so operators often share a cell and the
                // sorted lists must cope with ties.
                builder::op_at(r, static_cast<std::int16_t>(below(kOpTypeCount)),
                               static_cast<std::int16_t>(below(5)),
                               static_cast<std::int16_t>(below(5)));
                return "operator";
            case 16:
            case 17:
            case 18:
            case 19:
            case 20:
            case 21:
            case 22:
                return link(r);
            case 8: {
                // Both picks may be null in a rule set without nodes, or be the same node;
                // node_unlink has to answer such pairs with a status as well.
                FuzzyOp* t = pick<FuzzyOp>(r->nodes);
                FuzzyOp* s = pick<FuzzyOp>(r->nodes);
                return expect_in("node_unlink", node_unlink(t, s), {0, 3, 6, 7});
            }
            case 9: {
                FuzzyOp* n = pick<FuzzyOp>(r->nodes);
                // Only operators can be deleted this way; an attribute node, or null, must be
                // refused with 0.
                const std::int16_t expected = n && n->kind == NODE_OPERATOR ? 1 : 0;
                if (node_delete(r, n) != expected) {
                    return "node_delete answered wrongly";
                }
                return "node_delete";
            }
            case 10:
                return expect_in("node_isolate", node_isolate(r, pick<FuzzyOp>(r->nodes)), {0, 1});
            case 11: {
                Member* m = member_create(v->resolution);
                text_set(m->name, next_name("m").c_str(), kNameChars);
                // A peak strictly inside the grid (a grid of 2 points has none).
                if (v->resolution >= 3 && below(2)) {
                    // The peak lies between 1 and resolution - 2: for a grid of 3 points below(1)
                    // gives 0 and the peak is at 1. A grid of 2 would call below(0), which has no
                    // valid range.
                    builder::set_points(m, {{0, 0},
                                            {1 + static_cast<int>(below(v->resolution - 2u)), 255},
                                            {v->resolution - 1, 0}});
                }
                return expect_in("member_insert", member_insert(v, m), {0});
            }
            case 12: {
                Member* m = pick<Member>(v->members);
                if (!m) {
                    return "no member";
                }
                const std::string result = expect_in("member_remove", member_remove(m), {0});
                // After its removal the member belongs to the caller again and would leak without
                // this.
                member_free(m);
                return result;
            }
            case 13:
                // Deleting throws away grown rules, so it is kept rare: one step in 96, a bit less
                // than once in 80 steps.
                if (below(4) != 0) {
                    return link(r);
                }
                if (below(3) == 0) {
                    variable_delete(p_, v);
                    new_variable();
                    return "variable_delete";
                }
                ruleset_delete(p_, r);
                builder::rule_set(p_, next_name("R").c_str());
                return "ruleset_delete";
            case 14:
                if (below(3) != 0) {
                    return link(r);
                }
                if (below(2)) {
                    return expect_in("ruleset_simplify", ruleset_simplify(r), {1});
                }
                return expect_in("ruleset_clear_network", ruleset_clear_network(r), {0});
            case 15: {
                // Gives 2 to 401 points, passed as text like the other fields. Resolution changes
                // also reach members that rules already use.
                const std::string res = std::to_string(2 + below(400));
                const std::int16_t code = variable_edit_apply(
                    p_->variables, v, {v->name, v->unit, "0", "100", res.c_str()});
                return expect_in("resolution " + res, code, {0, kErrRescale});
            }
            default:
                return expect_in("connect_output", connect_output(r, v), {0, 2, 5});
        }
    }

  private:
    std::string link(RuleSet* r) {
        // Mostly edges the roles allow, so that rules grow; now and then any
        // pair, or a source from another rule set, which must be refused (7, or
        // 6 when the roles already forbid the edge).
        const bool any = below(5) == 0;
        FuzzyOp* t = pick_role(r, any ? 0 : ROLE_OPERATOR, any ? 0 : ROLE_OUTPUT);
        // The draw may return R itself, which is why the check below compares `from` with `r`.
        RuleSet* from = below(8) == 0 ? pick<RuleSet>(p_->rule_sets) : r;
        FuzzyOp* s = pick_role(from, any ? 0 : ROLE_INPUT, any ? 0 : ROLE_OPERATOR);
        const std::int16_t code = node_link(t, s);
        links_made += code == MODEL_OK ? 1 : 0;
        // Only tested when both ends exist, because a null end is refused for other reasons.
        if (from != r && t && s && code != MODEL_INVALID && code != MODEL_ROLE) {
            return "foreign link accepted";
        }
        // Operator targets only: a successful link must leave the inputs and outputs of both ends
        // in order of position.
        if (code == MODEL_OK && t->kind == NODE_OPERATOR &&
            !(sorted_by_position(t->inputs) && sorted_by_position(t->outputs) &&
              sorted_by_position(s->inputs) && sorted_by_position(s->outputs))) {
            return "lists not sorted after a link";
        }
        return expect_in("node_link", code, {0, 1, 2, 6, 7});
    }

    // A node of R with one of two roles (0 and 0: any node).
    FuzzyOp* pick_role(RuleSet* r, std::int16_t a, std::int16_t b) {
        // Collects the fitting nodes first so that each is equally likely. With none the result is
        // null, and node_link has to refuse it.
        std::vector<FuzzyOp*> fit;
        for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if ((a == 0 && b == 0) || n->role == a || n->role == b) {
                fit.push_back(n);
            }
        }
        return fit.empty() ? nullptr : fit[below(static_cast<unsigned>(fit.size()))];
    }

    void new_variable() {
        std::vector<std::string> names;
        const int count = 1 + static_cast<int>(below(3));
        for (int i = 0; i < count; ++i) {
            names.push_back(next_name("a"));
        }
        // The pointers are taken only after `names` is complete, since a growing vector moves its
        // strings and would leave earlier pointers dangling.
        std::vector<const char*> members;
        for (const std::string& n : names) {
            members.push_back(n.c_str());
        }
        builder::variable(p_, next_name("V").c_str(), members,
                          static_cast<std::uint16_t>(32 + below(300)));
    }

    // The text " gave " marks a failure for the test's search, so it must not appear in the names
    // of operations.
    static std::string expect_in(const std::string& what, std::int16_t code,
                                 std::initializer_list<int> allowed) {
        for (int a : allowed) {
            if (code == a) {
                return what;
            }
        }
        return what + " gave unexpected status " + std::to_string(code);
    }

    // Draws from 0 to n - 1. n must not be 0, since n - 1 would wrap around to the largest
    // unsigned value.
    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

    template <typename T>
    T* pick(const ObjList* list) {
        const int count = objlist_count(list);
        if (count == 0) {
            return nullptr;
        }
        unsigned k = below(static_cast<unsigned>(count));
        for (T* e : objlist_items<T>(list)) {
            // Counts down to the drawn place: with k = 2 it passes two elements and returns the
            // third.
            if (k-- == 0) {
                return e;
            }
        }
        return nullptr;
    }

    // One counter serves all prefixes, so no name comes twice within a sequence, even after
    // deletions.
    std::string next_name(const char* prefix) { return prefix + std::to_string(++serial_); }

    Project* p_;
    std::mt19937 rng_;
    int serial_ = 0;
};

TEST(ModelRandom, SequencesKeepTheModelConsistent) {
    RecordingPlatform platform;
    const std::int32_t blocks_before = mem_stats().used_blocks;
    Project* project = project_create();
    ASSERT_NE(project, nullptr);
    int links = 0;
    // 300 sequences of 80 steps reuse one project record, filled by project_new and emptied by
    // KillProject each time.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        ASSERT_EQ(project_new(project, "", "", ""), 1);
        Sequence sequence(project, seed);
        sequence.populate();
        for (int i = 0; i < 80; ++i) {
            const std::string what = sequence.step();
            const std::string problem = check_model(project);
            // The searched words are the failure texts of step() and link(); a new failure text
            // needs one of them or its own search here, or it would pass unnoticed.
            ASSERT_TRUE(problem.empty() && what.find(" gave ") == std::string::npos &&
                        what.find("wrong") == std::string::npos &&
                        what.find("not sorted") == std::string::npos &&
                        what.find("accepted") == std::string::npos)
                << "seed " << seed << " step " << i << ": " << what << ": " << problem;
        }
        links += sequence.links_made;
        ASSERT_EQ(KillProject(project), 1);
    }
    // The sequences must have built rules for the cascade to work on.
    EXPECT_GT(links, 2000);
    project_free(project);
    EXPECT_EQ(mem_stats().used_blocks, blocks_before);
    EXPECT_TRUE(mem_clean());
    // A message box would mean that some routine reported an error that the status codes did not
    // show.
    EXPECT_TRUE(platform.boxes.empty());
}

}  // namespace
