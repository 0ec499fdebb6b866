#include "engine/simulator.h"

#include "engine/defuzzify.h"
#include "engine/evaluation.h"
#include "engine/evaluation_order.h"
#include "engine/membership.h"
#include "engine/operators.h"
#include "engine/plan.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

template <typename T>
inline T* item(const ObjNode* n) {
    return static_cast<T*>(n->data);
}
// Gives null for a missing list too, so the loops below treat it as an empty one.
inline ObjNode* head(const ObjList* list) {
    return list ? list->head : nullptr;
}

}  // namespace

void simulator_init(Project* project) {
    if (ProjectEvaluation* e = project_evaluation(project)) {
        e->initialised = true;
    }
}

void simulator_shutdown(Project* project) {
    if (project && project->evaluation) {
        *project->evaluation = ProjectEvaluation{};
    }
}

const EvaluationOrder* simulator_acceptrules(Project* project) {
    if (!project) {
        return nullptr;
    }
    ProjectEvaluation* evaluation = project->evaluation;
    if (!evaluation || !evaluation->initialised) {
        info_box("simulator_acceptrules: Simulator nicht initialisiert\n");
        return nullptr;
    }
    const EvaluationOrder& order = current_order(*evaluation, project);
    if (!order.no_rule_sets && !order.variable_levels.empty()) {
        std::size_t k = 0;
        for (ObjNode* n = head(project->variables); n; n = n->next) {
            item<Variable>(n)->eval_level = order.variable_levels[k++];
        }
        k = 0;
        for (ObjNode* n = head(project->rule_sets); n && k < order.rule_set_levels.size();
             n = n->next) {
            item<RuleSet>(n)->eval_level = order.rule_set_levels[k++];
        }
    }
    for (const Variable* v : order.wrong_kind) {
        error_box_context_main(kErrOutputType, ERR_CTX_SIMULATION, v->name);
    }
    return order.failed ? nullptr : &order;
}

const std::vector<Variable*>* simulator_order(const Project* project) {
    const ProjectEvaluation* e = project ? project->evaluation : nullptr;
    if (!e || !e->order_valid || e->order.failed) {
        return nullptr;
    }
    return &e->order.variables;
}

bool evaluate_attributes(Variable* variable) {
    for (ObjNode* m = head(variable->members); m; m = m->next) {
        Member* member = item<Member>(m);
        Grade a = 0;
        for (ObjNode* s = head(member->sources); s; s = s->next) {
            FuzzyOp* node = item<FuzzyOp>(s);
            // Large rule bases outgrow the cache: fetch the next rule early.
            if (s->next) {
                // s->next is known to be non-null here. s->next->next may be null, which a
                // prefetch tolerates.
                __builtin_prefetch(s->next->data);
                __builtin_prefetch(s->next->next);
            }
            Grade g;
            if (node && node->kind == NODE_ATTRIBUTE && node->member) {
                g = node->grade = node->member->grade;
            } else if (node && node->kind == NODE_OPERATOR) {
                if (!evaluate_node(node)) {
                    return false;
                }
                g = node->grade;
            } else {
                // Takes a null node, an attribute node without member and any other node kind.
                report_unknown_element(node);
                return false;
            }
            if (g > a) {
                a = g;
            }
        }
        // Written only after all sources are done, so a failure above leaves the old grade in
        // place.
        member->grade = a;
    }
    return true;
}

bool evaluate_order(const std::vector<Variable*>& order) {
    for (Variable* v : order) {
        switch (v->kind) {
            case VAR_INPUT:
                if (!fuzzify(v)) {
                    return false;
                }
                break;
            case VAR_INTERMEDIATE:
            case VAR_OUTPUT:
                if (!evaluate_attributes(v)) {
                    return false;
                }
                if (v->window && !clip_all(v)) {
                    drop_clipped(v);
                }
                if (v->kind == VAR_OUTPUT && !defuzzify(v)) {
                    return false;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

namespace {

bool run_step(Project* project, bool planned) {
    const EvaluationOrder* order = simulator_acceptrules(project);
    if (!order) {
        message_box(get_focus(), "Simulator: Datenübernahmefehler", kAppTitle,
                    MB_OK | MB_ICONWARNING);
        return false;
    }
    bool ok = false;
    if (planned) {
        ProjectEvaluation& evaluation = *project->evaluation;
        ok = plan_step(current_plan(evaluation, project), &evaluation.model);
    } else {
        ok = evaluate_order(order->variables);
    }
    if (!ok) {
        return false;
    }
    for (ObjNode* n = head(project->variables); n; n = n->next) {
        Variable* v = item<Variable>(n);
        if (v->kind != VAR_UNCONNECTED && v->window && !is_iconic(v->window)) {
            send_message(v->window, UM_VALUES_CHANGED, 1, 0);
        }
    }
    send_message(frame_window(), UM_SIM_CYCLE, 0, 0);
    return true;
}

}  // namespace

bool simulation_step(Project* project) {
    return run_step(project, true);
}

bool simulation_step_walk(Project* project) {
    return run_step(project, false);
}
