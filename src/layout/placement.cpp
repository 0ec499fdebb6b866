#include "layout/placement.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

constexpr std::int16_t kUnplaced = -1;
// An operator whose inputs are being visited: treated as placed, so that a
// cycle in a damaged graph cannot recurse for ever.
constexpr std::int16_t kVisiting = -2;

struct Placer {
    RuleSet* rule_set;
    std::int16_t r = 0;  // next row
    std::int16_t m = 2;  // last column

    bool owns(const FuzzyOp* n) const { return n != nullptr && n->rule_set == rule_set; }

    // Places x and, depth first, the inputs it is waiting for. An operator
    // stands one column right of its deepest operator input (attributes
    // count as column 0), so no operator shares a column with one that
    // feeds it. The walk keeps its own stack: a graph from a file may be
    // very deep.
    void visit(FuzzyOp* x) {
        struct Frame {
            FuzzyOp* node;
            const ObjNode* next;  // the input to visit next
            std::int16_t first_row;
            long deepest;  // the column of the deepest input so far
        };
        std::vector<Frame> stack;
        auto enter = [&](FuzzyOp* n) {
            if (n->kind == NODE_ATTRIBUTE) {
                if (n->role == ROLE_INPUT && n->row == kUnplaced) {
                    n->col = 0;
                    n->row = r++;
                }
                return;
            }
            if (n->kind != NODE_OPERATOR) {
                return;
            }
            if (n->row != kUnplaced) {
                // Placed before (or part of a cycle, while it is visited).
                if (!stack.empty() && n->row != kVisiting) {
                    stack.back().deepest = std::max<long>(stack.back().deepest, n->col);
                }
                return;
            }
            n->row = kVisiting;
            stack.push_back({n, n->inputs ? n->inputs->head : nullptr, r, 0});
        };
        enter(x);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next) {
                FuzzyOp* input = static_cast<FuzzyOp*>(top.next->data);
                top.next = top.next->next;
                if (owns(input)) {
                    enter(input);
                }
                continue;
            }
            FuzzyOp* n = top.node;
            const std::int16_t c = top.first_row;
            const long col = std::min<long>(top.deepest + 1, 32767);
            stack.pop_back();
            m = static_cast<std::int16_t>(std::max<long>(m, std::min<long>(col + 1, 32767)));
            if (r == c) {
                ++r;
            }
            n->col = static_cast<std::int16_t>(col);
            n->row = static_cast<std::int16_t>(c + (r - c) / 2);
            if (!stack.empty()) {
                stack.back().deepest = std::max(stack.back().deepest, col);
            }
        }
    }
};

std::int16_t clamp16(long v) {
    return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
}

}  // namespace

void place_node_cells(RuleSet* rule_set) {
    if (rule_set == nullptr) {
        return;
    }
    Placer p{rule_set};
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        n->col = 0;
        n->row = kUnplaced;
    }
    for (FuzzyOp* o : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (o->kind != NODE_ATTRIBUTE || o->role != ROLE_OUTPUT || o->row != kUnplaced ||
            o->member == nullptr) {
            continue;
        }
        const std::int16_t a = p.r;
        for (FuzzyOp* s : objlist_items<FuzzyOp>(o->member->sources)) {
            if (p.owns(s)) {
                p.visit(s);
            }
        }
        if (p.r == a) {
            ++p.r;
        }
        o->row = static_cast<std::int16_t>(a + (p.r - a) / 2);
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (n->kind == NODE_OPERATOR) {
            p.visit(n);
        }
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (n->kind == NODE_ATTRIBUTE && n->role == ROLE_INPUT && n->row == kUnplaced) {
            n->col = 0;
            n->row = p.r++;
        }
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (n->kind == NODE_ATTRIBUTE && n->role == ROLE_OUTPUT) {
            n->col = p.m;
        }
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        node_sort_lists(n);
    }
}

void place_nodes(RuleSet* rule_set, int cw, int ch) {
    if (rule_set == nullptr) {
        return;
    }
    place_node_cells(rule_set);
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        int height = n->box_height;
        if (n->window == 0 || height == 0) {
            height = n->kind == NODE_ATTRIBUTE ? 3 * ch : 2 * ch;
        }
        const long x = cw * (n->col == 0 ? 4L : 9L * n->col + 21);
        long y = ch * (4L * n->row + 2) - height / 2;
        if (n->kind == NODE_ATTRIBUTE) {
            y -= ch / 4;
        }
        n->col = clamp16(x);
        n->row = clamp16(y);
    }
}

namespace {

// The column of every variable and rule set in the flow of the rules.
struct NetColumns {
    std::map<const void*, int> column;

    int of(const void* object) const {
        const auto it = column.find(object);
        return it == column.end() ? -1 : it->second;
    }
};

NetColumns net_columns(Project* project) {
    NetColumns c;
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (objlist_is_empty(v->output_of)) {
            c.column[v] = 0;
        }
    }
    // Rule sets become ready once all their inputs are placed; a cycle leaves
    // the rest, which go after the others.
    const int count = objlist_count(project->rule_sets);
    for (int pass = 0; pass <= count; ++pass) {
        bool changed = false;
        for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
            if (c.of(r) >= 0) {
                continue;
            }
            int level = 0;
            bool ready = true;
            for (Variable* v : objlist_items<Variable>(r->inputs)) {
                const int col = c.of(v);
                if (col < 0) {
                    ready = false;
                    break;
                }
                level = std::max(level, col + 1);
            }
            if (!ready) {
                continue;
            }
            c.column[r] = level;
            changed = true;
            for (Variable* v : objlist_items<Variable>(r->outputs)) {
                c.column[v] = std::max(c.of(v), level + 1);
            }
        }
        if (!changed) {
            break;
        }
    }
    int last = 0;
    for (const auto& entry : c.column) {
        last = std::max(last, entry.second);
    }
    for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
        if (c.of(r) < 0) {
            c.column[r] = last + 1;
        }
    }
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (c.of(v) < 0) {
            c.column[v] = last + 2;
        }
    }
    return c;
}

}  // namespace

void place_rule_net(Project* project, int cw, int ch) {
    if (project == nullptr) {
        return;
    }
    const NetColumns columns = net_columns(project);
    // Variables stand in even columns, rule sets in odd ones: a variable
    // column is 26 cw wide, a rule-set column 15 cw, with 8 cw between.
    struct Entry {
        std::int16_t* x;
        std::int16_t* y;
        int height;
    };
    std::map<int, std::vector<Entry>> slots;
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        slots[2 * columns.of(v)].push_back({&v->net_x, &v->net_y, 4 * ch});
    }
    for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
        slots[2 * columns.of(r) - 1].push_back({&r->net_x, &r->net_y, 9 * ch});
    }
    int tallest = 0;
    for (const auto& [slot, entries] : slots) {
        int h = 0;
        for (const Entry& e : entries) {
            h += e.height;
        }
        tallest = std::max(tallest, h);
    }
    for (const auto& [slot, entries] : slots) {
        int h = 0;
        for (const Entry& e : entries) {
            h += e.height;
        }
        // Slot 2k is variable column k, slot 2k - 1 the rule sets before it.
        const int k = (slot + 1) / 2;
        long x = 2L * cw + k * (26L + 8 + 15 + 8) * cw;
        if (slot % 2 != 0) {
            x -= (15L + 8) * cw;
        }
        long y = ch + (tallest - h) / 2;
        for (const Entry& e : entries) {
            *e.x = clamp16(x);
            *e.y = clamp16(y);
            y += e.height;
        }
    }
}
