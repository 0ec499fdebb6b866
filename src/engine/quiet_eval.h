#pragma once
// The quiet evaluation: what a simulation step would compute for a project
// at given input values, without any effect. No message is shown, no curve
// clipped, no window or recorder told, and nothing in the model changes —
// no grade, no value index, no level, not the revision.
//
// A step's result depends on what the previous step left (an output keeps
// its value when no rule fires, a rule may read an attribute evaluated
// later); the quiet evaluation takes that from the project as it stands.
// Its answers are those simulation_step would leave in the model, bit for
// bit, which is how the step itself evaluates (simulator.h).
//
// Fast enough to be asked thousands of times a picture: it runs on the
// project's compiled plan (built on first use and after a change), and a
// result reused for the next call allocates nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/plan.h"
#include "model/variable.h"

struct FuzzyOp;
struct Project;

struct QuietOutput {
    const Variable* variable;
    std::uint16_t index;  // the grid index
    double value;         // lower bound + index × step
};

class QuietResult {
  public:
    // The evaluation ran to its end. When it did not, everything below is
    // what a step would have left at its failure.
    bool ok() const { return ok_; }
    // The code of the first message a step would have shown during the
    // evaluation (0: none). The ordering's messages (error 39) are not
    // among them.
    std::int16_t error() const { return error_; }
    // The ordering failed (a step shows "Simulator: Datenübernahmefehler").
    bool order_failed() const { return order_failed_; }

    // The final outputs in project order.
    const std::vector<QuietOutput>& outputs() const { return outputs_; }
    // The value index of any variable, and its real value.
    std::uint16_t index_of(const Variable* variable) const;
    double value_of(const Variable* variable) const;
    // The grade of any attribute.
    Grade grade_of(const Member* member) const;
    // The grade of any node: an operator's firing grade, an attribute node's
    // grade as the rule read it.
    Grade firing_of(const FuzzyOp* node) const;

  private:
    friend bool evaluate_quietly_at(const Project&, std::span<const std::uint16_t>, QuietResult*);
    bool ok_ = false;
    std::int16_t error_ = 0;
    bool order_failed_ = false;
    std::shared_ptr<const Plan> plan_;
    PlanState state_;
    std::vector<QuietOutput> outputs_;
};

// The input variables the evaluation takes values for, in the order of the
// values: the project's inputs in project order.
std::vector<const Variable*> quiet_inputs(const Project& project);

// Evaluates `project` with its inputs at the grid indices `indices` (one per
// quiet_inputs entry; missing ones keep the project's value_index) into
// `result`, whose storage is reused. Returns result->ok().
bool evaluate_quietly_at(const Project& project, std::span<const std::uint16_t> indices,
                         QuietResult* result);

// The same with real values, put on the grid as variable_value_to_index
// does.
bool evaluate_quietly(const Project& project, std::span<const double> values, QuietResult* result);
QuietResult evaluate_quietly(const Project& project, std::span<const double> values);
