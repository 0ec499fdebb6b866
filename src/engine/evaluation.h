#pragma once
// What the engine keeps for one project: whether its simulator has been
// initialised, the evaluation order of the project's current revision and
// the compiled plan with the node grades the last step left in the model.
// Owned by the project (Project::evaluation), made on first use, freed with
// the project. A cache of what the model says: making or rebuilding it
// changes nothing in the model, so a const project may have one made.

#include <cstdint>
#include <memory>

#include "engine/evaluation_order.h"
#include "engine/plan.h"

struct Project;

struct ProjectEvaluation {
    // Set by simulator_init, cleared by simulator_shutdown: a step refuses
    // to run without it.
    bool initialised = false;
    // The order of revision `order_revision`, while `order_valid`.
    bool order_valid = false;
    std::uint64_t order_revision = 0;
    EvaluationOrder order;
    // The plan, and the node grades as the model holds them (the state
    // every step of the project works on).
    std::shared_ptr<Plan> plan;
    PlanState model;
    // engine_walk_count when `model` was last known to agree with the
    // nodes: a walk elsewhere may have written them.
    std::uint64_t walks_seen = 0;
};

// The project's evaluation state, made when it has none yet. Null when
// memory runs out.
ProjectEvaluation* project_evaluation(const Project* project);

// The order of the project's current revision, computed again only after a
// change. Changes nothing in the model.
const EvaluationOrder& current_order(ProjectEvaluation& evaluation, const Project* project);

// The plan of the current order at the current scale, built again when
// stale; `evaluation.model` then agrees with the model's nodes.
const Plan& current_plan(ProjectEvaluation& evaluation, const Project* project);
