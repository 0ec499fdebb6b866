#include "engine/operators.h"

#include "engine/grade.h"
#include "engine/operator_math.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

// The grades of a node list, for the shared operator arithmetic.
struct ListGrades {
    const ObjNode* n;
    Grade operator*() const { return static_cast<const FuzzyOp*>(n->data)->grade; }
    ListGrades& operator++() {
        n = n->next;
        return *this;
    }
    bool operator!=(const ListGrades& o) const { return n != o.n; }
};

inline ListGrades begin_of(const ObjList* list) {
    return ListGrades{list ? list->head : nullptr};
}
constexpr ListGrades kEnd{nullptr};

inline const ObjNode* first(const ObjList* list) {
    return list ? list->head : nullptr;
}

void report(std::int16_t code, const FuzzyOp* node) {
    error_box_context_main(code, ERR_CTX_SIMULATION,
                           node && node->rule_set ? node->rule_set->name : "");
}

// Applies the node's operator to its evaluated inputs.
bool apply_operator(FuzzyOp* node, Grade S) {
    const ObjList* in = node->inputs;
    switch (node->op_type) {
        case OP_AND:
            node->grade = op_and(in, S);
            return true;
        case OP_OR:
            node->grade = op_or(in, S);
            return true;
        case OP_WEIGHT:
            return op_weighting(in, node->param, S, &node->grade);
        case OP_AVERAGE:
            node->grade = op_average(in, S);
            return true;
        case OP_PRODUCT:
            node->grade = op_product(in, S);
            return true;
        case OP_SUM:
            node->grade = op_sum(in, S);
            return true;
        case OP_GAMMA:
            node->grade = op_gamma(in, node->param, S);
            return true;
        default:
            report(kErrUnknownOperator, node);
            return false;
    }
}

// The common rule, an operator over attribute nodes only, needs no stack.
// Takes the members' grades into the inputs (AND and OR are formed on the
// way) and applies the operator; false when some input is no plain
// attribute node, so that the general walk has to do it.
bool evaluate_flat(FuzzyOp* node, Grade S, bool* ok) {
    Grade lowest = S;
    Grade highest = 0;
    for (const ObjNode* n = first(node->inputs); n; n = n->next) {
        FuzzyOp* input = static_cast<FuzzyOp*>(n->data);
        if (!input || input->kind != NODE_ATTRIBUTE || !input->member) {
            return false;
        }
        const Grade g = input->grade = input->member->grade;
        if (g < lowest) {
            lowest = g;
        }
        if (highest < g) {
            highest = g;
        }
    }
    if (node->op_type == OP_AND) {
        node->grade = lowest;
        *ok = true;
    } else if (node->op_type == OP_OR) {
        node->grade = highest;
        *ok = true;
    } else {
        *ok = apply_operator(node, S);
    }
    return true;
}

// The explicit stack of the node walk. No acyclic path inside one rule set
// can be longer than a node list can count, so a deeper walk has met a
// cycle. One shared stack, used from its current top, keeps a nested
// evaluation (a box that runs a message loop) from clobbering an outer one.
struct Frame {
    FuzzyOp* node;
    const ObjNode* next_input;
};
constexpr int kMaxDepth = kWalkDepth;
Frame stack[kMaxDepth];
int stack_top = 0;

// Each walk stamps the operator nodes it has finished, so a node that
// several paths share is evaluated once per walk, not once per path (no
// member grade changes during a walk, so the value is the same). A nested
// walk takes a new stamp and leaves the outer one's marks alone.
std::uint64_t walk_stamp = 0;

}  // namespace

void report_unknown_element(const FuzzyOp* node) {
    report(kErrRuleSetElement, node);
}

std::uint64_t engine_walk_count() {
    return walk_stamp;
}

Grade engine_full_scale() {
    return static_cast<Grade>(grade_levels - 1);
}

Grade op_and(const ObjList* inputs, Grade S) {
    return opmath::and_of(begin_of(inputs), kEnd, S);
}

Grade op_or(const ObjList* inputs, Grade) {
    return opmath::or_of(begin_of(inputs), kEnd);
}

bool op_weighting(const ObjList* inputs, double factor, Grade S, Grade* result) {
    const ObjNode* n = first(inputs);
    if (!n) {
        *result = 0;
        return true;
    }
    if (n->next) {
        return false;
    }
    *result = opmath::weighted(*ListGrades{n}, factor, S);
    return true;
}

Grade op_average(const ObjList* inputs, Grade) {
    return opmath::average_of(begin_of(inputs), kEnd);
}

Grade op_product(const ObjList* inputs, Grade S) {
    return opmath::product_of(begin_of(inputs), kEnd, S);
}

Grade op_sum(const ObjList* inputs, Grade S) {
    return opmath::sum_of(begin_of(inputs), kEnd, S);
}

Grade op_gamma(const ObjList* inputs, double gamma, Grade S) {
    return opmath::gamma_of(begin_of(inputs), kEnd, gamma, S);
}

bool evaluate_node(FuzzyOp* root) {
    const Grade S = engine_full_scale();
    const int base = stack_top;
    const std::uint64_t stamp = ++walk_stamp;
    bool ok = true;

    // Visits one node: attribute nodes are done at once, operator nodes go
    // onto the stack to have their inputs evaluated first.
    auto visit = [&](FuzzyOp* node, const FuzzyOp* parent) -> bool {
        if (!node) {
            report(kErrRuleSetElement, parent);
            return false;
        }
        if (node->kind == NODE_ATTRIBUTE) {
            if (!node->member) {
                report(kErrRuleSetElement, node);
                return false;
            }
            node->grade = node->member->grade;
            return true;
        }
        if (node->kind == NODE_OPERATOR && node->eval_stamp == stamp) {
            return true;
        }
        bool ok_flat = false;
        if (node->kind == NODE_OPERATOR && evaluate_flat(node, S, &ok_flat)) {
            if (ok_flat) {
                node->eval_stamp = stamp;
            }
            return ok_flat;
        }
        if (node->kind != NODE_OPERATOR || stack_top == kMaxDepth) {
            report(kErrRuleSetElement, node);
            return false;
        }
        stack[stack_top++] = Frame{node, first(node->inputs)};
        return true;
    };

    if (!visit(root, root)) {
        return false;
    }
    while (stack_top > base) {
        Frame& f = stack[stack_top - 1];
        if (f.next_input) {
            FuzzyOp* input = static_cast<FuzzyOp*>(f.next_input->data);
            f.next_input = f.next_input->next;
            if (!visit(input, f.node)) {
                ok = false;
                break;
            }
            continue;
        }
        FuzzyOp* node = f.node;
        if (!apply_operator(node, S)) {
            ok = false;
            break;
        }
        node->eval_stamp = stamp;
        --stack_top;
    }
    stack_top = base;
    return ok;
}
