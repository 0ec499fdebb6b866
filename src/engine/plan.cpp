#include "engine/plan.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/defuzz_terms.h"
#include "engine/evaluation_order.h"
#include "engine/grade.h"
#include "engine/membership.h"
#include "engine/operator_math.h"
#include "engine/operators.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

using Slot = std::uint32_t;
using Copy = std::uint32_t;

// A rule over attribute nodes only: the operator node, optionally under a
// weighting node, reading the grades of `count` slots from `first` on.
struct Rule {
    double param;   // the operator's gamma
    double factor;  // the weighting's factor
    std::uint32_t first;
    std::uint32_t count;
    Copy node_copy;    // the operator node's grade
    Copy weight_copy;  // and the weighting node's
    bool weighted;
};

// An attribute node that takes its member's grade.
struct NodeWrite {
    Copy copy;
    Slot slot;
};

// One step of a compiled walk (evaluate_node's course over a graph).
enum class WalkKind : std::uint8_t {
    take,   // an attribute node takes its member's grade
    apply,  // an operator over the nodes `in_begin` … `in_end`
    fail,   // the walk stops here, showing `code` (0: silently)
};

struct WalkStep {
    WalkKind kind;
    std::int16_t op;
    std::int16_t code;
    Copy node;
    Slot slot;
    std::uint32_t in_begin;
    std::uint32_t in_end;
    double param;
    const FuzzyOp* about;  // whose rule set a failure names
};

// Consecutive sources of one attribute that are evaluated the same way.
enum class RunKind : std::uint8_t {
    rules,      // flat rules of one operator, arity and weighting
    attribute,  // an attribute node concluding directly
    walk,       // any other graph: its compiled walk
    bad,        // no node kind the evaluation knows: error 32
};

struct Run {
    RunKind kind;
    std::int16_t op;
    std::uint32_t arity;  // inputs per rule, the same for all rules of the run
    std::uint32_t rules_begin;
    std::uint32_t rules_end;
    std::uint32_t writes_begin;  // attribute nodes first met in this run
    std::uint32_t writes_end;
    const FuzzyOp* node;  // bad
    Slot slot;            // attribute
    Copy copy;            // attribute, walk: the node whose grade counts
    std::uint32_t walk_begin;
    std::uint32_t walk_end;
    std::uint32_t grid;  // rules: its Grid, or kNoGrid
};

constexpr std::uint32_t kNoGrid = 0xFFFFFFFFu;

// The rules of a run of AND rules indexed by the attributes they read: the
// k-th input of every rule is one of the attributes of position k, and the
// rules of each combination of attributes lie together. A rule with an
// input of grade 0 has the grade 0, weighted or not, and adds nothing to the
// largest grade of its attribute; so a step visits only the combinations of
// attributes whose grades are all above 0, and sets back to 0 the nodes of
// the rules the last step visited. Only for runs whose nodes no other part
// of the plan writes: the nodes of rules not visited then keep their 0.
struct Grid {
    std::uint32_t positions_begin;  // one GridPosition per input of a rule
    std::uint32_t cells_begin;      // cell c holds its rules cells[c] … cells[c + 1]
    std::uint32_t rules_begin;      // its GridRules, in the order of the cells
    std::uint32_t inputs_begin;     // and their inputs, `arity` per rule
    std::uint32_t rule_count;
    std::uint32_t lit_begin;  // where the state lists the rules it visited
    bool one_each;            // every cell holds one rule: cell c is rule c
};

// A rule of a grid, in the order of the cells, with what its visit reads.
struct GridRule {
    std::uint32_t rule;
    Copy node_copy;
    Copy weight_copy;
    Slot target;
};

struct GridPosition {
    std::uint32_t slots_begin;  // the attributes of this position, in grid_slots
    std::uint32_t slots_end;
    std::uint32_t stride;  // how far the cell index moves per attribute
    // When the attributes are some of one input's, whose table lists the
    // columns above 0 per row: that input's entry, and per row x of its
    // table the cell offsets of those columns this position has,
    // grid_row_offsets[grid_row_begin[rows_begin + x]] … up to the next
    // row's. kNoInput otherwise.
    std::uint32_t input;
    std::uint32_t rows_begin;
};

constexpr std::uint32_t kNoInput = 0xFFFFFFFFu;
constexpr std::uint32_t kNotInGrid = 0xFFFFFFFFu;

struct MemberPlan {
    Slot slot;
    std::uint32_t runs_begin;
    std::uint32_t runs_end;
};

enum class Defuzz : std::uint8_t { none, fail, cog, height, singleton_average };

struct CurvePlan {
    bool has_points;
    Slot slot;  // the member's grade
    std::uint32_t segments_begin;
    std::uint32_t segments_end;
    CurvePeak peak;  // maximum height: the curve's peak or the singleton
};

struct Entry {
    Variable* variable;
    std::int16_t kind;
    std::uint32_t value;  // the variable's value index in PlanState::values
    // Inputs: the members' slots in list order, and the table of their
    // grades per grid index (row v, one column per member), or none when
    // some curve leaves a gap or the table would be too big.
    std::vector<Slot> slots;
    std::vector<Grade> table;
    // Per row of the table its columns above 0: active_cols[active_begin[v]]
    // … active_cols[active_begin[v + 1]].
    std::vector<std::uint32_t> active_begin;
    std::vector<std::uint32_t> active_cols;
    std::uint16_t resolution;
    // Outputs.
    std::uint32_t members_begin;
    std::uint32_t members_end;
    Defuzz defuzz;
    bool right;
    std::uint32_t curves_begin;  // one CurvePlan per member, list order
    // A pure entry holds flat rules only, none with side effects (the gamma
    // powers may show a message), over distinct attributes: nothing in it
    // can fail or be seen before it ends, so its rules run as one batch of
    // runs across attributes, each rule raising its attribute's slot.
    bool pure;
    std::uint32_t batch_begin;
    std::uint32_t batch_end;
    std::uint32_t writes_begin;
    std::uint32_t writes_end;
    // Of a pure entry, its attribute nodes split: those written by the rows
    // of their inputs' tables (RowWrites sparse_begin … sparse_end) and the
    // others (dense_writes dense_begin … dense_end).
    std::uint32_t sparse_begin;
    std::uint32_t sparse_end;
    std::uint32_t dense_begin;
    std::uint32_t dense_end;
};

// The attribute nodes one entry writes of one input with a table, one node
// per column. A node whose column is 0 in the row it holds and in the row
// of this step stays 0: a step writes the nodes of the columns above 0 in
// either row, `width` per row (a row with fewer repeats a node: writing a
// node twice changes nothing). Only for nodes no other part of the plan
// writes; PlanState::attribute_rows keeps the row each group holds.
struct RowWrites {
    std::uint32_t input;       // the input's entry
    std::uint32_t rows_begin;  // row x: row_writes_of[rows_begin + x * width] …
    std::uint32_t width;
    std::uint32_t all_begin;  // every node of the group, in row_writes_of
    std::uint32_t all_end;
};

// Larger tables stop paying for themselves.
constexpr std::size_t kMaxTable = std::size_t{1} << 18;

// Runs of up to this many rules store every result.
constexpr std::uint32_t kShortRun = 256;

}  // namespace

struct Plan {
    const Project* project = nullptr;
    std::uint64_t revision = 0;
    Grade S = 0;

    std::vector<Entry> entries;
    std::vector<Member*> slot_members;  // the member whose grade each slot holds
    std::vector<Slot> preload;          // slots read before the step writes them
    std::vector<Slot> inputs;           // rule inputs
    std::vector<Rule> rules;
    std::vector<Slot> rule_targets;  // each rule's attribute slot (batches)
    std::vector<Copy> rule_copies;   // each rule's operator node
    // Every node an evaluation writes, with its grade in PlanState::nodes.
    // A rule of a long run compares with that grade and stores into the
    // node only what changed, so the nodes of rules that do not fire stay
    // untouched (a short run stores every result).
    std::vector<FuzzyOp*> copy_nodes;
    std::vector<Run> batch;
    std::vector<NodeWrite> writes;
    std::vector<NodeWrite> dense_writes;
    std::vector<RowWrites> row_writes;  // each with its row in PlanState::attribute_rows
    std::vector<NodeWrite> row_writes_of;
    std::vector<Run> runs;
    std::vector<WalkStep> walk;
    std::vector<Copy> walk_inputs;
    std::vector<Grid> grids;
    std::vector<GridPosition> grid_positions;
    std::vector<Slot> grid_slots;
    std::vector<std::uint32_t> grid_row_begin;
    std::vector<std::uint32_t> grid_row_offsets;
    std::vector<std::uint32_t> grid_cells;
    std::vector<GridRule> grid_rules;
    std::vector<Slot> grid_inputs;        // each grid rule's inputs, `arity` of them
    std::uint32_t grid_lit_size = 0;      // the rules of all grids
    std::uint32_t grid_scratch_size = 0;  // the most attributes of one grid
    std::vector<MemberPlan> members;
    std::vector<CurvePlan> curves;
    std::vector<CogClip> segments;           // of non-zero width
    std::vector<double> singleton_x;         // per curve, singleton average
    std::vector<Variable*> value_variables;  // the variable of each value
    std::size_t input_count = 0;
    std::vector<Variable*> input_variables;
    std::vector<Variable*> output_variables;  // final outputs, project order
    std::vector<std::uint32_t> output_values;

    std::unordered_map<const Member*, Slot> slot_index;
    std::unordered_map<const FuzzyOp*, Copy> copy_index;
    std::unordered_map<const Variable*, std::uint32_t> value_index;
};

namespace {

// --- building ---------------------------------------------------------

// The nodes actually in the list (the count field of a damaged file may
// say otherwise).
std::uint32_t length(const ObjList* list) {
    std::uint32_t n = 0;
    for (const ObjNode* i = list ? list->head : nullptr; i; i = i->next) {
        ++n;
    }
    return n;
}

bool plain_attribute(const FuzzyOp* n) {
    return n && n->kind == NODE_ATTRIBUTE && n->member;
}

class Builder {
  public:
    explicit Builder(Plan& p) : p_(p) {}

    Copy copy_of(FuzzyOp* n) {
        const auto [it, fresh] =
            p_.copy_index.try_emplace(n, static_cast<Copy>(p_.copy_nodes.size()));
        if (fresh) {
            p_.copy_nodes.push_back(n);
        }
        return it->second;
    }

    Slot slot_of(Member* m) {
        const auto [it, fresh] =
            p_.slot_index.try_emplace(m, static_cast<Slot>(p_.slot_members.size()));
        if (fresh) {
            p_.slot_members.push_back(m);
        }
        return it->second;
    }

    std::uint32_t value_of(Variable* v) {
        const auto [it, fresh] =
            p_.value_index.try_emplace(v, static_cast<std::uint32_t>(p_.value_variables.size()));
        if (fresh) {
            p_.value_variables.push_back(v);
        }
        return it->second;
    }

    void add_input(Variable* v) {
        Entry e{};
        e.variable = v;
        e.kind = VAR_INPUT;
        e.value = value_of(v);
        e.resolution = v->resolution;
        std::vector<const Member*> ms;
        for (Member* m : objlist_items<Member>(v->members)) {
            ms.push_back(m);
            e.slots.push_back(slot_of(m));
        }
        bool complete =
            e.resolution > 0 && !ms.empty() && std::size_t{e.resolution} * ms.size() <= kMaxTable;
        for (const Member* m : ms) {
            complete = complete && m->points;
        }
        if (complete) {
            e.table.resize(std::size_t{e.resolution} * ms.size());
            for (std::uint32_t x = 0; complete && x < e.resolution; ++x) {
                for (std::size_t k = 0; complete && k < ms.size(); ++k) {
                    complete = curve_grade_at(ms[k]->points, static_cast<std::uint16_t>(x),
                                              &e.table[x * ms.size() + k]);
                }
            }
            if (!complete) {
                e.table.clear();
            }
        }
        if (!e.table.empty()) {
            for (std::size_t x = 0; x < e.resolution; ++x) {
                e.active_begin.push_back(static_cast<std::uint32_t>(e.active_cols.size()));
                for (std::size_t k = 0; k < ms.size(); ++k) {
                    if (e.table[x * ms.size() + k] != 0) {
                        e.active_cols.push_back(static_cast<std::uint32_t>(k));
                    }
                }
            }
            e.active_begin.push_back(static_cast<std::uint32_t>(e.active_cols.size()));
        }
        p_.entries.push_back(std::move(e));
    }

    void add_output(Variable* v) {
        Entry e{};
        e.variable = v;
        e.kind = v->kind;
        e.value = value_of(v);
        e.resolution = v->resolution;
        own_.clear();
        for (Member* m : objlist_items<Member>(v->members)) {
            own_.insert(m);
        }
        written_.clear();
        e.members_begin = static_cast<std::uint32_t>(p_.members.size());
        const auto runs_begin = static_cast<std::uint32_t>(p_.runs.size());
        e.writes_begin = static_cast<std::uint32_t>(p_.writes.size());
        std::unordered_set<Slot> targets;
        e.pure = true;
        for (Member* m : objlist_items<Member>(v->members)) {
            open_run_ = false;
            MemberPlan mp{slot_of(m), static_cast<std::uint32_t>(p_.runs.size()), 0};
            target_ = mp.slot;
            e.pure = targets.insert(mp.slot).second && e.pure;
            for (FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
                add_source(s);
            }
            mp.runs_end = static_cast<std::uint32_t>(p_.runs.size());
            p_.members.push_back(mp);
        }
        e.members_end = static_cast<std::uint32_t>(p_.members.size());
        e.writes_end = static_cast<std::uint32_t>(p_.writes.size());
        for (std::uint32_t i = runs_begin; i < p_.runs.size(); ++i) {
            e.pure = e.pure && p_.runs[i].kind == RunKind::rules && p_.runs[i].op != OP_GAMMA;
        }
        e.batch_begin = e.batch_end = static_cast<std::uint32_t>(p_.batch.size());
        if (e.pure) {
            // Neighbouring runs of one shape join; their rules lie together.
            for (std::uint32_t i = runs_begin; i < p_.runs.size(); ++i) {
                const Run& r = p_.runs[i];
                if (p_.batch.size() > e.batch_begin) {
                    Run& last = p_.batch.back();
                    if (last.op == r.op && last.arity == r.arity &&
                        last.rules_end == r.rules_begin &&
                        p_.rules[last.rules_begin].weighted == p_.rules[r.rules_begin].weighted) {
                        last.rules_end = r.rules_end;
                        continue;
                    }
                }
                p_.batch.push_back(r);
            }
            e.batch_end = static_cast<std::uint32_t>(p_.batch.size());
        }
        if (v->kind == VAR_OUTPUT) {
            plan_defuzz(v, &e);
        }
        p_.entries.push_back(std::move(e));
    }

  private:
    bool plain_input(const FuzzyOp* n) const {
        return plain_attribute(n) && !own_.count(n->member);
    }

    // An operator over plain attribute nodes (a weighting with at most one);
    // inputs that are members of the variable being evaluated change during
    // its evaluation and are left to the walk.
    bool flat(const FuzzyOp* n) const {
        if (!n || n->kind != NODE_OPERATOR || n->op_type < 0 || n->op_type >= kOpTypeCount) {
            return false;
        }
        if (n->op_type == OP_WEIGHT && length(n->inputs) > 1) {
            return false;
        }
        for (const FuzzyOp* i : objlist_items<FuzzyOp>(n->inputs)) {
            if (!plain_input(i)) {
                return false;
            }
        }
        return true;
    }

    // A run of one source that is not a flat rule.
    Run& add_single(RunKind kind, FuzzyOp* s) {
        Run r{};
        r.kind = kind;
        r.node = s;
        r.grid = kNoGrid;
        p_.runs.push_back(r);
        open_run_ = false;
        return p_.runs.back();
    }

    void walk_step(const WalkStep& s) { p_.walk.push_back(s); }

    void walk_fail(std::int16_t code, const FuzzyOp* about) {
        WalkStep s{};
        s.kind = WalkKind::fail;
        s.code = code;
        s.about = about;
        walk_step(s);
    }

    void walk_take(FuzzyOp* n) {
        WalkStep s{};
        s.kind = WalkKind::take;
        s.node = copy_of(n);
        s.slot = slot_of(n->member);
        walk_step(s);
    }

    // The operator of `n` over its inputs; false where evaluate_node's
    // operator fails: an unknown one (error 31), a weighting of several
    // inputs (silently).
    bool walk_apply(FuzzyOp* n) {
        if (n->op_type < 0 || n->op_type >= kOpTypeCount) {
            walk_fail(kErrUnknownOperator, n);
            return false;
        }
        if (n->op_type == OP_WEIGHT && length(n->inputs) > 1) {
            walk_fail(0, n);
            return false;
        }
        WalkStep s{};
        s.kind = WalkKind::apply;
        s.op = n->op_type;
        s.node = copy_of(n);
        s.param = n->param;
        s.about = n;
        s.in_begin = static_cast<std::uint32_t>(p_.walk_inputs.size());
        for (FuzzyOp* i : objlist_items<FuzzyOp>(n->inputs)) {
            p_.walk_inputs.push_back(copy_of(i));
        }
        s.in_end = static_cast<std::uint32_t>(p_.walk_inputs.size());
        walk_step(s);
        return true;
    }

    // The course evaluate_node takes over `root` as a sequence of steps:
    // which attribute nodes take their grades, which operators are applied
    // to which nodes and where the walk fails. It depends on the graph
    // alone, never on grades, so it can be laid down once.
    void compile_walk(FuzzyOp* root, Run* run) {
        run->walk_begin = static_cast<std::uint32_t>(p_.walk.size());
        run->copy = copy_of(root);
        std::unordered_set<const FuzzyOp*> done;
        struct Frame {
            FuzzyOp* node;
            const ObjNode* next;
        };
        std::vector<Frame> stack;
        auto visit = [&](FuzzyOp* node, const FuzzyOp* parent) -> bool {
            if (!node) {
                walk_fail(kErrRuleSetElement, parent);
                return false;
            }
            if (node->kind == NODE_ATTRIBUTE) {
                if (!node->member) {
                    walk_fail(kErrRuleSetElement, node);
                    return false;
                }
                walk_take(node);
                return true;
            }
            if (node->kind == NODE_OPERATOR && done.count(node)) {
                return true;
            }
            if (node->kind == NODE_OPERATOR) {
                bool all_plain = true;
                for (const FuzzyOp* i : objlist_items<FuzzyOp>(node->inputs)) {
                    all_plain = all_plain && plain_attribute(i);
                }
                if (all_plain) {
                    for (FuzzyOp* i : objlist_items<FuzzyOp>(node->inputs)) {
                        walk_take(i);
                    }
                    if (!walk_apply(node)) {
                        return false;
                    }
                    done.insert(node);
                    return true;
                }
            }
            if (node->kind != NODE_OPERATOR || stack.size() == kWalkDepth) {
                walk_fail(kErrRuleSetElement, node);
                return false;
            }
            stack.push_back(Frame{node, node->inputs ? node->inputs->head : nullptr});
            return true;
        };
        bool ok = visit(root, root);
        while (ok && !stack.empty()) {
            const std::size_t top = stack.size() - 1;
            if (stack[top].next) {
                FuzzyOp* input = static_cast<FuzzyOp*>(stack[top].next->data);
                stack[top].next = stack[top].next->next;
                ok = visit(input, stack[top].node);
                continue;
            }
            FuzzyOp* node = stack[top].node;
            if (!walk_apply(node)) {
                break;
            }
            done.insert(node);
            stack.pop_back();
        }
        run->walk_end = static_cast<std::uint32_t>(p_.walk.size());
    }

    void add_source(FuzzyOp* s) {
        if (s && s->kind == NODE_ATTRIBUTE && s->member) {
            Run& r = add_single(RunKind::attribute, s);
            r.slot = slot_of(s->member);
            r.copy = copy_of(s);
            return;
        }
        if (!s || s->kind != NODE_OPERATOR) {
            add_single(RunKind::bad, s);
            return;
        }
        FuzzyOp* node = s;
        FuzzyOp* weight = nullptr;
        if (s->op_type == OP_WEIGHT && length(s->inputs) == 1) {
            FuzzyOp* inner = static_cast<FuzzyOp*>(s->inputs->head->data);
            if (inner && inner->kind == NODE_OPERATOR && inner != s) {
                node = inner;
                weight = s;
            }
        }
        if (!flat(node)) {
            Run& r = add_single(RunKind::walk, s);
            compile_walk(s, &r);
            return;
        }
        const std::uint32_t arity = length(node->inputs);
        if (!open_run_ || p_.runs.back().op != node->op_type || p_.runs.back().arity != arity ||
            p_.rules.back().weighted != (weight != nullptr)) {
            Run r{};
            r.kind = RunKind::rules;
            r.grid = kNoGrid;
            r.op = node->op_type;
            r.arity = arity;
            r.rules_begin = r.rules_end = static_cast<std::uint32_t>(p_.rules.size());
            r.writes_begin = r.writes_end = static_cast<std::uint32_t>(p_.writes.size());
            p_.runs.push_back(r);
        }
        Rule rule{node->param,
                  weight ? weight->param : 0.0,
                  static_cast<std::uint32_t>(p_.inputs.size()),
                  arity,
                  copy_of(node),
                  weight ? copy_of(weight) : 0,
                  weight != nullptr};
        for (FuzzyOp* i : objlist_items<FuzzyOp>(node->inputs)) {
            const Slot slot = slot_of(i->member);
            p_.inputs.push_back(slot);
            if (written_.insert(i).second) {
                p_.writes.push_back(NodeWrite{copy_of(i), slot});
            }
        }
        Run& run = p_.runs.back();
        p_.rules.push_back(rule);
        p_.rule_targets.push_back(target_);
        p_.rule_copies.push_back(rule.node_copy);
        run.rules_end = static_cast<std::uint32_t>(p_.rules.size());
        run.writes_end = static_cast<std::uint32_t>(p_.writes.size());
        open_run_ = true;
    }

    void plan_defuzz(Variable* v, Entry* e) {
        const std::int16_t method = v->defuzzify_method;
        const bool known_method =
            method == DEFUZZ_COG || method == DEFUZZ_MAX_LEFT || method == DEFUZZ_MAX_RIGHT;
        const bool singletons = v->curve_type == CURVE_SINGLETON;
        if (!known_method || (v->curve_type != CURVE_FUNCTION && !singletons)) {
            e->defuzz = Defuzz::fail;
            return;
        }
        e->right = method == DEFUZZ_MAX_RIGHT;
        e->curves_begin = static_cast<std::uint32_t>(p_.curves.size());
        bool all_points = true;
        for (Member* m : objlist_items<Member>(v->members)) {
            CurvePlan c{};
            c.slot = slot_of(m);
            c.has_points = m->points && m->points->head;
            all_points = all_points && c.has_points;
            c.segments_begin = static_cast<std::uint32_t>(p_.segments.size());
            if (c.has_points && !singletons && method == DEFUZZ_COG) {
                const ObjNode* a = m->points->head;
                for (const ObjNode* b = a->next; b; a = b, b = b->next) {
                    const CogSegment s = cog_segment(static_cast<const MBPoint*>(a->data),
                                                     static_cast<const MBPoint*>(b->data));
                    if (s.w != 0.0) {
                        p_.segments.push_back(cog_clip(s));
                    }
                }
            }
            c.segments_end = static_cast<std::uint32_t>(p_.segments.size());
            if (c.has_points) {
                if (singletons) {
                    const auto* s = static_cast<const MBPoint*>(m->points->head->data);
                    c.peak = CurvePeak{s->x, s->y};
                } else {
                    c.peak = curve_peak(m->points);
                }
            }
            p_.curves.push_back(c);
            p_.singleton_x.push_back(c.has_points ? c.peak.x : 0.0);
        }
        if (singletons) {
            // A singleton without its point fails the defuzzification,
            // whatever the grades.
            e->defuzz = !all_points            ? Defuzz::fail
                        : method == DEFUZZ_COG ? Defuzz::singleton_average
                                               : Defuzz::height;
        } else {
            e->defuzz = method == DEFUZZ_COG ? Defuzz::cog : Defuzz::height;
        }
    }

    Plan& p_;
    std::unordered_set<const Member*> own_;
    std::unordered_set<const FuzzyOp*> written_;
    bool open_run_ = false;  // the last run may take further rules
    Slot target_ = 0;        // the slot of the attribute whose sources are added
};

// The slots a step reads before it writes them take the members' grades at
// its start; the others are written first (fuzzified, or evaluated).
void find_preloads(Plan& p) {
    std::vector<bool> written(p.slot_members.size(), false);
    auto read = [&](Slot s) {
        if (!written[s]) {
            written[s] = true;
            p.preload.push_back(s);
        }
    };
    for (const Entry& e : p.entries) {
        for (const Slot s : e.slots) {
            written[s] = true;
        }
        for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
            const MemberPlan& mp = p.members[k];
            for (std::uint32_t i = mp.runs_begin; i < mp.runs_end; ++i) {
                const Run& run = p.runs[i];
                if (run.kind == RunKind::attribute) {
                    read(run.slot);
                }
                if (run.kind == RunKind::rules) {
                    for (std::uint32_t w = run.writes_begin; w < run.writes_end; ++w) {
                        read(p.writes[w].slot);
                    }
                }
                if (run.kind == RunKind::walk) {
                    for (std::uint32_t w = run.walk_begin; w < run.walk_end; ++w) {
                        if (p.walk[w].kind == WalkKind::take) {
                            read(p.walk[w].slot);
                        }
                    }
                }
            }
            written[mp.slot] = true;
        }
    }
}

// Runs of fewer rules are as quick to go through as to index.
constexpr std::uint32_t kMinGridRules = 8;

// A grid may have up to this many cells per rule (combinations without a
// rule cost a cell each) before it is left to the plain loop.
constexpr std::size_t kCellsPerRule = 4;
constexpr std::size_t kMinCells = 256;

constexpr std::uint32_t kMaxGridArity = 8;

// How often each node is written by the plan's steps.
std::vector<std::uint32_t> node_writes(const Plan& p) {
    std::vector<std::uint32_t> n(p.copy_nodes.size(), 0);
    for (const Rule& r : p.rules) {
        ++n[r.node_copy];
        if (r.weighted) {
            ++n[r.weight_copy];
        }
    }
    for (const NodeWrite& w : p.writes) {
        ++n[w.copy];
    }
    for (const Run& r : p.runs) {
        if (r.kind == RunKind::attribute) {
            ++n[r.copy];
        }
    }
    for (const WalkStep& s : p.walk) {
        if (s.kind != WalkKind::fail) {
            ++n[s.node];
        }
    }
    return n;
}

// Indexes the rules of `run` when it is a run of AND rules whose nodes are
// its own; leaves run.grid at kNoGrid otherwise.
// For each slot of an input's members: the entry and the column of its
// table (the input has one).
struct InputColumn {
    std::uint32_t entry = kNoInput;
    std::uint32_t column = 0;
};

// The input whose table lists the attributes of `pos` above 0, if any.
void find_input(Plan& p, GridPosition& pos, const std::vector<InputColumn>& columns) {
    pos.input = kNoInput;
    const std::uint32_t entry = columns[p.grid_slots[pos.slots_begin]].entry;
    if (entry == kNoInput) {
        return;
    }
    for (std::uint32_t j = pos.slots_begin; j < pos.slots_end; ++j) {
        if (columns[p.grid_slots[j]].entry != entry) {
            return;
        }
    }
    const Entry& e = p.entries[entry];
    std::vector<std::uint32_t> offset_of(e.slots.size(), kNotInGrid);
    for (std::uint32_t j = pos.slots_begin; j < pos.slots_end; ++j) {
        offset_of[columns[p.grid_slots[j]].column] = (j - pos.slots_begin) * pos.stride;
    }
    pos.input = entry;
    pos.rows_begin = static_cast<std::uint32_t>(p.grid_row_begin.size());
    for (std::size_t x = 0; x < e.resolution; ++x) {
        p.grid_row_begin.push_back(static_cast<std::uint32_t>(p.grid_row_offsets.size()));
        for (std::uint32_t c = e.active_begin[x]; c < e.active_begin[x + 1]; ++c) {
            if (offset_of[e.active_cols[c]] != kNotInGrid) {
                p.grid_row_offsets.push_back(offset_of[e.active_cols[c]]);
            }
        }
    }
    p.grid_row_begin.push_back(static_cast<std::uint32_t>(p.grid_row_offsets.size()));
}

void index_run(Plan& p, Run& run, const std::vector<std::uint32_t>& writes,
               std::vector<std::int32_t>& position_of, const std::vector<InputColumn>& columns) {
    const std::uint32_t count = run.rules_end - run.rules_begin;
    const std::uint32_t arity = run.arity;
    if (run.kind != RunKind::rules || run.op != OP_AND || arity == 0 || arity > kMaxGridArity ||
        count < kMinGridRules) {
        return;
    }
    for (std::uint32_t i = run.rules_begin; i < run.rules_end; ++i) {
        const Rule& r = p.rules[i];
        if (writes[r.node_copy] != 1 || (r.weighted && writes[r.weight_copy] != 1)) {
            return;
        }
    }
    // The attributes of each position, in the order the rules first read
    // them, and each rule's cell.
    const auto slots_begin = static_cast<std::uint32_t>(p.grid_slots.size());
    std::vector<GridPosition> positions(arity);
    std::vector<std::uint32_t> cell_of(count, 0);
    std::size_t cells = 1;
    for (std::uint32_t k = 0; k < arity; ++k) {
        GridPosition& pos = positions[k];
        pos.slots_begin = static_cast<std::uint32_t>(p.grid_slots.size());
        for (std::uint32_t i = run.rules_begin; i < run.rules_end; ++i) {
            const Slot s = p.inputs[p.rules[i].first + k];
            if (position_of[s] < 0) {
                position_of[s] = static_cast<std::int32_t>(p.grid_slots.size() - pos.slots_begin);
                p.grid_slots.push_back(s);
            }
        }
        pos.slots_end = static_cast<std::uint32_t>(p.grid_slots.size());
        for (std::uint32_t i = run.rules_begin; i < run.rules_end; ++i) {
            const Slot s = p.inputs[p.rules[i].first + k];
            cell_of[i - run.rules_begin] +=
                static_cast<std::uint32_t>(position_of[s]) * static_cast<std::uint32_t>(cells);
        }
        for (std::uint32_t j = pos.slots_begin; j < pos.slots_end; ++j) {
            position_of[p.grid_slots[j]] = -1;
        }
        pos.stride = static_cast<std::uint32_t>(cells);
        cells *= pos.slots_end - pos.slots_begin;
        if (cells > std::max(kMinCells, kCellsPerRule * count)) {
            p.grid_slots.resize(slots_begin);
            return;
        }
    }
    for (GridPosition& pos : positions) {
        find_input(p, pos, columns);
    }
    Grid g{};
    g.positions_begin = static_cast<std::uint32_t>(p.grid_positions.size());
    g.cells_begin = static_cast<std::uint32_t>(p.grid_cells.size());
    g.lit_begin = p.grid_lit_size;
    g.rule_count = count;
    p.grid_positions.insert(p.grid_positions.end(), positions.begin(), positions.end());
    // Counting sort of the rules by cell, keeping their order within one.
    const auto first = static_cast<std::uint32_t>(p.grid_rules.size());
    std::vector<std::uint32_t> start(cells + 1, 0);
    for (const std::uint32_t c : cell_of) {
        ++start[c + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) {
        start[c + 1] += start[c];
    }
    g.one_each = cells == count;
    for (std::size_t c = 0; c <= cells; ++c) {
        p.grid_cells.push_back(start[c]);
        g.one_each = g.one_each && start[c] == c;
    }
    p.grid_rules.resize(first + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Rule& r = p.rules[run.rules_begin + i];
        p.grid_rules[first + start[cell_of[i]]++] = GridRule{
            run.rules_begin + i, r.node_copy, r.weight_copy, p.rule_targets[run.rules_begin + i]};
    }
    g.rules_begin = first;
    g.inputs_begin = static_cast<std::uint32_t>(p.grid_inputs.size());
    for (std::uint32_t q = first; q < first + count; ++q) {
        const Slot* in = p.inputs.data() + p.rules[p.grid_rules[q].rule].first;
        p.grid_inputs.insert(p.grid_inputs.end(), in, in + arity);
    }
    p.grid_lit_size += count;
    p.grid_scratch_size = std::max(p.grid_scratch_size,
                                   static_cast<std::uint32_t>(p.grid_slots.size() - slots_begin));
    run.grid = static_cast<std::uint32_t>(p.grids.size());
    p.grids.push_back(g);
}

// A row list costs this much memory at most.
constexpr std::size_t kMaxRowWrites = std::size_t{1} << 16;

// Splits the attribute nodes of the pure entry `e` into those written by
// the rows of their inputs' tables and the others. An input's nodes go by
// rows when each column has at most one and the rows' lists are shorter
// than half of them.
void split_attribute_writes(Plan& p, Entry& e, const std::vector<std::uint32_t>& writes,
                            const std::vector<InputColumn>& columns) {
    e.dense_begin = static_cast<std::uint32_t>(p.dense_writes.size());
    e.sparse_begin = static_cast<std::uint32_t>(p.row_writes.size());
    // Per input entry met, its nodes by column (kNoInput: none).
    std::vector<std::uint32_t> inputs;
    std::vector<std::vector<std::uint32_t>> by_column;
    std::vector<bool> usable;
    for (std::uint32_t w = e.writes_begin; w < e.writes_end; ++w) {
        const NodeWrite& nw = p.writes[w];
        const InputColumn& col = columns[nw.slot];
        if (col.entry == kNoInput || writes[nw.copy] != 1) {
            continue;
        }
        const auto at = std::find(inputs.begin(), inputs.end(), col.entry);
        const auto group = static_cast<std::size_t>(at - inputs.begin());
        if (at == inputs.end()) {
            inputs.push_back(col.entry);
            by_column.emplace_back(p.entries[col.entry].slots.size(), kNoInput);
            usable.push_back(true);
        }
        if (by_column[group][col.column] != kNoInput) {
            usable[group] = false;
        }
        by_column[group][col.column] = w;
    }
    std::vector<std::uint32_t> widths;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Entry& in = p.entries[inputs[i]];
        std::uint32_t nodes = 0;
        for (const std::uint32_t w : by_column[i]) {
            nodes += w != kNoInput ? 1u : 0u;
        }
        std::uint32_t width = 0;
        for (std::size_t x = 0; x < in.resolution; ++x) {
            std::uint32_t n = 0;
            for (std::uint32_t c = in.active_begin[x]; c < in.active_begin[x + 1]; ++c) {
                n += by_column[i][in.active_cols[c]] != kNoInput ? 1u : 0u;
            }
            width = std::max(width, n);
        }
        widths.push_back(width);
        usable[i] = usable[i] && 2 * width < nodes &&
                    std::size_t{in.resolution} * std::max(width, 1u) <= kMaxRowWrites;
    }
    for (std::uint32_t w = e.writes_begin; w < e.writes_end; ++w) {
        const NodeWrite& nw = p.writes[w];
        const InputColumn& col = columns[nw.slot];
        const auto at = std::find(inputs.begin(), inputs.end(), col.entry);
        if (col.entry == kNoInput || writes[nw.copy] != 1 || at == inputs.end() ||
            !usable[static_cast<std::size_t>(at - inputs.begin())]) {
            p.dense_writes.push_back(nw);
        }
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!usable[i]) {
            continue;
        }
        const Entry& in = p.entries[inputs[i]];
        RowWrites r{};
        r.input = inputs[i];
        r.all_begin = static_cast<std::uint32_t>(p.row_writes_of.size());
        for (const std::uint32_t w : by_column[i]) {
            if (w != kNoInput) {
                p.row_writes_of.push_back(p.writes[w]);
            }
        }
        r.all_end = static_cast<std::uint32_t>(p.row_writes_of.size());
        const NodeWrite filler = p.row_writes_of[r.all_begin];
        r.rows_begin = r.all_end;
        r.width = widths[i];
        const std::uint32_t width = r.width;
        for (std::size_t x = 0; x < in.resolution; ++x) {
            std::uint32_t n = 0;
            for (std::uint32_t c = in.active_begin[x]; c < in.active_begin[x + 1]; ++c) {
                const std::uint32_t w = by_column[i][in.active_cols[c]];
                if (w != kNoInput) {
                    p.row_writes_of.push_back(p.writes[w]);
                    ++n;
                }
            }
            for (; n < width; ++n) {
                p.row_writes_of.push_back(filler);
            }
        }
        p.row_writes.push_back(r);
    }
    e.dense_end = static_cast<std::uint32_t>(p.dense_writes.size());
    e.sparse_end = static_cast<std::uint32_t>(p.row_writes.size());
}

// Indexes every run of rules a step evaluates: the batches of pure
// entries, the runs of the others.
void index_grids(Plan& p) {
    const std::vector<std::uint32_t> writes = node_writes(p);
    std::vector<std::int32_t> position_of(p.slot_members.size(), -1);
    std::vector<InputColumn> columns(p.slot_members.size());
    for (std::size_t i = 0; i < p.entries.size(); ++i) {
        const Entry& e = p.entries[i];
        if (e.kind == VAR_INPUT && !e.table.empty()) {
            for (std::size_t k = 0; k < e.slots.size(); ++k) {
                columns[e.slots[k]] =
                    InputColumn{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k)};
            }
        }
    }
    for (Entry& e : p.entries) {
        if (e.kind == VAR_INPUT) {
            continue;
        }
        if (e.pure) {
            for (std::uint32_t i = e.batch_begin; i < e.batch_end; ++i) {
                index_run(p, p.batch[i], writes, position_of, columns);
            }
            split_attribute_writes(p, e, writes, columns);
            continue;
        }
        for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
            for (std::uint32_t i = p.members[k].runs_begin; i < p.members[k].runs_end; ++i) {
                index_run(p, p.runs[i], writes, position_of, columns);
            }
        }
    }
}

// --- running ----------------------------------------------------------

// The grades of a list of slots or nodes, for the shared operator
// arithmetic.
struct IndexedGrades {
    const std::uint32_t* s;
    const Grade* g;
    Grade operator*() const { return g[*s]; }
    IndexedGrades& operator++() {
        ++s;
        return *this;
    }
    bool operator!=(const IndexedGrades& o) const { return s != o.s; }
};

template <int K>
inline Grade min_of(const Slot* in, const Grade* g) {
    Grade a = g[in[0]];
    // A rule whose first input is 0 is decided: most rules of a large
    // matrix are, since few terms of each input are active.
    if (a == 0) {
        return 0;
    }
    for (int k = 1; k < K; ++k) {
        const Grade x = g[in[k]];
        a = x < a ? x : a;
    }
    return a;
}

template <int K>
inline Grade max_of(const Slot* in, const Grade* g) {
    Grade a = g[in[0]];
    for (int k = 1; k < K; ++k) {
        const Grade x = g[in[k]];
        a = a < x ? x : a;
    }
    return a;
}

// Runs the plan on a state. `Model` writes every grade and value into the
// model as it is formed, shows the messages and clips the curves of open
// windows; without it nothing leaves the state and the first message's
// code is kept instead.
template <bool Model>
class Evaluator {
  public:
    Evaluator(const Plan& p, PlanState& st) : p_(p), st_(st), S_(p.S) {}

    bool run() {
        if (st_.lit_count.size() != p_.grids.size() || st_.lit.size() != p_.grid_lit_size) {
            st_.lit.resize(p_.grid_lit_size);
            st_.lit_count.assign(p_.grids.size(), kLitUnknown);
        }
        if (st_.active.size() < p_.grid_scratch_size) {
            st_.active.resize(p_.grid_scratch_size);
        }
        if (st_.attribute_rows.size() != p_.row_writes.size()) {
            st_.attribute_rows.assign(p_.row_writes.size(), kNoRow);
        }
        // Every input sets its row before anything reads it.
        if (st_.rows.size() != p_.entries.size()) {
            st_.rows.assign(p_.entries.size(), kNoRow);
        }
        for (const Entry& e : p_.entries) {
            if (e.kind == VAR_INPUT) {
                if (!input(e)) {
                    return false;
                }
                continue;
            }
            if (!attributes(e)) {
                return false;
            }
            if constexpr (Model) {
                Variable* v = e.variable;
                if (v->window && !clip_all(v)) {
                    drop_clipped(v);
                }
            }
            if (e.kind == VAR_OUTPUT && !defuzz(e)) {
                return false;
            }
        }
        return true;
    }

    std::int16_t error = 0;

  private:
    // --- the writer ---

    void set_grade(Slot s, Grade g) {
        st_.grades[s] = g;
        if constexpr (Model) {
            p_.slot_members[s]->grade = g;
        } else {
            st_.formed[s] = 1;
        }
    }

    // Stores a node's grade. Most grades come out as they were in the last
    // step (rules that do not fire stay 0), and a store that changes nothing
    // would still dirty the node's cache line.
    void put(Copy c, Grade v) {
        if (st_.nodes[c] != v) {
            st_.nodes[c] = v;
            if constexpr (Model) {
                p_.copy_nodes[c]->grade = v;
            }
        }
    }

    // The same without the comparison, for short runs: their nodes stay in
    // the cache, and which rules fire changes from step to step, so a branch
    // on it would often guess wrong.
    void put_always(Copy c, Grade v) {
        st_.nodes[c] = v;
        if constexpr (Model) {
            p_.copy_nodes[c]->grade = v;
        }
    }

    void set_value(const Entry& e, std::uint16_t index) {
        st_.values[e.value] = index;
        if constexpr (Model) {
            e.variable->value_index = index;
        }
    }

    void report(std::int16_t code, const FuzzyOp* about) {
        if constexpr (Model) {
            error_box_context_main(code, ERR_CTX_SIMULATION,
                                   about && about->rule_set ? about->rule_set->name : "");
        } else if (error == 0) {
            error = code;
        }
    }

    // A power of the gamma operator; one that cannot be formed shows its
    // message.
    struct Power {
        Evaluator* self;
        Grade operator()(Grade x, double e, Grade S) const {
            if constexpr (Model) {
                return grade_pow(x, e, S);
            } else {
                bool failed = false;
                const Grade g = grade_pow_quiet(x, e, S, &failed);
                if (failed && self->error == 0) {
                    self->error = kErrText;
                }
                return g;
            }
        }
    };

    // --- the operators ---

    Grade apply(std::int16_t op, const std::uint32_t* in, std::uint32_t count, double param,
                const Grade* g) {
        const IndexedGrades begin{in, g};
        const IndexedGrades end{in + count, g};
        switch (op) {
            case OP_AND:
                return opmath::and_of(begin, end, S_);
            case OP_OR:
                return opmath::or_of(begin, end);
            case OP_WEIGHT:
                return count == 0 ? Grade{0} : opmath::weighted(g[in[0]], param, S_);
            case OP_AVERAGE:
                return opmath::average_of(begin, end);
            case OP_PRODUCT: {
                // Decided by a zero input: the product of anything with 0 is 0.
                for (IndexedGrades i = begin; i != end; ++i) {
                    if (*i == 0) {
                        return 0;
                    }
                }
                return opmath::product_of(begin, end, S_);
            }
            case OP_SUM:
                return opmath::sum_of(begin, end, S_);
            default:  // OP_GAMMA; the builder takes nothing else
                return opmath::gamma_of(begin, end, param, S_, Power{this});
        }
    }

    // Takes the rules' results: the largest so far of one attribute, or in a
    // batch that of each rule's own attribute, whose rules lie together.
    template <bool Batch>
    struct Largest {
        Largest(const Plan& p, PlanState& st, const Run& run, Grade start)
            : a(start), g(st.grades.data()), targets(p.rule_targets.data()) {
            if constexpr (Batch) {
                current = targets[run.rules_begin];
                a = g[current];
            }
        }
        void add(std::uint32_t rule, Grade v) {
            if constexpr (Batch) {
                if (targets[rule] != current) {
                    g[current] = a;
                    current = targets[rule];
                    a = g[current];
                }
            }
            a = v > a ? v : a;
        }
        Grade finish() {
            if constexpr (Batch) {
                g[current] = a;
            }
            return a;
        }
        Grade a;
        Grade* g;
        const Slot* targets;
        Slot current = 0;
    };

    // The common shape: AND or OR over K attributes, with or without a
    // weighting. Returns the largest result. AND over grades ≤ S is their
    // minimum, but a grade above S (a curve above the scale) loses to the
    // start value S of op_and, so the minimum is capped by S.
    template <int K, bool And, bool Weighted, bool Batch, bool Short>
    Grade run_minmax(const Run& run, Grade a) {
        Largest<Batch> largest(p_, st_, run, a);
        const Grade* g = st_.grades.data();
        const Slot* in = p_.inputs.data() + p_.rules[run.rules_begin].first;
        const Copy* copy = p_.rule_copies.data();
        const Grade S = S_;
        for (std::uint32_t i = run.rules_begin; i < run.rules_end; ++i, in += K) {
            Grade v;
            if constexpr (And) {
                v = min_of<K>(in, g);
                v = v < S ? v : S;
            } else {
                v = max_of<K>(in, g);
            }
            if constexpr (Short) {
                put_always(copy[i], v);
            } else {
                put(copy[i], v);
            }
            if constexpr (Weighted) {
                const Rule& r = p_.rules[i];
                v = opmath::weighted(v, r.factor, S);
                put(r.weight_copy, v);
            }
            largest.add(i, v);
        }
        return largest.finish();
    }

    template <int K, bool Batch>
    Grade run_minmax(const Run& run, Grade a) {
        const bool weighted = p_.rules[run.rules_begin].weighted;
        const bool is_short = run.rules_end - run.rules_begin <= kShortRun;
        if (run.op == OP_AND) {
            if (weighted) {
                return run_minmax<K, true, true, Batch, false>(run, a);
            }
            return is_short ? run_minmax<K, true, false, Batch, true>(run, a)
                            : run_minmax<K, true, false, Batch, false>(run, a);
        }
        return weighted ? run_minmax<K, false, true, Batch, false>(run, a)
                        : run_minmax<K, false, false, Batch, false>(run, a);
    }

    // The node grades a grid writes, into the state and (for the model)
    // into the nodes, without a compare: the rules visited are few and
    // their nodes mostly change.
    struct GridNodes {
        Grade* nodes;
        FuzzyOp* const* model;
        void put(Copy c, Grade v) const {
            nodes[c] = v;
            if constexpr (Model) {
                model[c]->grade = v;
            }
        }
    };

    // A rule of a grid whose inputs are all above 0.
    template <int K, bool Batch, bool Weighted>
    void grid_rule(const GridRule& r, const Slot* in, Grade* g, const GridNodes& out, Grade* a) {
        Grade v = g[in[0]];
        for (int k = 1; k < K; ++k) {
            const Grade x = g[in[k]];
            v = x < v ? x : v;
        }
        v = v < S_ ? v : S_;
        out.put(r.node_copy, v);
        if constexpr (Weighted) {
            v = opmath::weighted(v, p_.rules[r.rule].factor, S_);
            out.put(r.weight_copy, v);
        }
        if constexpr (Batch) {
            Grade& t = g[r.target];
            t = v > t ? v : t;
        } else {
            *a = v > *a ? v : *a;
        }
    }

    // What a rule not visited leaves in its nodes.
    template <bool Weighted>
    void grid_clear(const GridRule& r, const GridNodes& out) {
        out.put(r.node_copy, 0);
        if constexpr (Weighted) {
            out.put(r.weight_copy, opmath::weighted(0, p_.rules[r.rule].factor, S_));
        }
    }

    // The rules of a grid whose attributes are all above 0, and back to 0
    // the nodes of those the last step visited.
    template <int K, bool Batch, bool Weighted>
    Grade grid_loop(const Run& run, Grade a) {
        const Grid& grid = p_.grids[run.grid];
        const GridRule* rules = p_.grid_rules.data() + grid.rules_begin;
        const Slot* inputs = p_.grid_inputs.data() + grid.inputs_begin;
        const GridNodes out{st_.nodes.data(), p_.copy_nodes.data()};
        std::uint32_t* lit = st_.lit.data() + grid.lit_begin;
        std::uint32_t& lit_count = st_.lit_count[run.grid];
        if (lit_count == kLitUnknown) {
            for (std::uint32_t q = 0; q < grid.rule_count; ++q) {
                grid_clear<Weighted>(rules[q], out);
            }
        } else {
            for (std::uint32_t j = 0; j < lit_count; ++j) {
                grid_clear<Weighted>(rules[lit[j]], out);
            }
        }
        lit_count = 0;
        // Per position the cell offsets of its attributes above 0: the
        // input's list for the row it took, or those of the grades looked at.
        Grade* g = st_.grades.data();
        const GridPosition* positions = p_.grid_positions.data() + grid.positions_begin;
        const std::uint32_t* row_begin = p_.grid_row_begin.data();
        const std::uint32_t* row_offsets = p_.grid_row_offsets.data();
        const std::uint32_t* rows = st_.rows.data();
        std::uint32_t* scratch = st_.active.data();
        const std::uint32_t* first[K];
        const std::uint32_t* last[K];
        const std::uint32_t* at[K];
        for (int k = 0; k < K; ++k) {
            const GridPosition& pos = positions[k];
            if (pos.input != kNoInput && rows[pos.input] != kNoRow) {
                const std::uint32_t* b = row_begin + pos.rows_begin + rows[pos.input];
                first[k] = row_offsets + b[0];
                last[k] = row_offsets + b[1];
            } else {
                const Slot* slots = p_.grid_slots.data() + pos.slots_begin;
                const std::uint32_t size = pos.slots_end - pos.slots_begin;
                std::uint32_t m = 0;
                // Written always, kept when above 0: which ones are changes
                // with every step.
                for (std::uint32_t j = 0, offset = 0; j < size; ++j, offset += pos.stride) {
                    scratch[m] = offset;
                    m += g[slots[j]] != 0 ? 1u : 0u;
                }
                first[k] = scratch;
                last[k] = scratch + m;
                scratch += m;
            }
            if (first[k] == last[k]) {
                return a;  // no rule fires
            }
            at[k] = first[k];
        }
        const std::uint32_t* cells = p_.grid_cells.data() + grid.cells_begin;
        const bool one_each = grid.one_each;
        std::uint32_t count = 0;
        while (true) {
            std::uint32_t cell = 0;
            for (int k = 0; k < K; ++k) {
                cell += *at[k];
            }
            if (one_each) {
                grid_rule<K, Batch, Weighted>(rules[cell], inputs + std::size_t{cell} * K, g, out,
                                              &a);
                lit[count++] = cell;
            } else {
                for (std::uint32_t q = cells[cell]; q < cells[cell + 1]; ++q) {
                    grid_rule<K, Batch, Weighted>(rules[q], inputs + std::size_t{q} * K, g, out,
                                                  &a);
                    lit[count++] = q;
                }
            }
            int k = 0;
            while (k < K && ++at[k] == last[k]) {
                at[k] = first[k];
                ++k;
            }
            if (k == K) {
                lit_count = count;
                return a;
            }
        }
    }

    template <int K, bool Batch>
    Grade grid_loop(const Run& run, Grade a) {
        return p_.rules[run.rules_begin].weighted ? grid_loop<K, Batch, true>(run, a)
                                                  : grid_loop<K, Batch, false>(run, a);
    }

    template <bool Batch>
    Grade grid_loop(const Run& run, Grade a) {
        switch (run.arity) {
            case 1:
                return grid_loop<1, Batch>(run, a);
            case 2:
                return grid_loop<2, Batch>(run, a);
            case 3:
                return grid_loop<3, Batch>(run, a);
            case 4:
                return grid_loop<4, Batch>(run, a);
            case 5:
                return grid_loop<5, Batch>(run, a);
            case 6:
                return grid_loop<6, Batch>(run, a);
            case 7:
                return grid_loop<7, Batch>(run, a);
            default:  // the index takes no more
                return grid_loop<8, Batch>(run, a);
        }
    }

    // The rules of a run; the attribute nodes they read have their grades.
    template <bool Batch>
    Grade rule_loop(const Run& run, Grade a) {
        if (run.grid != kNoGrid) {
            return grid_loop<Batch>(run, a);
        }
        if (run.rules_begin < run.rules_end && (run.op == OP_AND || run.op == OP_OR)) {
            switch (run.arity) {
                case 2:
                    return run_minmax<2, Batch>(run, a);
                case 3:
                    return run_minmax<3, Batch>(run, a);
                case 4:
                    return run_minmax<4, Batch>(run, a);
                case 5:
                    return run_minmax<5, Batch>(run, a);
                case 6:
                    return run_minmax<6, Batch>(run, a);
                case 7:
                    return run_minmax<7, Batch>(run, a);
                case 8:
                    return run_minmax<8, Batch>(run, a);
                default:
                    break;
            }
        }
        if (run.rules_begin == run.rules_end) {
            return a;
        }
        Largest<Batch> largest(p_, st_, run, a);
        const Grade* g = st_.grades.data();
        for (std::uint32_t i = run.rules_begin; i < run.rules_end; ++i) {
            const Rule& r = p_.rules[i];
            Grade v = apply(run.op, p_.inputs.data() + r.first, r.count, r.param, g);
            put(r.node_copy, v);
            if (r.weighted) {
                v = opmath::weighted(v, r.factor, S_);
                put(r.weight_copy, v);
            }
            largest.add(i, v);
        }
        return largest.finish();
    }

    // The attribute nodes are few, and change with the inputs: a store
    // costs less than a branch that guesses wrong.
    void write_attribute_nodes(std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t w = begin; w < end; ++w) {
            put_always(p_.writes[w].copy, st_.grades[p_.writes[w].slot]);
        }
    }

    // The attribute nodes of a RowWrites: those of the columns above 0 in
    // the row they hold and in this step's, or all while either is unknown.
    void write_by_rows(std::uint32_t i) {
        const RowWrites& r = p_.row_writes[i];
        const NodeWrite* w = p_.row_writes_of.data();
        const std::uint32_t row = st_.rows[r.input];
        std::uint32_t& held = st_.attribute_rows[i];
        if (row == kNoRow || held == kNoRow) {
            for (std::uint32_t j = r.all_begin; j < r.all_end; ++j) {
                put_always(w[j].copy, st_.grades[w[j].slot]);
            }
        } else {
            const NodeWrite* before = w + r.rows_begin + std::size_t{held} * r.width;
            const NodeWrite* now = w + r.rows_begin + std::size_t{row} * r.width;
            for (std::uint32_t j = 0; j < r.width; ++j) {
                put_always(before[j].copy, st_.grades[before[j].slot]);
                put_always(now[j].copy, st_.grades[now[j].slot]);
            }
        }
        held = row;
    }

    // A compiled walk; false where evaluate_node fails.
    bool walk(const Run& run) {
        for (std::uint32_t i = run.walk_begin; i < run.walk_end; ++i) {
            const WalkStep& s = p_.walk[i];
            switch (s.kind) {
                case WalkKind::take:
                    put(s.node, st_.grades[s.slot]);
                    break;
                case WalkKind::apply:
                    put(s.node, apply(s.op, p_.walk_inputs.data() + s.in_begin,
                                      s.in_end - s.in_begin, s.param, st_.nodes.data()));
                    break;
                case WalkKind::fail:
                    if (s.code != 0) {
                        report(s.code, s.about);
                    }
                    return false;
            }
        }
        return true;
    }

    // evaluate_attributes over the plan.
    bool attributes(const Entry& e) {
        if (e.pure) {
            for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
                st_.grades[p_.members[k].slot] = 0;
                if constexpr (!Model) {
                    st_.formed[p_.members[k].slot] = 1;
                }
            }
            for (std::uint32_t w = e.dense_begin; w < e.dense_end; ++w) {
                put_always(p_.dense_writes[w].copy, st_.grades[p_.dense_writes[w].slot]);
            }
            for (std::uint32_t i = e.sparse_begin; i < e.sparse_end; ++i) {
                write_by_rows(i);
            }
            for (std::uint32_t i = e.batch_begin; i < e.batch_end; ++i) {
                rule_loop<true>(p_.batch[i], 0);
            }
            if constexpr (Model) {
                for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
                    const Slot s = p_.members[k].slot;
                    p_.slot_members[s]->grade = st_.grades[s];
                }
            }
            return true;
        }
        for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
            const MemberPlan& mp = p_.members[k];
            Grade a = 0;
            for (std::uint32_t i = mp.runs_begin; i < mp.runs_end; ++i) {
                const Run& run = p_.runs[i];
                Grade g = 0;
                switch (run.kind) {
                    case RunKind::rules:
                        write_attribute_nodes(run.writes_begin, run.writes_end);
                        a = rule_loop<false>(run, a);
                        continue;
                    case RunKind::attribute:
                        g = st_.grades[run.slot];
                        put(run.copy, g);
                        break;
                    case RunKind::walk:
                        if (!walk(run)) {
                            return false;
                        }
                        g = st_.nodes[run.copy];
                        break;
                    case RunKind::bad:
                        report(kErrRuleSetElement, run.node);
                        return false;
                }
                a = g > a ? g : a;
            }
            set_grade(mp.slot, a);
        }
        return true;
    }

    bool defuzz(const Entry& e) {
        const std::uint32_t n = e.members_end - e.members_begin;
        const Grade* g = st_.grades.data();
        switch (e.defuzz) {
            case Defuzz::none:
                return true;
            case Defuzz::fail:
                return false;
            case Defuzz::cog: {
                double area = 0.0;
                double moment = 0.0;
                const CurvePlan* curves = p_.curves.data() + e.curves_begin;
                const CogClip* segments = p_.segments.data();
                for (std::uint32_t k = 0; k < n; ++k) {
                    const CurvePlan& c = curves[k];
                    const Grade grade = g[c.slot];
                    if (grade == 0) {
                        continue;
                    }
                    if (!c.has_points) {
                        return false;
                    }
                    const double gd = grade;
                    for (std::uint32_t s = c.segments_begin; s < c.segments_end; ++s) {
                        cog_add(segments[s], gd, &area, &moment);
                    }
                }
                if (area != 0.0) {
                    set_value(e, grid_index_round(moment / area, e.resolution));
                }
                return true;
            }
            case Defuzz::height: {
                CurvePeak best{0, 0};
                for (std::uint32_t k = 0; k < n; ++k) {
                    const Grade grade = g[p_.members[e.members_begin + k].slot];
                    height_consider(&best, p_.curves[e.curves_begin + k].peak, grade, e.right);
                }
                if (best.y != 0) {
                    set_value(e, grid_index_round(best.x, e.resolution));
                }
                return true;
            }
            case Defuzz::singleton_average: {
                double weight = 0.0;
                double sum = 0.0;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double grade = g[p_.members[e.members_begin + k].slot];
                    weight += grade;
                    sum += grade * p_.singleton_x[e.curves_begin + k];
                }
                if (weight != 0.0) {
                    set_value(e, grid_index_round(sum / weight, e.resolution));
                }
                return true;
            }
        }
        return false;
    }

    // fuzzify over the plan: from the table, or point by point where it has
    // none or the value is off the grid. An attribute whose curve does not
    // reach the value keeps the grade it had before the step.
    bool input(const Entry& e) {
        const std::uint16_t x = st_.values[e.value];
        const std::size_t n = e.slots.size();
        if (!e.table.empty() && x < e.resolution) {
            const Grade* row = e.table.data() + std::size_t{x} * n;
            for (std::size_t k = 0; k < n; ++k) {
                set_grade(e.slots[k], row[k]);
            }
            st_.rows[static_cast<std::size_t>(&e - p_.entries.data())] = x;
            return true;
        }
        st_.rows[static_cast<std::size_t>(&e - p_.entries.data())] = kNoRow;
        bool ok = true;
        for (const Slot s : e.slots) {
            const Member* m = p_.slot_members[s];
            // Where the curve gives no grade the attribute keeps the last
            // step's: in a quiet state that has formed it, the state's.
            Grade g = m->grade;
            if constexpr (!Model) {
                if (st_.formed[s]) {
                    g = st_.grades[s];
                }
            }
            ok = ok && m->points;
            if (ok) {
                curve_grade_at(m->points, x, &g);
            }
            set_grade(s, g);
        }
        return ok;
    }

    const Plan& p_;
    PlanState& st_;
    const Grade S_;
};

}  // namespace

std::shared_ptr<Plan> plan_build(const Project* project, const EvaluationOrder& order, Grade S) {
    auto plan = std::make_shared<Plan>();
    Plan& p = *plan;
    p.project = project;
    p.revision = project_revision(project);
    p.S = S;
    Builder b(p);
    for (Variable* v : order.variables) {
        if (v->kind == VAR_INPUT) {
            b.add_input(v);
            p.input_variables.push_back(v);
        } else {
            b.add_output(v);
        }
    }
    p.input_count = p.input_variables.size();
    for (Variable* v : objlist_items<Variable>(project ? project->variables : nullptr)) {
        const auto it = p.value_index.find(v);
        if (v->kind == VAR_OUTPUT && it != p.value_index.end()) {
            p.output_variables.push_back(v);
            p.output_values.push_back(it->second);
        }
    }
    find_preloads(p);
    index_grids(p);
    return plan;
}

bool plan_current(const Plan& plan, const Project* project, std::uint64_t revision, Grade S) {
    return plan.project == project && plan.revision == revision && plan.S == S;
}

void plan_read_nodes(const Plan& plan, PlanState* state) {
    state->nodes.resize(plan.copy_nodes.size());
    for (std::size_t c = 0; c < plan.copy_nodes.size(); ++c) {
        state->nodes[c] = plan.copy_nodes[c]->grade;
    }
    state->lit.resize(plan.grid_lit_size);
    state->lit_count.assign(plan.grids.size(), kLitUnknown);
    state->attribute_rows.assign(plan.row_writes.size(), kNoRow);
}

void plan_copy_nodes(const Plan& plan, const PlanState& from, PlanState* to) {
    to->nodes = from.nodes;
    if (from.attribute_rows.size() == plan.row_writes.size()) {
        to->attribute_rows = from.attribute_rows;
    } else {
        to->attribute_rows.assign(plan.row_writes.size(), kNoRow);
    }
    to->lit.resize(plan.grid_lit_size);
    if (from.lit_count.size() != plan.grids.size() || from.lit.size() != plan.grid_lit_size) {
        to->lit_count.assign(plan.grids.size(), kLitUnknown);
        return;
    }
    to->lit_count = from.lit_count;
    for (std::size_t i = 0; i < plan.grids.size(); ++i) {
        if (from.lit_count[i] != kLitUnknown) {
            const auto begin = from.lit.begin() + plan.grids[i].lit_begin;
            std::copy(begin, begin + from.lit_count[i], to->lit.begin() + plan.grids[i].lit_begin);
        }
    }
}

void plan_set_input(const Plan& plan, PlanState* state, std::size_t k, std::uint16_t index) {
    state->values[plan.entries[k].value] = index;
}

void plan_read_values(const Plan& plan, PlanState* state) {
    state->grades.resize(plan.slot_members.size());
    state->formed.assign(plan.slot_members.size(), 0);
    for (const Slot s : plan.preload) {
        state->grades[s] = plan.slot_members[s]->grade;
    }
    state->values.resize(plan.value_variables.size());
    for (std::size_t v = 0; v < plan.value_variables.size(); ++v) {
        state->values[v] = plan.value_variables[v]->value_index;
    }
}

bool plan_step(const Plan& plan, PlanState* state) {
    PlanState& st = *state;
    st.grades.resize(plan.slot_members.size());
    st.values.resize(plan.value_variables.size());
    for (const Slot s : plan.preload) {
        st.grades[s] = plan.slot_members[s]->grade;
    }
    for (std::size_t k = 0; k < plan.input_count; ++k) {
        st.values[plan.entries[k].value] = plan.entries[k].variable->value_index;
    }
    // The values of the outputs are only ever written: one without a
    // result keeps what the model holds.
    return Evaluator<true>(plan, st).run();
}

bool plan_evaluate_quietly(const Plan& plan, PlanState* state, std::int16_t* error) {
    Evaluator<false> e(plan, *state);
    const bool ok = e.run();
    *error = e.error;
    return ok;
}

long plan_slot_of(const Plan& plan, const Member* member) {
    const auto it = plan.slot_index.find(member);
    return it == plan.slot_index.end() ? -1 : static_cast<long>(it->second);
}

long plan_node_of(const Plan& plan, const FuzzyOp* node) {
    const auto it = plan.copy_index.find(node);
    return it == plan.copy_index.end() ? -1 : static_cast<long>(it->second);
}

long plan_value_of(const Plan& plan, const Variable* variable) {
    const auto it = plan.value_index.find(variable);
    return it == plan.value_index.end() ? -1 : static_cast<long>(it->second);
}

std::size_t plan_input_count(const Plan& plan) {
    return plan.input_count;
}

std::size_t plan_indexed_rules(const Plan& plan) {
    return plan.grid_lit_size;
}

const std::vector<Variable*>& plan_inputs(const Plan& plan) {
    return plan.input_variables;
}

const std::vector<Variable*>& plan_outputs(const Plan& plan) {
    return plan.output_variables;
}

const std::vector<std::uint32_t>& plan_output_values(const Plan& plan) {
    return plan.output_values;
}
