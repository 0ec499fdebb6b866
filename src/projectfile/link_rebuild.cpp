#include "projectfile/link_rebuild.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// The lists of the literal passes (see the header), without the cost of the literal passes (a file
// may name a rule set thousands of times, or give a node thousands of outputs): "when missing" is
// looked up in hash sets; a pass after the first over R only visits the node that gained inputs;
// and the sorts are put off to the end. That is exact because the sort is stable: sorting,
// appending and sorting again gives what one sort of everything gives, so a list only needs to
// remember how far it reached at its last sort, and nothing reads a list of R's nodes in order
// before R's first pass.
class LinkRebuild {
  public:
    bool run(Project* project) {
        for (Variable* v : objlist_items<Variable>(project->variables)) {
            std::vector<RuleSet*> all;
            std::vector<RuleSet*> distinct;
            std::unordered_set<const RuleSet*> in_distinct;
            for (RuleSet* rs : objlist_items<RuleSet>(v->output_of)) {
                all.push_back(rs);
                if (in_distinct.insert(rs).second) {
                    distinct.push_back(rs);
                }
            }
            for (Member* m : objlist_items<Member>(v->members)) {
                // A rule set named again in this round only sorts again;
                // that can matter only while some first pass (which may
                // append to other rule sets' lists) is still to come.
                bool first_pending = false;
                for (const RuleSet* rs : distinct) {
                    first_pending = first_pending || !passed_.count(rs);
                }
                std::unordered_map<const RuleSet*, std::vector<FuzzyOp*>> sources;
                for (FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
                    sources[s->rule_set].push_back(s);
                }
                std::unordered_set<const RuleSet*> seen;
                for (RuleSet* rs : first_pending ? all : distinct) {
                    if (!seen.insert(rs).second) {
                        sorted_now(rs);
                        continue;
                    }
                    if (!rebuild(m, rs, sources[rs])) {
                        return false;
                    }
                }
            }
        }
        finish_sorts();
        return true;
    }

  private:
    using NodeSet = std::unordered_set<const FuzzyOp*>;

    // Where a node's lists stood at their last sort: the last list cell
    // then (null: the list was empty).
    struct SortedUpTo {
        const ObjNode* inputs;
        const ObjNode* outputs;
    };

    NodeSet& set_of(std::unordered_map<const FuzzyOp*, NodeSet>& sets, const FuzzyOp* node,
                    const ObjList* list) {
        auto [it, fresh] = sets.try_emplace(node);
        if (fresh) {
            for (const FuzzyOp* element : objlist_items<FuzzyOp>(list)) {
                it->second.insert(element);
            }
        }
        return it->second;
    }

    FuzzyOp* member_node(const RuleSet* rs, const Member* m) {
        auto [it, fresh] = member_nodes_.try_emplace(rs);
        if (fresh) {
            for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                if (node->kind == NODE_ATTRIBUTE) {
                    it->second.try_emplace(node->member, node);
                }
            }
        }
        auto found = it->second.find(m);
        return found == it->second.end() ? nullptr : found->second;
    }

    void grew(FuzzyOp* node) {
        if (grown_.insert(node).second) {
            grown_by_rule_set_[node->rule_set].push_back(node);
        }
    }

    bool add_output(FuzzyOp* input, FuzzyOp* node) {
        if (!set_of(outputs_, input, input->outputs).insert(node).second) {
            return true;
        }
        if (!objlist_append(input->outputs, node)) {
            return false;
        }
        grew(input);
        return true;
    }

    void mark_sorted(const FuzzyOp* node) {
        sorted_up_to_[node] = {node->inputs ? node->inputs->tail : nullptr,
                               node->outputs ? node->outputs->tail : nullptr};
    }

    // The end of a pass over R: R's lists are sorted as they stand. Only
    // those that grew since their last sort can have changed.
    void sorted_now(const RuleSet* rs) {
        auto it = grown_by_rule_set_.find(rs);
        if (it == grown_by_rule_set_.end()) {
            return;
        }
        for (FuzzyOp* node : it->second) {
            mark_sorted(node);
            grown_.erase(node);
        }
        it->second.clear();
    }

    bool rebuild(Member* m, RuleSet* rs, const std::vector<FuzzyOp*>& sources) {
        FuzzyOp* a = member_node(rs, m);
        if (!a) {
            return false;
        }
        NodeSet& inputs = set_of(inputs_, a, a->inputs);
        bool gained = false;
        for (FuzzyOp* source : sources) {
            if (inputs.insert(source).second) {
                if (!objlist_append(a->inputs, source)) {
                    return false;
                }
                grew(a);
                gained = true;
            }
        }
        if (passed_.insert(rs).second) {
            for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                for (FuzzyOp* input : objlist_items<FuzzyOp>(node->inputs)) {
                    if (!add_output(input, node)) {
                        return false;
                    }
                }
            }
            for (FuzzyOp* node : objlist_items<FuzzyOp>(rs->nodes)) {
                mark_sorted(node);
            }
            sorted_now(rs);
            return true;
        }
        // The new inputs are sources in R, so only R's lists grow here.
        if (gained) {
            for (FuzzyOp* input : objlist_items<FuzzyOp>(a->inputs)) {
                if (!add_output(input, a)) {
                    return false;
                }
            }
        }
        sorted_now(rs);
        return true;
    }

    static bool before(const void* x, const void* y) {
        const auto* a = static_cast<const FuzzyOp*>(x);
        const auto* b = static_cast<const FuzzyOp*>(y);
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    }

    // Sorts the cells of `list` up to and including `last`, stably by
    // (row, col), as the model's sort would.
    static void sort_up_to(ObjList* list, const ObjNode* last) {
        if (!list || !last) {
            return;
        }
        // Most lists are in order already.
        bool in_order = true;
        for (const ObjNode* cell = list->head; cell != last && in_order; cell = cell->next) {
            in_order = !before(cell->next->data, cell->data);
        }
        if (in_order) {
            return;
        }
        std::vector<void*> items;
        for (ObjNode* cell = list->head;; cell = cell->next) {
            items.push_back(cell->data);
            if (cell == last) {
                break;
            }
        }
        std::stable_sort(items.begin(), items.end(), before);
        std::size_t i = 0;
        for (ObjNode* cell = list->head; i < items.size(); cell = cell->next) {
            cell->data = items[i++];
        }
    }

    void finish_sorts() {
        for (auto& [node, up_to] : sorted_up_to_) {
            auto* n = const_cast<FuzzyOp*>(node);
            sort_up_to(n->inputs, up_to.inputs);
            sort_up_to(n->outputs, up_to.outputs);
        }
    }

    std::unordered_map<const FuzzyOp*, NodeSet> inputs_;
    std::unordered_map<const FuzzyOp*, NodeSet> outputs_;
    std::unordered_map<const RuleSet*, std::unordered_map<const Member*, FuzzyOp*>> member_nodes_;
    std::unordered_set<const RuleSet*> passed_;
    // Nodes whose lists were appended to since their last sort, and by
    // their rule sets.
    std::unordered_set<const FuzzyOp*> grown_;
    std::unordered_map<const RuleSet*, std::vector<FuzzyOp*>> grown_by_rule_set_;
    std::unordered_map<const FuzzyOp*, SortedUpTo> sorted_up_to_;
};

}  // namespace

bool link_rebuild(Project* project) {
    return LinkRebuild().run(project);
}
