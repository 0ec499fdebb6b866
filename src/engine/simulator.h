#pragma once
// The simulator core: one simulation step of a project — order the
// variables by the rule net, fuzzify the inputs, evaluate every rule-set
// output, clip the curves of open variable windows, defuzzify the final
// outputs and tell the windows.
//
// Everything the simulator keeps belongs to its project (engine/evaluation.h):
// the initialised flag, the order of the current revision and the compiled
// plan. Single-threaded; a step runs to completion and must not be started
// again from inside itself (the callers' run flag guards that).

#include <vector>

struct EvaluationOrder;
struct Project;
struct Variable;

// Initialises the project's simulator: simulator_acceptrules refuses to work
// without it. Nothing happens for null.
void simulator_init(Project* project);
// Frees the project's order and plan and takes the initialisation back.
void simulator_shutdown(Project* project);

// Orders the variables by the rule net of `project` (evaluation_order.h, the
// order kept while the project does not change) and gives every variable
// and rule set its eval_level (−1 not placed, inputs 0). Shows error code 39
// for every rule-set output of no output kind, in every call (and skips
// it). Null when the project's simulator is not initialised (with a
// diagnostic box), when the project or one of its lists is missing and when
// no variable is placed at all (no input).
const EvaluationOrder* simulator_acceptrules(Project* project);

// The variables of the project's order as the last simulator_acceptrules
// found them, in order; null when it failed or has not run.
const std::vector<Variable*>* simulator_order(const Project* project);

// Evaluates the variables of `order` in order: fuzzifies inputs, evaluates
// the attributes of intermediates and outputs (clipping their curves while
// their window is open) and defuzzifies final outputs. Stops at the first
// failure.
bool evaluate_order(const std::vector<Variable*>& order);

// Sets each attribute's activation: the largest grade of the nodes that
// conclude it (0 without any). Fails when a node fails (that attribute and
// the later ones keep their grades).
bool evaluate_attributes(Variable* variable);

// The whole step on the project, then UM_VALUES_CHANGED (wParam 1) to every
// open, non-iconic window of a connected variable and UM_SIM_CYCLE to the
// frame. When the ordering fails, "Simulator: Datenübernahmefehler" is shown
// (warning, owned by the focus window). A failing evaluation ends the step
// without notifications. The evaluation is the quiet evaluation's
// (quiet_eval.h) on the project's compiled plan, with every grade carried
// into the model as it is formed.
bool simulation_step(Project* project);

// The same step with evaluate_order, walking every node list: the reference
// the plan is checked against and the baseline of the benchmarks.
bool simulation_step_walk(Project* project);
