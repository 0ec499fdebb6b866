#pragma once
// The compiled evaluation plan: one project's evaluation order laid out in
// flat tables, so that a step reads grades from arrays instead of walking
// node lists.
//
// Built from an evaluation order (evaluation_order.h) and kept while the
// model stands still (project revision, grade_levels and the order
// unchanged). A plan only reads the model; what an evaluation computes goes
// into a PlanState. The step evaluates with a writer that carries every
// grade into the members and nodes as it is formed, shows the messages and
// clips the curves of open windows: the same effects, in the same order, as
// evaluate_order, bit for bit, failure points included. The quiet
// evaluation runs the same code with a writer that keeps everything in its
// own state. Rule graphs of other shapes are compiled into the sequence of
// steps evaluate_node takes over them, with its failures at their places.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/variable.h"

struct EvaluationOrder;
struct FuzzyOp;
struct Project;
struct Plan;

// The grades one evaluation works on: one per attribute the plan reads or
// writes, one per node it writes, the value index of every variable in the
// order. Owned by whoever evaluates (the project's step, a quiet result).
struct PlanState {
    std::vector<Grade> grades;
    std::vector<Grade> nodes;
    std::vector<std::uint16_t> values;
    // Quiet evaluations only: 1 for each grade the evaluation has formed
    // (the others stand as the model holds them, and are not read from it
    // unless the evaluation needs them).
    std::vector<std::uint8_t> formed;
    // Of rules indexed by their attributes: the rules each index visited
    // in the last step (theirs the only nodes above 0), or kLitUnknown
    // while the nodes are as read from the model.
    std::vector<std::uint32_t> lit;
    std::vector<std::uint32_t> lit_count;
    std::vector<std::uint32_t> active;  // scratch of a step
    // Per group of attribute nodes written by the rows of an input's table:
    // the row whose grades the nodes hold, or kNoRow while unknown.
    std::vector<std::uint32_t> attribute_rows;
    // Per entry of the plan's order, the row of its table an input took its
    // grades from in this evaluation, or kNoRow.
    std::vector<std::uint32_t> rows;
};

constexpr std::uint32_t kLitUnknown = 0xFFFFFFFFu;
constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;

// A plan for `order` (which must have been computed for `project` at the
// current revision) at the scale S.
std::shared_ptr<Plan> plan_build(const Project* project, const EvaluationOrder& order, Grade S);

// Whether `plan` still stands for the project, its revision and the scale S.
bool plan_current(const Plan& plan, const Project* project, std::uint64_t revision, Grade S);

// What the model holds now, as the plan sees it: the members' grades a
// step reads before it forms them and the variables' value indices, and
// (separately, as it takes longer) the nodes' grades.
void plan_read_values(const Plan& plan, PlanState* state);
void plan_read_nodes(const Plan& plan, PlanState* state);

// The nodes' grades of another state of the plan (what the model holds,
// for a quiet evaluation), with what the plan knows about them.
void plan_copy_nodes(const Plan& plan, const PlanState& from, PlanState* to);

// Sets the value of the k-th input (k < plan_input_count) in `state`.
void plan_set_input(const Plan& plan, PlanState* state, std::size_t k, std::uint16_t index);

// One step on the model: takes the inputs' value_index, evaluates and writes
// every grade and value into the model as it goes (`state` holding the
// nodes' grades as the model does, and keeping them so), shows the messages
// and clips the curves of open windows. The same effects as evaluate_order.
bool plan_step(const Plan& plan, PlanState* state);

// The same evaluation without any effect: `state` starts as the two reads
// leave it, with the inputs' values set by the caller (the first entries of
// the order are the inputs, in project order; plan_input_count of them),
// and ends as the model would after plan_step. *error is the code of the
// first message the step would have shown, 0 for none.
bool plan_evaluate_quietly(const Plan& plan, PlanState* state, std::int16_t* error);

// Lookups into a state of the plan: the index of the member's grade, the
// node's grade and the variable's value, or −1 when the plan has none (the
// evaluation does not change it).
long plan_slot_of(const Plan& plan, const Member* member);
long plan_node_of(const Plan& plan, const FuzzyOp* node);
long plan_value_of(const Plan& plan, const Variable* variable);
std::size_t plan_input_count(const Plan& plan);
// How many rules the plan evaluates by the attributes they read.
std::size_t plan_indexed_rules(const Plan& plan);
// The input variables in the order of plan_input_count, and the final
// outputs in project order with the index of each one's value.
const std::vector<Variable*>& plan_inputs(const Plan& plan);
const std::vector<Variable*>& plan_outputs(const Plan& plan);
const std::vector<std::uint32_t>& plan_output_values(const Plan& plan);
