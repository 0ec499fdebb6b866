/*
 * Walks the whole model without changing it and returns the first broken rule as text. Variables
 * are checked first, with their members, points, sources and links, then rule sets with their
 * nodes. Each edge is tested from both of its ends, and the search for cycles comes last because
 * it relies on mirrored edges. The fixture takes its block and break counts before it creates the
 * project, and after each test it checks the model, frees it and compares the counts.
 */
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Compares addresses, not contents. A count rather than a plain search lets the callers tell a
// duplicate entry (2) from a correct single one (1).
int occurrences(const ObjList* list, const void* element) {
    int n = 0;
    for (const void* e : objlist_items<const void>(list)) {
        n += e == element ? 1 : 0;
    }
    return n;
}

bool contains(const ObjList* list, const void* element) {
    return occurrences(list, element) > 0;
}

// True when some node can never be reached with all its inputs done. For A → B → A both nodes
// start with indegree 1, none is ready, and 0 of 2 get done. A rule set without nodes has no
// cycle, as 0 equals 0.
bool has_cycle(const RuleSet* r) {
    // Kahn's algorithm over the nodes of R.
    std::vector<const FuzzyOp*> nodes;
    // Parallel to `nodes`: the same index means the same node.
    std::vector<int> indegree;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        nodes.push_back(n);
        indegree.push_back(objlist_count(n->inputs));
    }
    std::vector<const FuzzyOp*> ready;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (indegree[i] == 0) {
            ready.push_back(nodes[i]);
        }
    }
    std::size_t done = 0;
    while (!ready.empty()) {
        const FuzzyOp* n = ready.back();
        ready.pop_back();
        ++done;
        for (const FuzzyOp* t : objlist_items<FuzzyOp>(n->outputs)) {
            auto it = std::find(nodes.begin(), nodes.end(), t);
            // The test against end() must come first, since the decrement uses the found position
            // as an index. A node becomes ready once, when its last open input is done.
            if (it != nodes.end() && --indegree[it - nodes.begin()] == 0) {
                ready.push_back(t);
            }
        }
    }
    return done != nodes.size();
}

std::string check_variable(const Project* p, const Variable* v) {
    const std::string at = std::string("variable ") + v->name + ": ";
    for (const Member* m : objlist_items<Member>(v->members)) {
        if (m->variable != v) {
            return at + "member without back pointer";
        }
        if (occurrences(v->members, m) != 1) {
            return at + "member twice";
        }
        // Starts below the grid so that a first point at x = 0 passes. After the loop it holds the
        // x of the last point.
        int previous = -1;
        for (const MBPoint* pt : objlist_items<MBPoint>(m->points)) {
            if (pt->x <= previous) {
                return at + "points not increasing";
            }
            previous = pt->x;
        }
        const auto* first = static_cast<const MBPoint*>(objlist_first(m->points));
        // With a resolution of 256 the points must begin at 0 and end at 255. The null test guards
        // the read of first->x.
        if (!first || first->x != 0 || previous != v->resolution - 1) {
            return at + "points do not span the grid";
        }
        for (const FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
            // The rule set is looked up in the project before its node list is read, so a pointer
            // to a deleted rule set is reported and not followed.
            if (!contains(p->rule_sets, s->rule_set) || !contains(s->rule_set->nodes, s)) {
                return at + "stale source";
            }
            // A source is stored in three places that must agree: the member's sources, the inputs
            // of the member's output node in that rule set, and the outputs of the source itself.
            const FuzzyOp* a = ruleset_member_node(s->rule_set, m);
            if (!a || a->role != ROLE_OUTPUT || !contains(a->inputs, s) ||
                !contains(s->outputs, a)) {
                return at + "source without its edge";
            }
        }
    }
    for (const RuleSet* r : objlist_items<RuleSet>(v->input_of)) {
        // Each link must stand exactly once on both sides, and a variable may not be input and
        // output of the same rule set.
        if (!contains(p->rule_sets, r) || occurrences(r->inputs, v) != 1 ||
            occurrences(v->input_of, r) != 1 || contains(r->outputs, v)) {
            return at + "input link not mirrored";
        }
    }
    for (const RuleSet* r : objlist_items<RuleSet>(v->output_of)) {
        if (!contains(p->rule_sets, r) || occurrences(r->outputs, v) != 1 ||
            occurrences(v->output_of, r) != 1 || contains(r->inputs, v)) {
            return at + "output link not mirrored";
        }
    }
    return "";
}

// Gets edges from the input list of one node and from the output list of the other, so an edge
// known to one end only is found from that end.
std::string check_edge(const RuleSet* r, const FuzzyOp* s, const FuzzyOp* t) {
    if (!contains(r->nodes, s) || !contains(r->nodes, t)) {
        return "edge to a node outside the rule set";
    }
    if (occurrences(t->inputs, s) != 1 || occurrences(s->outputs, t) != 1) {
        return "edge not mirrored once";
    }
    // Leaves four kinds of edge: from an input or an operator, to an operator or an output.
    // Nothing may lead into an input or out of an output.
    if ((t->role != ROLE_OPERATOR && t->role != ROLE_OUTPUT) ||
        (s->role != ROLE_INPUT && s->role != ROLE_OPERATOR)) {
        return "edge against the roles";
    }
    if (t->kind == NODE_ATTRIBUTE) {
        if (occurrences(t->member->sources, s) != 1) {
            return "edge into an output without source";
        }
        if (s->kind == NODE_ATTRIBUTE && s->member->variable == t->member->variable) {
            return "attribute concludes its own variable";
        }
    }
    return "";
}

std::string check_ruleset(const Project* p, const RuleSet* r) {
    const std::string at = std::string("rule set ") + r->name + ": ";
    // The first pass takes the inputs, the second the outputs; both obey the same rules with the
    // lists and the expected role exchanged.
    for (int pass = 0; pass < 2; ++pass) {
        const bool inputs = pass == 0;
        for (const Variable* v : objlist_items<Variable>(inputs ? r->inputs : r->outputs)) {
            if (!contains(p->variables, v) || !contains(inputs ? v->input_of : v->output_of, r)) {
                return at + "variable link not mirrored";
            }
            for (const Member* m : objlist_items<Member>(v->members)) {
                // Every member of a connected variable needs exactly one node here, even if no
                // rule uses it.
                int count = 0;
                for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
                    if (n->kind == NODE_ATTRIBUTE && n->member == m) {
                        ++count;
                        if (n->role != (inputs ? ROLE_INPUT : ROLE_OUTPUT)) {
                            return at + "attribute node of the wrong role";
                        }
                    }
                }
                if (count != 1) {
                    return at + "not one node for attribute " + m->name;
                }
            }
        }
    }
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n->rule_set != r || occurrences(r->nodes, n) != 1) {
            return at + "node of another rule set";
        }
        if (n->kind == NODE_ATTRIBUTE) {
            const Variable* v = n->member ? n->member->variable : nullptr;
            const bool input = v && contains(r->inputs, v) && contains(v->members, n->member);
            const bool output = v && contains(r->outputs, v) && contains(v->members, n->member);
            // A role that is neither input nor output gives false and so counts as a violation, as
            // does a node without a member or variable.
            if (!(n->role == ROLE_INPUT ? input : n->role == ROLE_OUTPUT && output)) {
                return at + "attribute node of no connected attribute";
            }
            if (n->role == ROLE_OUTPUT) {
                // A member may be concluded by several rule sets, so only the sources in this one
                // count. With three sources, two of them from here, the node must have two inputs.
                int ours = 0;
                for (const FuzzyOp* s : objlist_items<FuzzyOp>(n->member->sources)) {
                    ours += s->rule_set == r ? 1 : 0;
                }
                if (ours != objlist_count(n->inputs)) {
                    return at + "sources and inputs differ";
                }
            }
        } else if (n->kind == NODE_OPERATOR) {
            if (n->role != ROLE_OPERATOR) {
                return at + "operator without operator role";
            }
            // No input at all is fine, since a new weighting operator starts unconnected.
            if (n->op_type == OP_WEIGHT && objlist_count(n->inputs) > 1) {
                return at + "weighting with two inputs";
            }
        } else {
            return at + "node of unknown kind";
        }
        for (const FuzzyOp* s : objlist_items<FuzzyOp>(n->inputs)) {
            std::string e = check_edge(r, s, n);
            if (!e.empty()) {
                return at + e;
            }
        }
        for (const FuzzyOp* t : objlist_items<FuzzyOp>(n->outputs)) {
            std::string e = check_edge(r, n, t);
            if (!e.empty()) {
                return at + e;
            }
        }
    }
    // Must follow the loop above: has_cycle counts down along outputs what it counted from inputs,
    // and an edge missing on one side would falsify the result.
    if (has_cycle(r)) {
        return at + "cycle";
    }
    return "";
}

}  // namespace

std::string check_model(const Project* project) {
    for (const Variable* v : objlist_items<Variable>(project->variables)) {
        std::string e = check_variable(project, v);
        if (!e.empty()) {
            return e;
        }
    }
    for (const RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
        std::string e = check_ruleset(project, r);
        if (!e.empty()) {
            return e;
        }
    }
    return "";
}

bool sorted_by_position(const ObjList* nodes) {
    const FuzzyOp* prev = nullptr;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(nodes)) {
        // Row decides before column: row 0, col 4 comes before row 1, col 0. Equal positions are
        // accepted in either order, and an empty list is sorted.
        if (prev && (prev->row > n->row || (prev->row == n->row && prev->col > n->col))) {
            return false;
        }
        prev = n;
    }
    return true;
}

void ModelTest::SetUp() {
    blocks_before = mem_stats().used_blocks;
    breaks_before = debug_break_count();
    project = project_create();
    ASSERT_NE(project, nullptr);
}

void ModelTest::TearDown() {
    // The check reads the lists, so it has to run before the project is freed. It also runs on
    // projects whose lists a test has already set to null through KillProject.
    EXPECT_EQ(check_model(project), "");
    project_free(project);
    EXPECT_EQ(mem_stats().used_blocks, blocks_before) << "blocks left allocated";
    // A test that provokes a bad free on purpose raises breaks_before to match.
    EXPECT_EQ(debug_break_count(), breaks_before) << "a bad free";
}
