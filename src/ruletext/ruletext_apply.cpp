#include "ruletext/ruletext_apply.h"

#include <cstring>
#include <deque>
#include <unordered_set>

#include "model/ruleset.h"
#include "ruletext/c_numeric.h"
#include "ruletext/ruletext_parser.h"

namespace {

bool same_name(const char* field, std::size_t bytes, const char* name) {
    const std::size_t length = strnlen(field, bytes);
    return std::strlen(name) == length && std::memcmp(field, name, length) == 0;
}

// Name lookups, the same for both passes.
class LookupActions : public RuleActions {
  public:
    explicit LookupActions(RuleSet* rule_set) : rule_set_(rule_set) {}

    Variable* find_variable(const char* name) override {
        for (const ObjList* variables : {rule_set_->inputs, rule_set_->outputs}) {
            for (Variable* variable : objlist_items<Variable>(variables)) {
                if (variable && same_name(variable->name, sizeof variable->name, name)) {
                    return variable;
                }
            }
        }
        return nullptr;
    }

    FuzzyOp* find_attribute(Variable* variable, const char* name) override {
        if (!variable) {
            return nullptr;
        }
        for (Member* member : objlist_items<Member>(variable->members)) {
            if (member && same_name(member->name, sizeof member->name, name)) {
                return ruleset_member_node(rule_set_, member);
            }
        }
        return nullptr;
    }

  protected:
    RuleSet* rule_set_;
};

// The check pass: touches nothing, but refuses everything the build would
// fail on, so that a refused text leaves the rules as they were. Operator
// and weight results are stand-ins of operator role, one per result, so
// that "the same operand twice" compares like the built nodes would.
class CheckActions : public LookupActions {
  public:
    using LookupActions::LookupActions;

    FuzzyOp* weight(FuzzyOp* operand, double, bool in_condition) override {
        // Built, the weighting node would feed the output attribute and
        // stand for nothing in the condition.
        if (in_condition && operand->role == ROLE_OUTPUT) {
            return nullptr;
        }
        return stand_in();
    }

    FuzzyOp* combine(std::int16_t, FuzzyOp* left, FuzzyOp* right) override {
        if (left == right || left->role == ROLE_OUTPUT || right->role == ROLE_OUTPUT) {
            return nullptr;
        }
        return stand_in();
    }

    bool rule(FuzzyOp*, FuzzyOp*) override { return true; }

  private:
    FuzzyOp* stand_in() {
        FuzzyOp& node = stand_ins_.emplace_back();
        node.kind = NODE_OPERATOR;
        node.role = ROLE_OPERATOR;
        return &node;
    }

    std::deque<FuzzyOp> stand_ins_;
};

// The build pass: makes the operator nodes and edges. The edges into
// operators are made without sorting the nodes' lists each time (a long
// list would be walked once per edge); sort_lists sorts them once at the
// end, to the same order.
class BuildActions : public LookupActions {
  public:
    using LookupActions::LookupActions;

    void sort_lists() {
        for (FuzzyOp* n : linked_) {
            node_sort_lists(n);
        }
    }

    FuzzyOp* weight(FuzzyOp* operand, double factor, bool) override {
        FuzzyOp* node = ruleset_add_operator(rule_set_, OP_WEIGHT, factor);
        if (!node) {
            return nullptr;
        }
        // On an output attribute the weight sits between the rule and the
        // attribute; elsewhere it weighs its operand.
        const std::int16_t status =
            operand->role == ROLE_OUTPUT ? node_link(operand, node) : link(node, operand);
        if (status != MODEL_OK) {
            drop(node);
            return nullptr;
        }
        return node;
    }

    FuzzyOp* combine(std::int16_t op_type, FuzzyOp* left, FuzzyOp* right) override {
        FuzzyOp* node = ruleset_add_operator(rule_set_, op_type);
        if (!node) {
            return nullptr;
        }
        if (link(node, left) != MODEL_OK || link(node, right) != MODEL_OK) {
            drop(node);
            return nullptr;
        }
        return node;
    }

    bool rule(FuzzyOp* condition, FuzzyOp* conclusion) override {
        // A weighted conclusion on an input attribute already has that
        // attribute as its input; the rule is left out like an unweighted one.
        if (conclusion->kind == NODE_OPERATOR && conclusion->op_type == OP_WEIGHT &&
            !objlist_is_empty(conclusion->inputs)) {
            return true;
        }
        // A refused connection just leaves the rule out; running out of
        // memory fails the build instead of losing the rule unseen.
        return node_link(conclusion, condition) != MODEL_NOMEM;
    }

  private:
    std::int16_t link(FuzzyOp* target, FuzzyOp* source) {
        const std::int16_t status = node_link_unsorted(target, source);
        if (status == MODEL_OK) {
            linked_.insert(target);
            linked_.insert(source);
        }
        return status;
    }

    void drop(FuzzyOp* node) {
        linked_.erase(node);
        node_delete(rule_set_, node);
    }

    std::unordered_set<FuzzyOp*> linked_;
};

}  // namespace

std::int16_t ruletext_apply(RuleSet* rule_set, const char* text, std::size_t* failed_at) {
    if (!rule_set || !text) {
        return 0;
    }
    CNumericScope c_numbers;
    {
        CheckActions check(rule_set);
        if (!parse_rules(text, check, failed_at)) {
            return 0;
        }
    }
    ruleset_clear_network(rule_set);
    BuildActions build(rule_set);
    if (!parse_rules(text, build)) {
        ruleset_clear_network(rule_set);
        return 0;
    }
    build.sort_lists();
    return ruleset_simplify(rule_set);
}
