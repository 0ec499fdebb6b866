#include "surface/rule_activity.h"

#include "checks/checks.h"
#include "engine/quiet_eval.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

const Member* concluded_by(const FuzzyOp* n) {
    for (const FuzzyOp* o : objlist_items<FuzzyOp>(n->outputs)) {
        if (o->kind == NODE_ATTRIBUTE && o->role == ROLE_OUTPUT && o->member) {
            return o->member;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<std::uint16_t> present_indices(const Project& project) {
    std::vector<std::uint16_t> at;
    for (const Variable* v : quiet_inputs(project)) {
        at.push_back(v->value_index);
    }
    return at;
}

Grade rule_firing(const QuietResult& result, const FuzzyOp* rule) {
    const FuzzyOp* weighting = rule_weighting(rule);
    return result.firing_of(weighting ? weighting : rule);
}

bool rule_activity(const Project& project, std::span<const std::uint16_t> indices,
                   ActivityReport* report, QuietResult* scratch) {
    QuietResult own;
    QuietResult* result = scratch ? scratch : &own;
    evaluate_quietly_at(project, indices, result);
    return activity_report(project, *result, report);
}

bool activity_report(const Project& project, const QuietResult& evaluation,
                     ActivityReport* report) {
    const QuietResult* result = &evaluation;
    report->rules.clear();
    report->members.clear();
    report->ok = result->ok();
    report->error = result->error();
    for (const RuleSet* r : objlist_items<RuleSet>(project.rule_sets)) {
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            const Member* concluded = concluded_by(n);
            if (!concluded || (n->kind == NODE_ATTRIBUTE && n->role == ROLE_OUTPUT)) {
                continue;
            }
            const RuleRef ref = rule_ref(n);
            report->rules.push_back({r, ref.number, n, concluded, result->firing_of(n)});
        }
    }
    for (const Variable* v : objlist_items<Variable>(project.variables)) {
        if (v->kind != VAR_INTERMEDIATE && v->kind != VAR_OUTPUT) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            report->members.push_back({m, result->grade_of(m)});
        }
    }
    return report->ok;
}
