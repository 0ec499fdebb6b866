#pragma once
// The fuzzy operators of operator nodes and the evaluation of a node with
// everything below it.
//
// The operator routines read the `grade` of each node of `inputs` (a list of
// FuzzyOp, null counts as empty) in list order; the inputs must have been
// evaluated before. S is the full-scale grade (grade_levels − 1).

#include "model/variable.h"

struct ObjList;
struct FuzzyOp;

// Minimum; S for no input.
Grade op_and(const ObjList* inputs, Grade S);
// Maximum; 0 for no input.
Grade op_or(const ObjList* inputs, Grade S);
// x1 × factor + 0.5, truncated and kept within 0 … S; 0 for no input. False
// (and *result untouched) when there is more than one input.
bool op_weighting(const ObjList* inputs, double factor, Grade S, Grade* result);
// Integer mean, truncated, low 16 bits; 0 for no input.
Grade op_average(const ObjList* inputs, Grade S);
// Repeated grade_mul starting from S.
Grade op_product(const ObjList* inputs, Grade S);
// Repeated algebraic sum a + x − a·x in 16-bit arithmetic, from 0.
Grade op_sum(const ObjList* inputs, Grade S);
// P^(1−γ) · (1 − ∏(1 − xᵢ)^γ) on the scale S, P the product of the inputs.
Grade op_gamma(const ObjList* inputs, double gamma, Grade S);

// Evaluates `node` and first, depth first in list order, every node below
// it, storing each result in the node's `grade`. An attribute node takes its
// member's grade. Fails, showing the message in the simulation context, for
// an unknown operator (error code 31) or an unknown node kind, an attribute
// node without member, or a graph that loops or is deeper than a rule set
// can hold nodes (error code 32), each naming the node's rule set; a
// weighting node with several inputs fails silently. A node that several
// paths reach is evaluated once per walk (marked in `eval_stamp`), so a
// graph that shares nodes costs its size, not its number of paths; the
// value is the one every path would compute. Allocates nothing and does not
// recurse, so neither a cycle nor a deep chain can exhaust the stack.
bool evaluate_node(FuzzyOp* node);

// How deep evaluate_node's stack of unfinished operators may grow: no
// acyclic path inside one rule set is longer, so a deeper walk has met a
// cycle.
constexpr int kWalkDepth = 32768;

// Shows error code 32 in the simulation context, naming the node's rule set
// (an empty name without node or rule set).
void report_unknown_element(const FuzzyOp* node);

// How many walks evaluate_node has started so far: the compiled plan keeps
// copies of node grades and takes them again after walks it did not make.
std::uint64_t engine_walk_count();

// The full-scale grade the engine works with: grade_levels − 1 (16-bit).
Grade engine_full_scale();
