#pragma once
// The project of the rule editors' tests: inputs x (x1 x2 x3), y (y1 y2)
// and w (w1 w2), output z (z1 z2), one rule set "R" reading x, y, w and
// writing z. Shared by the headless tests and the GUI tests.

#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"

struct RuleSetProject {
    // Builds the variables and the rule set into `project` (already made
    // with project_new) and clears the modified flag.
    void build(Project* project) {
        x = builder::variable(project, "x", {"x1", "x2", "x3"});
        y = builder::variable(project, "y", {"y1", "y2"});
        w = builder::variable(project, "w", {"w1", "w2"});
        z = builder::variable(project, "z", {"z1", "z2"});
        r = builder::rule_set(project, "R", {x, y, w}, {z});
        builder::set_kinds(project);
        clear_modified();
    }

    Member* m(const Variable* v, int index) const { return builder::member_at(v, index); }
    FuzzyOp* node(const Variable* v, int index) const { return builder::node(r, v, index); }
    int operators() const {
        int count = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            count += n->kind == NODE_OPERATOR ? 1 : 0;
        }
        return count;
    }

    Variable* x = nullptr;
    Variable* y = nullptr;
    Variable* w = nullptr;
    Variable* z = nullptr;
    RuleSet* r = nullptr;
};
