#pragma once
// The simulator core: one simulation step of a project — order the
// variables by the rule net, fuzzify the inputs, evaluate every rule-set
// output, clip the curves of open variable windows, defuzzify the final
// outputs and tell the windows.
//
// Single-threaded; a step runs to completion and must not be started again
// from inside itself (the callers' sim_running guards that).

#include <cstdint>

#include "foundation/objlist.h"

struct Project;
struct Variable;

// Set once at start-up by simulator_init(); simulator_acceptrules refuses to
// work without it.
extern std::int16_t sim_initialised;

// The variables in evaluation order: the inputs in project order, then the
// outputs of each rule set as it became ready. Does not own the variables.
// Rebuilt by every simulator_acceptrules; null when the last one failed.
extern ObjList* eval_order;

// Start-up: sets sim_initialised.
void simulator_init();
// Program exit: frees eval_order when the simulator was initialised.
void simulator_shutdown();

// Rebuilds eval_order from the rule net of `project` and gives every
// variable and rule set its eval_level (−1 not placed, inputs 0). Shows
// error code 39 for a rule-set output of no output kind (and skips it).
// Null when not initialised (with a diagnostic box), when the project or one
// of its lists is missing, when memory runs out and when no variable is
// placed at all (no input).
ObjList* simulator_acceptrules(Project* project);

// Evaluates the variables of `order` in order: fuzzifies inputs, evaluates
// the attributes of intermediates and outputs (clipping their curves while
// their window is open) and defuzzifies final outputs. Stops at the first
// failure.
bool evaluate_order(ObjList* order);

// Sets each attribute's activation: the largest grade of the nodes that
// conclude it (0 without any). Fails when a node fails (that attribute and
// the later ones keep their grades).
bool evaluate_attributes(Variable* variable);

// The whole step on the loaded project, then UM_VALUES_CHANGED (wParam 1) to
// every open, non-iconic window of a connected variable and UM_SIM_CYCLE to
// the frame. When the ordering fails, "Simulator: Datenübernahmefehler" is
// shown (warning, owned by the focus window). A failing evaluation ends the
// step without notifications. The evaluation runs on the project's compiled
// plan (plan.h), rebuilt whenever the model has changed.
bool simulation_step(Project* project);

// The same step with evaluate_order, walking every node list: the reference
// the plan is checked against and the baseline of the benchmarks.
bool simulation_step_walk(Project* project);
