#pragma once
// A project for the rule editors' tests: inputs x (x1 x2 x3), y (y1 y2) and
// w (w1 w2), output z (z1 z2), one rule set "R" reading x, y, w and
// writing z.

#include <gtest/gtest.h>

#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"

class RuleSetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        project = project_create();
        ASSERT_TRUE(project_new(project, "", "", ""));
        x = builder::variable(project, "x", {"x1", "x2", "x3"});
        y = builder::variable(project, "y", {"y1", "y2"});
        w = builder::variable(project, "w", {"w1", "w2"});
        z = builder::variable(project, "z", {"z1", "z2"});
        r = builder::rule_set(project, "R", {x, y, w}, {z});
        builder::set_kinds(project);
        clear_modified();
    }
    void TearDown() override {
        project_free(project);
        clear_modified();
    }

    Member* m(const Variable* v, int index) { return builder::member_at(v, index); }
    FuzzyOp* node(const Variable* v, int index) { return builder::node(r, v, index); }
    int operators() const {
        int count = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            count += n->kind == NODE_OPERATOR ? 1 : 0;
        }
        return count;
    }

    Project* project = nullptr;
    Variable* x = nullptr;
    Variable* y = nullptr;
    Variable* w = nullptr;
    Variable* z = nullptr;
    RuleSet* r = nullptr;
};
