#pragma once
// The compiled evaluation plan: one project's evaluation order laid out in
// flat tables, so that a step reads grades from one array instead of
// walking node lists.
//
// Built from the order of simulator_acceptrules and kept while the model
// stands still (project_revision, grade_levels and the order unchanged);
// any change rebuilds it before the next step. It gives what
// evaluate_order gives, bit for bit: every grade written to members and
// nodes, every value_index, the messages in their order and the failure
// points. What it cannot lay out flat it hands to the walk: a fuzzification
// without a complete table to fuzzify(), a rule graph of another shape to
// evaluate_node(), the other defuzzification failures to defuzzify().

struct ObjList;
struct Project;

// Evaluates `order`, the eval_order that simulator_acceptrules has just
// built for `project`: the same effects as evaluate_order(order).
bool plan_evaluate(Project* project, ObjList* order);

// Frees the plan; the next plan_evaluate builds a new one.
void plan_discard();
