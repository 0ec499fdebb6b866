/*
 * Runs one simulation step: it puts the variables into an order in which a rule set's inputs stand
 * before its outputs, evaluates them in that order and then tells the windows. The ordering works
 * in rounds over the rule sets and leaves its result in the shared eval_order, whose nodes are
 * recycled from step to step. simulator_init has to run first, because the ordering otherwise
 * returns null and the step ends with a message box. Both step functions go through run_step and
 * differ only in whether the compiled plan or the node walk evaluates the order.
 */
#include "engine/simulator.h"

#include "engine/defuzzify.h"
#include "engine/membership.h"
#include "engine/operators.h"
#include "engine/plan.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"

std::int16_t sim_initialised = 0;
ObjList* eval_order = nullptr;

namespace {

template <typename T>
inline T* item(const ObjNode* n) {
    return static_cast<T*>(n->data);
}
// Gives null for a missing list too, so the loops below treat it as an empty one.
inline ObjNode* head(const ObjList* list) {
    return list ? list->head : nullptr;
}

// The order list keeps its nodes from step to step: an append overwrites the
// next node left from the last build, and only a longer order allocates.
// finish() frees what the new order did not use.
struct OrderBuilder {
    ObjList* list;
    ObjNode* reuse;  // next node to overwrite
    ObjNode* last;   // last node in use
    std::int16_t count;

    explicit OrderBuilder(ObjList* l) : list(l), reuse(l->head), last(nullptr), count(0) {}

    // Between the first append and finish() the list's tail and count are stale, so nothing may
    // read the list in that time. Once the old nodes are used up, last is the list's old tail and
    // objlist_append continues the chain behind it.
    bool append(Variable* v) {
        if (reuse) {
            reuse->data = v;
            last = reuse;
            reuse = reuse->next;
            ++count;
            return true;
        }
        if (objlist_append(list, v) == 0) {
            return false;
        }
        last = list->tail;
        ++count;
        return true;
    }

    void finish() {
        // Without a single append all the old nodes are surplus, so the freeing starts at the
        // head.
        ObjNode* rest = last ? last->next : list->head;
        while (rest) {
            ObjNode* next = rest->next;
            mem_free(rest);
            rest = next;
        }
        if (last) {
            last->next = nullptr;
        } else {
            list->head = nullptr;
        }
        list->tail = last;
        // An order of 5 after one of 8 frees three nodes, and count goes from 8 to 5.
        list->count = count;
        list->changed = 1;
    }
};

void discard_order() {
    objlist_destroy(eval_order);
    eval_order = nullptr;
}

}  // namespace

void simulator_init() {
    sim_initialised = 1;
}

void simulator_shutdown() {
    if (sim_initialised) {
        discard_order();
    }
    plan_discard();
}

ObjList* simulator_acceptrules(Project* project) {
    if (!sim_initialised) {
        info_box("simulator_acceptrules: Simulator nicht initialisiert\n");
        return nullptr;
    }
    if (!project || !project->variables || !project->rule_sets) {
        // Dropping the old order here keeps eval_order from naming variables of an earlier
        // project.
        discard_order();
        return nullptr;
    }
    // The previous order's nodes are reused for the new one.
    if (!eval_order) {
        eval_order = objlist_create();
        if (!eval_order) {
            return nullptr;
        }
    }
    OrderBuilder order(eval_order);
    // No rule sets gives an empty order, not null: the step then succeeds without evaluating
    // anything, the inputs included.
    if (!project->rule_sets->head) {
        order.finish();
        return eval_order;
    }

    for (ObjNode* n = head(project->rule_sets); n; n = n->next) {
        item<RuleSet>(n)->eval_level = -1;
    }
    for (ObjNode* n = head(project->variables); n; n = n->next) {
        Variable* v = item<Variable>(n);
        // Inputs start at 0, which makes the rule sets fed only by them ready in the first round.
        v->eval_level = v->kind == VAR_INPUT ? 0 : -1;
        if (v->kind == VAR_INPUT && !order.append(v)) {
            // finish() closes the half-built list, so that head, tail and count agree before it is
            // destroyed.
            order.finish();
            discard_order();
            return nullptr;
        }
    }

    // Rounds go on until one places no rule set. With set 1 (B to C) listed before set 2 (A to B)
    // and A an input, round one skips set 1 and gives B level 1, round two gives C level 2 and
    // round three ends the loop. Rule sets that wait for each other in a circle stay at -1, and
    // their outputs are not appended.
    bool changed = true;
    while (changed) {
        changed = false;
        for (ObjNode* n = head(project->rule_sets); n; n = n->next) {
            RuleSet* r = item<RuleSet>(n);
            if (r->eval_level != -1 || !r->inputs) {
                continue;
            }
            // An empty input list also leaves m at -1, so such a rule set is not placed.
            std::int16_t m = -1;
            for (ObjNode* i = r->inputs->head; i; i = i->next) {
                const std::int16_t level = item<Variable>(i)->eval_level;
                if (level == -1) {
                    m = -1;
                    break;
                }
                if (level > m) {
                    m = level;
                }
            }
            if (m == -1) {
                continue;
            }
            r->eval_level = m;
            changed = true;
            for (ObjNode* o = head(r->outputs); o; o = o->next) {
                Variable* v = item<Variable>(o);
                if (v->kind != VAR_INTERMEDIATE && v->kind != VAR_OUTPUT) {
                    error_box_context_main(kErrOutputType, ERR_CTX_SIMULATION, v->name);
                    continue;
                }
                // A variable that two rule sets conclude is appended once for each of them, and
                // its level is that of the set placed last.
                v->eval_level = static_cast<std::int16_t>(m + 1);
                if (!order.append(v)) {
                    order.finish();
                    discard_order();
                    return nullptr;
                }
            }
        }
    }
    order.finish();

    std::int16_t top = -1;
    for (ObjNode* n = head(project->variables); n; n = n->next) {
        const std::int16_t level = item<Variable>(n)->eval_level;
        if (level > top) {
            top = level;
        }
    }
    if (top == -1) {
        discard_order();
        return nullptr;
    }
    return eval_order;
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

bool evaluate_order(ObjList* order) {
    for (ObjNode* n = head(order); n; n = n->next) {
        Variable* v = item<Variable>(n);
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
                // A curve that cannot be clipped is dropped and the step goes on, unlike the other
                // failures here.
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
    ObjList* order = simulator_acceptrules(project);
    if (!order) {
        message_box(get_focus(), "Simulator: Datenübernahmefehler", kAppTitle,
                    MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!(planned ? plan_evaluate(project, order) : evaluate_order(order))) {
        return false;
    }
    // The windows hear of the step only after the whole order is evaluated, so they do not see a
    // mixture of two steps.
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
