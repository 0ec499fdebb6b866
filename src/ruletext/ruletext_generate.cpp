#include "ruletext/ruletext_generate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "ruletext/c_numeric.h"
#include "ruletext/ruletext_parser.h"

namespace {

// One rule: a connection into an output attribute node of the rule set.
// Lives in RuleSet::aux for one run; freed by objlist_clear_all.
struct RulePair {
    FuzzyOp* conclusion;
    FuzzyOp* source;
};

// The order numbers found in and below a node: ascending, distinct, > 0.
using Key = std::vector<std::int16_t>;

// Where the text goes during one run. `remaining` counts the characters
// still free, the terminator included.
struct Output {
    char* pos = nullptr;
    std::int32_t remaining = 0;
    bool overflow = false;
};

Output out;

// objlist_sort's comparison takes no argument, so the key caches of the
// running generation are reached through these.
std::unordered_map<const FuzzyOp*, Key>* node_keys = nullptr;
std::unordered_map<const RulePair*, Key>* rule_keys = nullptr;

std::string name_text(const char* field, std::size_t bytes) {
    return std::string(field, strnlen(field, bytes));
}

__attribute__((format(printf, 1, 2))) std::string format_piece(const char* format, ...) {
    // Measured first, so that no number (a weight of 1e300 printed with
    // "%lf" has 300 digits) can overrun a fixed buffer or be cut.
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string piece;
    if (length > 0) {
        piece.resize(static_cast<std::size_t>(length));
        std::vsnprintf(piece.data(), piece.size() + 1, format, again);
    }
    va_end(again);
    return piece;
}

// Appends a whole piece or, when it does not fit with the terminator,
// nothing; from then on nothing more is appended.
void append(const std::string& piece) {
    if (out.overflow) {
        return;
    }
    if (static_cast<std::int64_t>(piece.size()) < out.remaining) {
        std::memcpy(out.pos, piece.c_str(), piece.size() + 1);
        out.pos += piece.size();
        out.remaining -= static_cast<std::int32_t>(piece.size());
    } else {
        out.overflow = true;
    }
}

bool is_weighting(const FuzzyOp* node) {
    return node->kind == NODE_OPERATOR && node->op_type == OP_WEIGHT;
}

std::string weight_prefix(const FuzzyOp* node) {
    return format_piece("%lf * ", node->param);
}

std::string operator_word(const FuzzyOp* node) {
    switch (node->op_type) {
        case OP_AND:
            return " UND ";
        case OP_OR:
            return " ODER ";
        case OP_AVERAGE:
            return " MWRT ";
        case OP_PRODUCT:
            return " MAL ";
        case OP_SUM:
            return " PLUS ";
        case OP_GAMMA:
            return format_piece(" GAMMA[%.3lf] ", node->param);
        default:
            return " ??? ";
    }
}

// "(Variable IST Attribut)" of an attribute node.
bool append_condition(const FuzzyOp* node) {
    const Member* member = node->member;
    if (!member || !member->variable) {
        return false;
    }
    append("(" + name_text(member->variable->name, sizeof member->variable->name) + " IST " +
           name_text(member->name, sizeof member->name) + ")");
    return true;
}

// Appends the rule set's empty aux list's pairs: every connection into the
// output attribute nodes, by output variable, attribute and source order.
bool collect_rules(RuleSet* rule_set) {
    for (Variable* variable : objlist_items<Variable>(rule_set->outputs)) {
        for (Member* member : objlist_items<Member>(variable->members)) {
            FuzzyOp* conclusion = ruleset_member_node(rule_set, member);
            if (!conclusion) {
                return false;
            }
            for (FuzzyOp* source : objlist_items<FuzzyOp>(member->sources)) {
                if (!source || source->rule_set != rule_set) {
                    continue;
                }
                auto* pair = static_cast<RulePair*>(mem_alloc(sizeof(RulePair)));
                if (!pair) {
                    return false;
                }
                pair->conclusion = conclusion;
                pair->source = source;
                if (!objlist_append(rule_set->aux, pair)) {
                    mem_free(pair);
                    return false;
                }
            }
        }
    }
    return true;
}

// 0 for the attribute nodes of every connected variable; stops at the first
// attribute without node.
void clear_order_numbers(const RuleSet* rule_set) {
    for (const ObjList* variables : {rule_set->inputs, rule_set->outputs}) {
        for (Variable* variable : objlist_items<Variable>(variables)) {
            for (Member* member : objlist_items<Member>(variable->members)) {
                FuzzyOp* node = ruleset_member_node(rule_set, member);
                if (!node) {
                    return;
                }
                node->order_no = 0;
            }
        }
    }
}

void number_variables(const RuleSet* rule_set, const ObjList* variables) {
    std::int16_t next = 1;
    for (Variable* variable : objlist_items<Variable>(variables)) {
        for (Member* member : objlist_items<Member>(variable->members)) {
            FuzzyOp* node = ruleset_member_node(rule_set, member);
            if (!node) {
                return;
            }
            node->order_no = next;
            next = static_cast<std::int16_t>(next + 1);
        }
    }
}

// Numbers the attributes of the first output, the first input and the last
// input variable 1, 2, 3, ...; only these take part in the ordering.
bool number_attributes(const RuleSet* rule_set) {
    ObjList* order = objlist_create();
    if (!order) {
        return false;
    }
    bool ok = true;
    if (void* first_output = objlist_first(rule_set->outputs)) {
        ok = objlist_append(order, first_output) != 0;
    }
    if (void* first_input = objlist_first(rule_set->inputs); ok && first_input) {
        ok = objlist_append(order, first_input) != 0;
    }
    if (ok && objlist_count(rule_set->inputs) >= 2) {
        ok = objlist_append(order, objlist_last(rule_set->inputs)) != 0;
    }
    if (ok) {
        number_variables(rule_set, order);
    }
    objlist_destroy(order);
    return ok;
}

Key key_union(const Key& a, const Key& b) {
    Key both;
    both.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

// How deep the generator walks a rule graph. Text nests at most
// kRuleNestingMax groups, so every graph the parser builds fits well inside;
// a deeper one (from a damaged or foreign file) fails the generation instead
// of exhausting the stack.
constexpr std::size_t kWalkDepthMax = 4 * kRuleNestingMax;

const Key& node_key(const FuzzyOp* node, std::size_t depth = 0) {
    static const Key too_deep;
    if (depth > kWalkDepthMax) {
        return too_deep;
    }
    auto found = node_keys->find(node);
    if (found != node_keys->end()) {
        return found->second;
    }
    // The empty entry first: a node met again below itself adds nothing.
    Key& key = (*node_keys)[node];
    Key computed;
    if (node->kind == NODE_ATTRIBUTE) {
        if (node->order_no > 0) {
            computed.push_back(node->order_no);
        }
    } else {
        for (const FuzzyOp* input : objlist_items<FuzzyOp>(node->inputs)) {
            if (input) {
                computed = key_union(computed, node_key(input, depth + 1));
            }
        }
    }
    key = std::move(computed);
    return key;
}

const Key& rule_key(const RulePair* pair) {
    auto found = rule_keys->find(pair);
    if (found != rule_keys->end()) {
        return found->second;
    }
    Key own;
    if (pair->conclusion->order_no > 0) {
        own.push_back(pair->conclusion->order_no);
    }
    Key key = pair->source ? key_union(own, node_key(pair->source)) : own;
    return (*rule_keys)[pair] = std::move(key);
}

// Compares two keys number by number; when one runs out first, the one that
// still has numbers comes first. > 0 when a comes after b.
std::int16_t key_order(const Key& a, const Key& b) {
    for (std::size_t i = 0;; ++i) {
        const bool a_done = i >= a.size();
        const bool b_done = i >= b.size();
        if (a_done && b_done) {
            return 0;
        }
        if (a_done) {
            return 1;
        }
        if (b_done) {
            return -1;
        }
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
}

std::int16_t compare_rules(void* a, void* b) {
    return key_order(rule_key(static_cast<const RulePair*>(a)),
                     rule_key(static_cast<const RulePair*>(b)));
}

std::int16_t compare_nodes(void* a, void* b) {
    return key_order(node_key(static_cast<const FuzzyOp*>(a)),
                     node_key(static_cast<const FuzzyOp*>(b)));
}

// Sorts the rules and, for good, the inputs of every operator node.
void sort_rules(RuleSet* rule_set) {
    std::unordered_map<const FuzzyOp*, Key> node_cache;
    std::unordered_map<const RulePair*, Key> rule_cache;
    node_keys = &node_cache;
    rule_keys = &rule_cache;
    objlist_sort(rule_set->aux, compare_rules);
    for (FuzzyOp* node : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (node && node->kind == NODE_OPERATOR) {
            objlist_sort(node->inputs, compare_nodes);
        }
    }
    node_keys = nullptr;
    rule_keys = nullptr;
}

struct Printer {
    // A path through more nodes than the rule set has runs in a cycle.
    std::size_t depth_limit;

    bool expression(const FuzzyOp* node, std::size_t depth) {
        if (!node || depth > depth_limit) {
            return false;
        }
        if (node->kind == NODE_ATTRIBUTE) {
            return append_condition(node);
        }
        if (node->kind != NODE_OPERATOR) {
            return false;
        }
        if (is_weighting(node)) {
            append(weight_prefix(node));
            return grouped(static_cast<const FuzzyOp*>(objlist_first(node->inputs)), depth);
        }
        if (objlist_is_empty(node->inputs)) {
            return false;
        }
        bool first = true;
        for (const FuzzyOp* input : objlist_items<FuzzyOp>(node->inputs)) {
            if (!first) {
                append(operator_word(node));
            }
            if (!input) {
                return false;
            }
            bool ok;
            if (input->kind == NODE_ATTRIBUTE) {
                ok = append_condition(input);
            } else if (first && is_weighting(input)) {
                ok = expression(input, depth + 1);
            } else {
                ok = grouped(input, depth);
            }
            if (!ok) {
                return false;
            }
            first = false;
        }
        return true;
    }

    // "(" comes first: a missing node fails with the "(" already written.
    bool grouped(const FuzzyOp* node, std::size_t depth) {
        append("(");
        if (!expression(node, depth + 1)) {
            return false;
        }
        append(")");
        return true;
    }

    bool rule(const RulePair* pair) {
        append("WENN ");
        const FuzzyOp* weighting = nullptr;
        const FuzzyOp* condition = pair->source;
        if (condition && is_weighting(condition)) {
            weighting = condition;
            condition = static_cast<const FuzzyOp*>(objlist_first(condition->inputs));
        }
        if (!expression(condition, 0)) {
            return false;
        }
        append("\r\n\tDANN ");
        if (weighting) {
            append(weight_prefix(weighting));
        }
        if (!append_condition(pair->conclusion)) {
            return false;
        }
        append("\r\n\r\n");
        return true;
    }
};

bool print_rules(const RuleSet* rule_set) {
    std::size_t node_count = 0;
    for (const FuzzyOp* node : objlist_items<FuzzyOp>(rule_set->nodes)) {
        (void)node;
        ++node_count;
    }
    Printer printer{std::min(node_count + 1, kWalkDepthMax)};
    for (const RulePair* pair : objlist_items<RulePair>(rule_set->aux)) {
        if (!printer.rule(pair)) {
            return false;
        }
    }
    return true;
}

bool generate(RuleSet* rule_set) {
    if (!collect_rules(rule_set)) {
        return false;
    }
    clear_order_numbers(rule_set);
    if (!number_attributes(rule_set)) {
        return false;
    }
    sort_rules(rule_set);
    return print_rules(rule_set);
}

}  // namespace

std::int16_t ruletext_generate(RuleSet* rule_set, char* buffer, std::int32_t capacity) {
    if (!rule_set || !buffer || capacity < 1) {
        return 0;
    }
    CNumericScope c_numbers;
    out = Output{buffer, capacity, false};
    buffer[0] = '\0';
    if (!rule_set->aux) {
        rule_set->aux = objlist_create();
        if (!rule_set->aux) {
            return 0;
        }
    }
    objlist_clear_all(rule_set->aux);
    const bool printed = generate(rule_set);
    objlist_clear_all(rule_set->aux);
    const bool complete = printed && !out.overflow;
    out = Output{};
    return complete ? 1 : 0;
}

bool ruletext_generate_text(RuleSet* rule_set, std::string* text) {
    constexpr std::int32_t kTextStart = 40000;
    constexpr std::int32_t kTextLimit = 1 << 28;
    std::vector<char> buffer;
    bool whole = false;
    for (std::int32_t capacity = kTextStart;; capacity *= 2) {
        buffer.assign(static_cast<std::size_t>(capacity), '\0');
        whole = ruletext_generate(rule_set, buffer.data(), capacity) != 0;
        // Only a text that nearly filled the buffer can have been cut: no
        // piece comes near 1024 characters.
        const bool cut = std::strlen(buffer.data()) + 1024 >= static_cast<std::size_t>(capacity);
        if (whole || !cut || capacity > kTextLimit / 2) {
            break;
        }
    }
    text->clear();
    for (const char* p = buffer.data(); *p; ++p) {
        if (!(p[0] == '\r' && p[1] == '\n')) {
            text->push_back(*p);
        }
    }
    return whole;
}
