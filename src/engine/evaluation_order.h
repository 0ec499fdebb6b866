#pragma once
// The order in which a step evaluates the variables of a project: the
// inputs in project order, then the outputs of each rule set as soon as all
// its inputs are placed, rule sets in list order, round after round until
// none is added. Computed from the rule net alone: nothing in the model
// changes. The simulator (which also hands out the levels) and the C
// generator both take their order from here.

#include <cstdint>
#include <vector>

struct Project;
struct RuleSet;
struct Variable;

struct EvaluationOrder {
    // No step can run: the project or one of its lists is missing, or no
    // variable is placed at all (the net has no input). The order is then
    // empty; in the second case the levels (all −1) are still given.
    bool failed = false;
    // The project has no rule set: the order is empty and the levels are
    // left as they are.
    bool no_rule_sets = false;
    // The variables in evaluation order (not owned).
    std::vector<Variable*> variables;
    // The eval_level of every variable and every rule set, in list order:
    // −1 not placed, inputs 0, a rule set the highest level of its inputs,
    // its outputs one more.
    std::vector<std::int16_t> variable_levels;
    std::vector<std::int16_t> rule_set_levels;
    // The outputs of placed rule sets whose variable is of no output kind,
    // in the order they were met (error 39 each); they are left out of the
    // order.
    std::vector<Variable*> wrong_kind;
};

// Fills `order` for `project`, reusing its storage.
void evaluation_order(const Project* project, EvaluationOrder* order);
