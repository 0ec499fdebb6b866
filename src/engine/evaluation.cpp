#include "engine/evaluation.h"

#include <new>

#include "engine/operators.h"
#include "model/project.h"

namespace {

void release(ProjectEvaluation* evaluation) {
    delete evaluation;
}

}  // namespace

ProjectEvaluation* project_evaluation(const Project* project) {
    if (!project) {
        return nullptr;
    }
    if (!project->evaluation) {
        // The record is the model's, the state in it only a cache of it.
        auto* p = const_cast<Project*>(project);
        p->evaluation = new (std::nothrow) ProjectEvaluation;
        set_evaluation_release(release);
    }
    return project->evaluation;
}

const EvaluationOrder& current_order(ProjectEvaluation& evaluation, const Project* project) {
    const std::uint64_t revision = project_revision(project);
    if (!evaluation.order_valid || evaluation.order_revision != revision) {
        evaluation_order(project, &evaluation.order);
        evaluation.order_valid = true;
        evaluation.order_revision = revision;
    }
    return evaluation.order;
}

const Plan& current_plan(ProjectEvaluation& evaluation, const Project* project) {
    const EvaluationOrder& order = current_order(evaluation, project);
    const Grade S = engine_full_scale();
    if (!evaluation.plan ||
        !plan_current(*evaluation.plan, project, project_revision(project), S)) {
        evaluation.plan = plan_build(project, order, S);
        plan_read_nodes(*evaluation.plan, &evaluation.model);
        evaluation.walks_seen = engine_walk_count();
    }
    if (evaluation.walks_seen != engine_walk_count()) {
        // A walk elsewhere writes nodes behind the plan's back.
        plan_read_nodes(*evaluation.plan, &evaluation.model);
        evaluation.walks_seen = engine_walk_count();
    }
    return *evaluation.plan;
}
