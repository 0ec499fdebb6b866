// The link rebuild skips the repetitions that change nothing and sorts once
// at the end; it must give exactly the lists of the plain passes, ties in
// position included, and fail where a pass would.

#include "projectfile/link_rebuild.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/fp_bytes.h"
#include "projectfile/project_file.h"
#include "projectfile/sample_projects.h"
#include "support/memory_fill.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lists = std::vector<std::vector<const void*>>;

std::vector<const void*> elements(const ObjList* list) {
    std::vector<const void*> out;
    for (const void* e : objlist_items<const void>(list)) {
        out.push_back(e);
    }
    return out;
}

bool contains(const ObjList* list, const void* e) {
    for (const void* x : objlist_items<const void>(list)) {
        if (x == e) {
            return true;
        }
    }
    return false;
}

// Every node's inputs and outputs, in project order.
Lists node_lists(const Project* p) {
    Lists lists;
    for (const RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
            lists.push_back(elements(n->inputs));
            lists.push_back(elements(n->outputs));
        }
    }
    return lists;
}

// Empties what the rebuild makes: the outputs of every node and the inputs
// of attribute nodes. The operators' inputs stay.
void drop_derived(Project* p) {
    for (RuleSet* rs : objlist_items<RuleSet>(p->rule_sets)) {
        for (FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
            objlist_clear(n->outputs);
            if (n->kind == NODE_ATTRIBUTE) {
                objlist_clear(n->inputs);
            }
        }
    }
}

// The passes as they read, one per (variable, attribute, rule set named).
void plain_rebuild(Project* p) {
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        for (Member* m : objlist_items<Member>(v->members)) {
            for (RuleSet* rs : objlist_items<RuleSet>(v->output_of)) {
                FuzzyOp* a = ruleset_member_node(rs, m);
                for (FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
                    if (s->rule_set == rs && !contains(a->inputs, s)) {
                        objlist_append(a->inputs, s);
                    }
                }
                for (FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
                    for (FuzzyOp* i : objlist_items<FuzzyOp>(n->inputs)) {
                        if (!contains(i->outputs, n)) {
                            objlist_append(i->outputs, n);
                        }
                    }
                }
                for (FuzzyOp* n : objlist_items<FuzzyOp>(rs->nodes)) {
                    node_sort_lists(n);
                }
            }
        }
    }
}

// The rebuild's lists and the plain passes' lists, each made from the
// project with its derived lists dropped.
void expect_plain_lists(Project* p) {
    drop_derived(p);
    ASSERT_TRUE(link_rebuild(p));
    const Lists rebuilt = node_lists(p);
    drop_derived(p);
    plain_rebuild(p);
    EXPECT_EQ(rebuilt, node_lists(p));
    // Everything is there now: a second rebuild adds nothing.
    ASSERT_TRUE(link_rebuild(p));
    EXPECT_EQ(rebuilt, node_lists(p));
}

// Two rule sets writing z, R2's operators reading R1's attribute nodes: R2's
// first pass appends to a list R1 has sorted already. Named once, R1 does
// not sort it again (it keeps that order with the new element behind);
// named twice, the second pass sorts it.
Bytes crossing_file(bool r1_twice) {
    using namespace fpb;
    fpb::Bytes f;
    f.magic_new().header_new(0x0F, 2, 3, 2, 9).project(false, true, true);
    variable(f, Var{.members = true, .input_of = true}, true);
    attribute(f, Attr{.id = 1});
    attribute(f, Attr{.id = 2}).end().refs({1, 2});
    variable(f, Var{.name = "z", .id = 2, .members = true, .output_of = true}, true);
    attribute(f, Attr{.id = 3, .sources = true}).refs({3, 7, 4}).end();
    if (r1_twice) {
        f.refs({1, 2, 1});
    } else {
        f.refs({1, 2});
    }
    f.end();
    rule_set(f, Rs{.inputs = true, .outputs = true, .nodes = true}, true).refs({1}).refs({2});
    node(f, Node{1, 0, 1, 0, 5, 1, 0, 0}).end();  // x1, row 5
    node(f, Node{2, 0, 1, 0, 1, 2, 0, 0}).end();  // x2, row 1
    node(f, Node{3, 1, 2, 10, 3, 0, 0, 0}).refs({2, 1});
    node(f, Node{4, 1, 2, 10, 0, 1, 0, 0}).refs({1});
    node(f, Node{5, 0, 3, 20, 2, 3, 0, 0}).end().end();  // z1
    rule_set(f, Rs{.id = 2, .inputs = true, .outputs = true, .nodes = true}, true)
        .refs({1})
        .refs({2});
    node(f, Node{6, 0, 1, 0, 0, 1, 0, 0}).end();
    node(f, Node{7, 1, 2, 10, 2, 0, 0, 0}).refs({6, 1});  // reads R1's x1
    node(f, Node{8, 1, 2, 10, 1, 1, 0, 0}).refs({2});     // reads R1's x2
    node(f, Node{9, 0, 3, 20, 3, 3, 0, 0}).end().end().end();
    return f.b;
}

class LinkRebuildTest : public ::testing::Test {
  protected:
    void SetUp() override { grade_levels = kDefaultGradeLevels; }
    void TearDown() override { EXPECT_TRUE(mem_clean()); }
    RecordingPlatform platform;
};

// What the reader made from a file is what the plain passes make from the
// same stored half. Exact when the file's operator inputs stand in
// (row, col) order.
TEST_F(LinkRebuildTest, ReadFilesGetThePlainLists) {
    std::vector<Bytes> files;
    for (int spread : {0, 12}) {
        Project* p = sample::full_project(spread);
        Bytes out;
        EXPECT_EQ(project_write_bytes(p, &out), 1);
        files.push_back(out);
        project_free(p);
    }
    files.push_back(crossing_file(false));
    files.push_back(crossing_file(true));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        Project* p = project_create();
        ASSERT_EQ(project_read_bytes(p, files[i].data(), files[i].size()), 1);
        const Lists read = node_lists(p);
        drop_derived(p);
        plain_rebuild(p);
        EXPECT_EQ(read, node_lists(p));
        project_free(p);
    }
}

// Projects built in code, with positions tied and apart, a rule set named
// twice by one variable and an intermediate variable between two rule sets.
TEST_F(LinkRebuildTest, BuiltProjectsGetThePlainLists) {
    for (int spread : {0, 12}) {
        SCOPED_TRACE(spread);
        Project* p = sample::full_project(spread);
        expect_plain_lists(p);
        project_free(p);
    }
    Project* m = sample::matrix_project(4);
    expect_plain_lists(m);
    project_free(m);

    // Without and with x1 and x2 in one row, where the column decides.
    for (bool one_row : {false, true}) {
        SCOPED_TRACE(one_row);
        Project* p = project_create();
        Variable* x = builder::variable(p, "x", {"x1", "x2"});
        Variable* z = builder::variable(p, "z", {"z1", "z2"});
        RuleSet* r = builder::rule_set(p, "R", {x}, {z});
        builder::rule(r, OP_AND, {builder::member_at(x, 0), builder::member_at(x, 1)},
                      builder::member_at(z, 1));
        builder::rule(r, OP_OR, {builder::member_at(x, 1)}, builder::member_at(z, 0));
        builder::node(r, z, 0)->row = 7;
        builder::node(r, x, 1)->row = -3;
        if (one_row) {
            builder::node(r, x, 0)->row = -3;
            builder::node(r, x, 0)->col = 30;
            builder::node(r, x, 1)->col = 10;
        }
        ASSERT_NE(objlist_append(z->output_of, r), 0);  // named twice
        expect_plain_lists(p);
        objlist_remove(z->output_of, r);
        project_free(p);
    }
}

TEST_F(LinkRebuildTest, FailsWhereARuleSetLacksTheAttributeNode) {
    Project* p = project_create();
    Variable* z = builder::variable(p, "z", {"z1"});
    RuleSet* r = builder::rule_set(p, "R");
    // z names R as a writer, but R was never connected and has no node.
    ASSERT_NE(objlist_append(z->output_of, r), 0);
    EXPECT_FALSE(link_rebuild(p));
    objlist_remove(z->output_of, r);
    project_free(p);
}

TEST_F(LinkRebuildTest, FailsWhenAListCannotGrow) {
    Project* p = sample::full_project();
    drop_derived(p);
    {
        MemoryFill full;
        EXPECT_FALSE(link_rebuild(p));
    }
    project_free(p);
}

}  // namespace
