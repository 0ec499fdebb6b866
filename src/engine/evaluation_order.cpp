#include "engine/evaluation_order.h"

#include <algorithm>
#include <utility>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// The levels of the variables during the ordering, found by address; a
// variable outside the project's list (a damaged file) counts as not placed.
class Levels {
  public:
    void reset(const ObjList* variables) {
        index_.clear();
        std::size_t k = 0;
        for (const Variable* v : objlist_items<Variable>(variables)) {
            index_.emplace_back(v, k++);
        }
        std::sort(index_.begin(), index_.end());
    }
    // The position of `v` in the project's list, or −1.
    long position(const Variable* v) const {
        const auto it = std::lower_bound(index_.begin(), index_.end(),
                                         std::pair<const Variable*, std::size_t>{v, 0});
        return it != index_.end() && it->first == v ? static_cast<long>(it->second) : -1;
    }

  private:
    std::vector<std::pair<const Variable*, std::size_t>> index_;
};

}  // namespace

void evaluation_order(const Project* project, EvaluationOrder* order) {
    order->failed = false;
    order->no_rule_sets = false;
    order->variables.clear();
    order->variable_levels.clear();
    order->rule_set_levels.clear();
    order->wrong_kind.clear();
    if (!project || !project->variables || !project->rule_sets) {
        order->failed = true;
        return;
    }
    if (!project->rule_sets->head) {
        order->no_rule_sets = true;
        return;
    }
    thread_local Levels levels;
    levels.reset(project->variables);
    std::vector<std::int16_t>& level = order->variable_levels;
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        level.push_back(v->kind == VAR_INPUT ? 0 : -1);
        if (v->kind == VAR_INPUT) {
            order->variables.push_back(v);
        }
    }
    auto level_of = [&](const Variable* v) -> std::int16_t {
        const long k = levels.position(v);
        return k < 0 ? std::int16_t{-1} : level[static_cast<std::size_t>(k)];
    };
    std::vector<std::int16_t>& set_level = order->rule_set_levels;
    // The count field may disagree with the list of a damaged file.
    std::size_t sets = 0;
    for (const ObjNode* n = project->rule_sets->head; n; n = n->next) {
        ++sets;
    }
    set_level.assign(sets, -1);

    bool changed = true;
    while (changed) {
        changed = false;
        std::size_t k = 0;
        for (const RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
            const std::size_t at = k++;
            if (set_level[at] != -1 || !r->inputs) {
                continue;
            }
            std::int16_t m = -1;
            for (const Variable* v : objlist_items<Variable>(r->inputs)) {
                const std::int16_t l = level_of(v);
                if (l == -1) {
                    m = -1;
                    break;
                }
                m = l > m ? l : m;
            }
            if (m == -1) {
                continue;
            }
            set_level[at] = m;
            changed = true;
            for (Variable* v : objlist_items<Variable>(r->outputs)) {
                if (v->kind != VAR_INTERMEDIATE && v->kind != VAR_OUTPUT) {
                    order->wrong_kind.push_back(v);
                    continue;
                }
                const long p = levels.position(v);
                if (p >= 0) {
                    level[static_cast<std::size_t>(p)] = static_cast<std::int16_t>(m + 1);
                }
                order->variables.push_back(v);
            }
        }
    }
    const bool placed =
        std::any_of(level.begin(), level.end(), [](std::int16_t l) { return l != -1; });
    if (!placed) {
        // The levels stay: a failed ordering still leaves every one at −1.
        order->failed = true;
        order->variables.clear();
    }
}
