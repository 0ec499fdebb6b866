#include "engine/quiet_eval.h"

#include <algorithm>

#include "engine/evaluation.h"
#include "engine/evaluation_order.h"
#include "model/project.h"
#include "model/ruleset.h"

std::uint16_t QuietResult::index_of(const Variable* variable) const {
    const long k = plan_ ? plan_value_of(*plan_, variable) : -1;
    return k < 0 ? variable->value_index : state_.values[static_cast<std::size_t>(k)];
}

double QuietResult::value_of(const Variable* variable) const {
    return variable->lower_bound + index_of(variable) * variable->step;
}

Grade QuietResult::grade_of(const Member* member) const {
    const long k = plan_ ? plan_slot_of(*plan_, member) : -1;
    if (k < 0 || !state_.formed[static_cast<std::size_t>(k)]) {
        return member->grade;
    }
    return state_.grades[static_cast<std::size_t>(k)];
}

Grade QuietResult::firing_of(const FuzzyOp* node) const {
    const long k = plan_ ? plan_node_of(*plan_, node) : -1;
    return k < 0 ? node->grade : state_.nodes[static_cast<std::size_t>(k)];
}

std::vector<const Variable*> quiet_inputs(const Project& project) {
    std::vector<const Variable*> inputs;
    ProjectEvaluation* evaluation = project_evaluation(&project);
    if (!evaluation) {
        return inputs;
    }
    for (const Variable* v : current_order(*evaluation, &project).variables) {
        if (v->kind == VAR_INPUT) {
            inputs.push_back(v);
        }
    }
    return inputs;
}

bool evaluate_quietly_at(const Project& project, std::span<const std::uint16_t> indices,
                         QuietResult* result) {
    QuietResult& r = *result;
    r.ok_ = false;
    r.error_ = 0;
    r.order_failed_ = false;
    r.outputs_.clear();
    ProjectEvaluation* evaluation = project_evaluation(&project);
    if (!evaluation) {
        r.plan_.reset();
        return false;
    }
    if (current_order(*evaluation, &project).failed) {
        r.order_failed_ = true;
        r.plan_.reset();
        return false;
    }
    const Plan& plan = current_plan(*evaluation, &project);
    r.plan_ = evaluation->plan;
    plan_read_values(plan, &r.state_);
    plan_copy_nodes(plan, evaluation->model, &r.state_);
    const std::size_t inputs = std::min(indices.size(), plan_input_count(plan));
    for (std::size_t k = 0; k < inputs; ++k) {
        plan_set_input(plan, &r.state_, k, indices[k]);
    }
    r.ok_ = plan_evaluate_quietly(plan, &r.state_, &r.error_);
    const std::vector<Variable*>& outputs = plan_outputs(plan);
    const std::vector<std::uint32_t>& values = plan_output_values(plan);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const Variable* v = outputs[k];
        const std::uint16_t index = r.state_.values[values[k]];
        r.outputs_.push_back(QuietOutput{v, index, v->lower_bound + index * v->step});
    }
    return r.ok_;
}

bool evaluate_quietly(const Project& project, std::span<const double> values, QuietResult* result) {
    thread_local std::vector<std::uint16_t> indices;
    indices.clear();
    ProjectEvaluation* evaluation = project_evaluation(&project);
    if (evaluation && !current_order(*evaluation, &project).failed) {
        const std::vector<Variable*>& inputs = plan_inputs(current_plan(*evaluation, &project));
        for (std::size_t k = 0; k < inputs.size() && k < values.size(); ++k) {
            indices.push_back(variable_index_for(inputs[k], values[k]));
        }
    }
    return evaluate_quietly_at(project, indices, result);
}

QuietResult evaluate_quietly(const Project& project, std::span<const double> values) {
    QuietResult result;
    evaluate_quietly(project, values, &result);
    return result;
}
