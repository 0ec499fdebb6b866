#include "engine/operators.h"

#include "engine/grade.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

inline Grade input_grade(const ObjNode* n) {
    return static_cast<const FuzzyOp*>(n->data)->grade;
}

inline const ObjNode* first(const ObjList* list) {
    return list ? list->head : nullptr;
}

const char* rule_set_name(const FuzzyOp* node) {
    return node && node->rule_set ? node->rule_set->name : "";
}

void report(std::int16_t code, const FuzzyOp* node) {
    error_box_context_main(code, ERR_CTX_SIMULATION, rule_set_name(node));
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
constexpr int kMaxDepth = 32768;
Frame stack[kMaxDepth];
int stack_top = 0;

}  // namespace

Grade engine_full_scale() {
    return static_cast<Grade>(grade_levels - 1);
}

Grade op_and(const ObjList* inputs, Grade S) {
    Grade a = S;
    for (const ObjNode* n = first(inputs); n; n = n->next) {
        const Grade x = input_grade(n);
        if (x < a) {
            a = x;
        }
    }
    return a;
}

Grade op_or(const ObjList* inputs, Grade) {
    Grade a = 0;
    for (const ObjNode* n = first(inputs); n; n = n->next) {
        const Grade x = input_grade(n);
        if (a < x) {
            a = x;
        }
    }
    return a;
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
    *result = grade_from_real(static_cast<double>(input_grade(n)) * factor + 0.5, S);
    return true;
}

Grade op_average(const ObjList* inputs, Grade) {
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    for (const ObjNode* n = first(inputs); n; n = n->next) {
        sum += input_grade(n);
        ++count;
    }
    if (count >= 2) {
        sum /= count;
    }
    return static_cast<Grade>(sum & 0xFFFFu);
}

Grade op_product(const ObjList* inputs, Grade S) {
    Grade a = S;
    for (const ObjNode* n = first(inputs); n; n = n->next) {
        a = grade_mul(input_grade(n), a, S);
    }
    return a;
}

Grade op_sum(const ObjList* inputs, Grade S) {
    Grade a = 0;
    for (const ObjNode* n = first(inputs); n; n = n->next) {
        const Grade x = input_grade(n);
        a = static_cast<Grade>(a + x - grade_mul(x, a, S));
    }
    return a;
}

Grade op_gamma(const ObjList* inputs, double gamma, Grade S) {
    Grade r = S;
    if (gamma != 1.0) {
        r = grade_pow(op_product(inputs, S), 1.0 - gamma, S);
    }
    if (gamma != 0.0) {
        Grade c = S;
        for (const ObjNode* n = first(inputs); n; n = n->next) {
            const Grade complement = static_cast<Grade>(S - input_grade(n));
            c = grade_mul(grade_pow(complement, gamma, S), c, S);
        }
        r = grade_mul(r, static_cast<Grade>(S - c), S);
    }
    return r;
}

bool evaluate_node(FuzzyOp* root) {
    const Grade S = engine_full_scale();
    const int base = stack_top;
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
        bool ok_flat = false;
        if (node->kind == NODE_OPERATOR && evaluate_flat(node, S, &ok_flat)) {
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
        --stack_top;
    }
    stack_top = base;
    return ok;
}
