#include "engine/plan.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/defuzz_terms.h"
#include "engine/defuzzify.h"
#include "engine/grade.h"
#include "engine/membership.h"
#include "engine/operator_math.h"
#include "engine/operators.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

using Slot = std::uint32_t;

// A rule over attribute nodes only: the operator node, optionally under a
// weighting node, reading the grades of `count` slots from `first` on.
struct Rule {
    FuzzyOp* node;
    FuzzyOp* weight;  // the weighting over it, or null
    double param;     // the operator's gamma
    double factor;    // the weighting's factor
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t node_copy;    // index of the operator node in Plan::copies
    std::uint32_t weight_copy;  // and of the weighting node
};

// An attribute node that takes its member's grade.
struct NodeWrite {
    FuzzyOp* node;
    Slot slot;
};

// Consecutive sources of one attribute that are evaluated the same way.
enum class RunKind : std::uint8_t {
    rules,      // flat rules of one operator, arity and weighting
    attribute,  // an attribute node concluding directly
    walk,       // any other graph: evaluate_node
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
    FuzzyOp* node;  // attribute, walk, bad
    Slot slot;      // attribute
    // walk: the copies of the nodes the walk may write, taken again after it
    std::uint32_t retake_begin;
    std::uint32_t retake_end;
};

struct MemberPlan {
    Member* member;
    Slot slot;
    std::uint32_t runs_begin;
    std::uint32_t runs_end;
};

enum class Defuzz : std::uint8_t { none, fail, cog, height, singleton_average };

struct CurvePlan {
    bool has_points;
    std::uint32_t segments_begin;
    std::uint32_t segments_end;
    CurvePeak peak;  // maximum height: the curve's peak or the singleton
};

struct Entry {
    Variable* variable;
    std::int16_t kind;
    // Inputs: the members' slots in list order, and the table of their
    // grades per grid index (row v, one column per member), or none when
    // some curve leaves a gap or the table would be too big.
    std::vector<Slot> slots;
    std::vector<Grade> table;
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
};

// Larger tables stop paying for themselves.
constexpr std::size_t kMaxTable = std::size_t{1} << 18;

struct Plan {
    const Project* project = nullptr;
    std::uint64_t revision = 0;
    Grade S = 0;

    std::vector<Entry> entries;
    std::vector<Member*> slot_members;  // the member whose grade each slot holds
    std::vector<Grade> grades;          // the grades during a step
    std::vector<Slot> preload;          // slots read before the step writes them
    std::vector<Slot> inputs;           // rule inputs
    std::vector<Rule> rules;
    std::vector<Slot> rule_targets;          // each rule's attribute slot (batches)
    std::vector<std::uint32_t> rule_copies;  // each rule's operator node copy
    // The grade of every operator node a rule writes, as the node holds it:
    // a rule of a long run compares with the copy and stores into the node
    // only what changed, so the nodes of rules that do not fire stay
    // untouched (a short run stores every result).
    // Walks elsewhere write nodes behind the copies' back: after a walk of
    // the plan its nodes are taken again, and after any other walk
    // (walks_seen behind engine_walk_count) all of them.
    std::vector<FuzzyOp*> copy_nodes;
    std::vector<Grade> copies;
    std::vector<std::uint32_t> retakes;
    std::uint64_t walks_seen = 0;
    std::vector<Run> batch;
    std::vector<NodeWrite> writes;
    std::vector<Run> runs;
    std::vector<MemberPlan> members;
    std::vector<CurvePlan> curves;
    std::vector<CogSegment> segments;
    std::vector<double> singleton_x;  // per curve, singleton average
};

Plan* plan = nullptr;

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

class Builder {
  public:
    explicit Builder(Plan& p) : p_(p) {}

    std::uint32_t copy_of(FuzzyOp* n) {
        const auto [it, fresh] =
            copies_.try_emplace(n, static_cast<std::uint32_t>(p_.copy_nodes.size()));
        if (fresh) {
            p_.copy_nodes.push_back(n);
            p_.copies.push_back(n->grade);
        }
        return it->second;
    }

    // The copies of the operator nodes each walk of the plan reaches.
    void find_retakes() {
        for (Run& run : p_.runs) {
            if (run.kind != RunKind::walk) {
                continue;
            }
            run.retake_begin = static_cast<std::uint32_t>(p_.retakes.size());
            std::unordered_set<const FuzzyOp*> seen;
            std::vector<const FuzzyOp*> todo{run.node};
            while (!todo.empty()) {
                const FuzzyOp* n = todo.back();
                todo.pop_back();
                if (!n || n->kind != NODE_OPERATOR || !seen.insert(n).second) {
                    continue;
                }
                const auto c = copies_.find(n);
                if (c != copies_.end()) {
                    p_.retakes.push_back(c->second);
                }
                for (const FuzzyOp* i : objlist_items<FuzzyOp>(n->inputs)) {
                    todo.push_back(i);
                }
            }
            run.retake_end = static_cast<std::uint32_t>(p_.retakes.size());
        }
    }

    Slot slot_of(Member* m) {
        const auto [it, fresh] = slots_.try_emplace(m, static_cast<Slot>(p_.slot_members.size()));
        if (fresh) {
            p_.slot_members.push_back(m);
        }
        return it->second;
    }

    void add_input(Variable* v) {
        Entry e{};
        e.variable = v;
        e.kind = VAR_INPUT;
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
        p_.entries.push_back(std::move(e));
    }

    void add_output(Variable* v) {
        Entry e{};
        e.variable = v;
        e.kind = v->kind;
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
            MemberPlan mp{m, slot_of(m), static_cast<std::uint32_t>(p_.runs.size()), 0};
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
                        (p_.rules[last.rules_begin].weight != nullptr) ==
                            (p_.rules[r.rules_begin].weight != nullptr)) {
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
        return n && n->kind == NODE_ATTRIBUTE && n->member && !own_.count(n->member);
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
    void add_single(RunKind kind, FuzzyOp* s, Slot slot = 0) {
        Run r{};
        r.kind = kind;
        r.node = s;
        r.slot = slot;
        p_.runs.push_back(r);
        open_run_ = false;
    }

    void add_source(FuzzyOp* s) {
        if (s && s->kind == NODE_ATTRIBUTE && s->member) {
            add_single(RunKind::attribute, s, slot_of(s->member));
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
            add_single(RunKind::walk, s);
            return;
        }
        const std::uint32_t arity = length(node->inputs);
        if (!open_run_ || p_.runs.back().op != node->op_type || p_.runs.back().arity != arity ||
            (p_.rules.back().weight != nullptr) != (weight != nullptr)) {
            Run r{};
            r.kind = RunKind::rules;
            r.op = node->op_type;
            r.arity = arity;
            r.rules_begin = r.rules_end = static_cast<std::uint32_t>(p_.rules.size());
            r.writes_begin = r.writes_end = static_cast<std::uint32_t>(p_.writes.size());
            p_.runs.push_back(r);
        }
        Run& run = p_.runs.back();
        Rule rule{node,
                  weight,
                  node->param,
                  weight ? weight->param : 0.0,
                  static_cast<std::uint32_t>(p_.inputs.size()),
                  arity,
                  copy_of(node),
                  weight ? copy_of(weight) : 0};
        for (FuzzyOp* i : objlist_items<FuzzyOp>(node->inputs)) {
            const Slot slot = slot_of(i->member);
            p_.inputs.push_back(slot);
            if (written_.insert(i).second) {
                p_.writes.push_back(NodeWrite{i, slot});
            }
        }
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
        for (const Member* m : objlist_items<Member>(v->members)) {
            CurvePlan c{};
            c.has_points = m->points && m->points->head;
            all_points = all_points && c.has_points;
            c.segments_begin = static_cast<std::uint32_t>(p_.segments.size());
            if (c.has_points && !singletons && method == DEFUZZ_COG) {
                const ObjNode* a = m->points->head;
                for (const ObjNode* b = a->next; b; a = b, b = b->next) {
                    const CogSegment s = cog_segment(static_cast<const MBPoint*>(a->data),
                                                     static_cast<const MBPoint*>(b->data));
                    if (s.w != 0.0) {
                        p_.segments.push_back(s);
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
    std::unordered_map<Member*, Slot> slots_;
    std::unordered_map<const FuzzyOp*, std::uint32_t> copies_;
    std::unordered_set<const Member*> own_;
    std::unordered_set<const FuzzyOp*> written_;
    bool open_run_ = false;  // the last run may take further rules
    Slot target_ = 0;        // the slot of the attribute whose sources are added
};

bool order_matches(const Plan& p, const ObjList* order) {
    const ObjNode* n = order ? order->head : nullptr;
    for (const Entry& e : p.entries) {
        if (!n || n->data != e.variable) {
            return false;
        }
        n = n->next;
    }
    return n == nullptr;
}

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
            }
            written[mp.slot] = true;
        }
    }
}

void build(Plan& p, const Project* project, ObjList* order, Grade S) {
    p = Plan{};
    p.project = project;
    p.revision = project_revision();
    p.S = S;
    Builder b(p);
    for (Variable* v : objlist_items<Variable>(order)) {
        if (v->kind == VAR_INPUT) {
            b.add_input(v);
        } else {
            b.add_output(v);
        }
    }
    b.find_retakes();
    p.walks_seen = engine_walk_count();
    p.grades.resize(p.slot_members.size());
    find_preloads(p);
}

// --- running ----------------------------------------------------------

// The grades of a rule's slots, for the shared operator arithmetic.
struct SlotGrades {
    const Slot* s;
    const Grade* g;
    Grade operator*() const { return g[*s]; }
    SlotGrades& operator++() {
        ++s;
        return *this;
    }
    bool operator!=(const SlotGrades& o) const { return s != o.s; }
};

Grade apply(std::int16_t op, const Rule& r, const Slot* in, const Grade* g, Grade S) {
    const SlotGrades begin{in, g};
    const SlotGrades end{in + r.count, g};
    switch (op) {
        case OP_AND:
            return opmath::and_of(begin, end, S);
        case OP_OR:
            return opmath::or_of(begin, end);
        case OP_WEIGHT:
            return r.count == 0 ? Grade{0} : opmath::weighted(g[in[0]], r.param, S);
        case OP_AVERAGE:
            return opmath::average_of(begin, end);
        case OP_PRODUCT: {
            // Decided by a zero input: the product of anything with 0 is 0.
            for (SlotGrades i = begin; i != end; ++i) {
                if (*i == 0) {
                    return 0;
                }
            }
            return opmath::product_of(begin, end, S);
        }
        case OP_SUM:
            return opmath::sum_of(begin, end, S);
        default:  // OP_GAMMA; the builder takes nothing else
            return opmath::gamma_of(begin, end, r.param, S);
    }
}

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

// Stores a node's grade. Most grades come out as they were in the last
// step (rules that do not fire stay 0), and a store that changes nothing
// would still dirty the node's cache line.
inline void put(FuzzyOp* node, Grade v) {
    if (node->grade != v) {
        node->grade = v;
    }
}

// The same for a node with a copy in the plan, which is read instead.
inline void put(Plan& p, std::uint32_t copy, Grade v) {
    if (p.copies[copy] != v) {
        p.copies[copy] = v;
        p.copy_nodes[copy]->grade = v;
    }
}

// The same without the comparison, for short runs: their nodes stay in the
// cache, and which rules fire changes from step to step, so a branch on it
// would often guess wrong.
inline void put_always(Plan& p, std::uint32_t copy, Grade v) {
    p.copies[copy] = v;
    p.copy_nodes[copy]->grade = v;
}

// Takes the rules' results: the largest so far of one attribute, or in a
// batch that of each rule's own attribute, whose rules lie together.
template <bool Batch>
struct Largest {
    Largest(Plan& p, const Run& run, Grade start)
        : a(start), g(p.grades.data()), targets(p.rule_targets.data()) {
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
// minimum, but a grade above S (a curve above the scale) loses to the start
// value S of op_and, so the minimum is capped by S.
template <int K, bool And, bool Weighted, bool Batch, bool Short>
Grade run_minmax(Plan& p, const Run& run, Grade S, Grade a) {
    Largest<Batch> largest(p, run, a);
    const Grade* g = p.grades.data();
    const Slot* in = p.inputs.data() + p.rules[run.rules_begin].first;
    const std::uint32_t* copy = p.rule_copies.data();
    for (std::uint32_t i = run.rules_begin; i < run.rules_end; ++i, in += K) {
        Grade v;
        if constexpr (And) {
            v = min_of<K>(in, g);
            v = v < S ? v : S;
        } else {
            v = max_of<K>(in, g);
        }
        if constexpr (Short) {
            put_always(p, copy[i], v);
        } else {
            put(p, copy[i], v);
        }
        if constexpr (Weighted) {
            const Rule& r = p.rules[i];
            v = opmath::weighted(v, r.factor, S);
            put(p, r.weight_copy, v);
        }
        largest.add(i, v);
    }
    return largest.finish();
}

// Runs of up to this many rules store every result.
constexpr std::uint32_t kShortRun = 256;

template <int K, bool Batch>
Grade run_minmax(Plan& p, const Run& run, Grade S, Grade a) {
    const bool weighted = p.rules[run.rules_begin].weight != nullptr;
    const bool is_short = run.rules_end - run.rules_begin <= kShortRun;
    if (run.op == OP_AND) {
        if (weighted) {
            return run_minmax<K, true, true, Batch, false>(p, run, S, a);
        }
        return is_short ? run_minmax<K, true, false, Batch, true>(p, run, S, a)
                        : run_minmax<K, true, false, Batch, false>(p, run, S, a);
    }
    return weighted ? run_minmax<K, false, true, Batch, false>(p, run, S, a)
                    : run_minmax<K, false, false, Batch, false>(p, run, S, a);
}

// The rules of a run; the attribute nodes they read have their grades.
template <bool Batch>
Grade run_rule_loop(Plan& p, const Run& run, Grade S, Grade a) {
    if (run.rules_begin < run.rules_end && (run.op == OP_AND || run.op == OP_OR)) {
        switch (run.arity) {
            case 2:
                return run_minmax<2, Batch>(p, run, S, a);
            case 3:
                return run_minmax<3, Batch>(p, run, S, a);
            case 4:
                return run_minmax<4, Batch>(p, run, S, a);
            default:
                break;
        }
    }
    if (run.rules_begin == run.rules_end) {
        return a;
    }
    Largest<Batch> largest(p, run, a);
    const Grade* g = p.grades.data();
    for (std::uint32_t i = run.rules_begin; i < run.rules_end; ++i) {
        const Rule& r = p.rules[i];
        Grade v = apply(run.op, r, p.inputs.data() + r.first, g, S);
        put(p, r.node_copy, v);
        if (r.weight) {
            v = opmath::weighted(v, r.factor, S);
            put(p, r.weight_copy, v);
        }
        largest.add(i, v);
    }
    return largest.finish();
}

void write_attribute_nodes(const Plan& p, std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t w = begin; w < end; ++w) {
        put(p.writes[w].node, p.grades[p.writes[w].slot]);
    }
}

// evaluate_attributes over the plan.
bool run_attributes(Plan& p, const Entry& e, Grade S) {
    if (e.pure) {
        for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
            p.grades[p.members[k].slot] = 0;
        }
        write_attribute_nodes(p, e.writes_begin, e.writes_end);
        for (std::uint32_t i = e.batch_begin; i < e.batch_end; ++i) {
            run_rule_loop<true>(p, p.batch[i], S, 0);
        }
        for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
            p.members[k].member->grade = p.grades[p.members[k].slot];
        }
        return true;
    }
    for (std::uint32_t k = e.members_begin; k < e.members_end; ++k) {
        const MemberPlan& mp = p.members[k];
        Grade a = 0;
        for (std::uint32_t i = mp.runs_begin; i < mp.runs_end; ++i) {
            const Run& run = p.runs[i];
            Grade g = 0;
            switch (run.kind) {
                case RunKind::rules:
                    write_attribute_nodes(p, run.writes_begin, run.writes_end);
                    a = run_rule_loop<false>(p, run, S, a);
                    continue;
                case RunKind::attribute:
                    g = run.node->grade = p.grades[run.slot];
                    break;
                case RunKind::walk: {
                    const bool ok = evaluate_node(run.node);
                    for (std::uint32_t r = run.retake_begin; r < run.retake_end; ++r) {
                        p.copies[p.retakes[r]] = p.copy_nodes[p.retakes[r]]->grade;
                    }
                    if (!ok) {
                        return false;
                    }
                    g = run.node->grade;
                    break;
                }
                case RunKind::bad:
                    report_unknown_element(run.node);
                    return false;
            }
            a = g > a ? g : a;
        }
        mp.member->grade = a;
        p.grades[mp.slot] = a;
    }
    return true;
}

bool run_defuzz(const Plan& p, const Entry& e) {
    Variable* v = e.variable;
    const std::uint32_t n = e.members_end - e.members_begin;
    const Grade* g = p.grades.data();
    switch (e.defuzz) {
        case Defuzz::none:
            return true;
        case Defuzz::fail:
            return false;
        case Defuzz::cog: {
            double area = 0.0;
            double moment = 0.0;
            for (std::uint32_t k = 0; k < n; ++k) {
                const Grade grade = g[p.members[e.members_begin + k].slot];
                if (grade == 0) {
                    continue;
                }
                const CurvePlan& c = p.curves[e.curves_begin + k];
                if (!c.has_points) {
                    return false;
                }
                const double gd = grade;
                for (std::uint32_t s = c.segments_begin; s < c.segments_end; ++s) {
                    cog_add(p.segments[s], gd, &area, &moment);
                }
            }
            if (area != 0.0) {
                v->value_index = grid_index_round(moment / area, e.resolution);
            }
            return true;
        }
        case Defuzz::height: {
            CurvePeak best{0, 0};
            for (std::uint32_t k = 0; k < n; ++k) {
                const Grade grade = g[p.members[e.members_begin + k].slot];
                height_consider(&best, p.curves[e.curves_begin + k].peak, grade, e.right);
            }
            if (best.y != 0) {
                v->value_index = grid_index_round(best.x, e.resolution);
            }
            return true;
        }
        case Defuzz::singleton_average: {
            double weight = 0.0;
            double sum = 0.0;
            for (std::uint32_t k = 0; k < n; ++k) {
                const double grade = g[p.members[e.members_begin + k].slot];
                weight += grade;
                sum += grade * p.singleton_x[e.curves_begin + k];
            }
            if (weight != 0.0) {
                v->value_index = grid_index_round(sum / weight, e.resolution);
            }
            return true;
        }
    }
    return false;
}

bool run_input(Plan& p, const Entry& e) {
    Variable* v = e.variable;
    const std::uint16_t x = v->value_index;
    const std::size_t n = e.slots.size();
    if (!e.table.empty() && x < e.resolution) {
        const Grade* row = e.table.data() + std::size_t{x} * n;
        for (std::size_t k = 0; k < n; ++k) {
            p.grades[e.slots[k]] = row[k];
            p.slot_members[e.slots[k]]->grade = row[k];
        }
        return true;
    }
    const bool ok = fuzzify(v);
    for (const Slot s : e.slots) {
        p.grades[s] = p.slot_members[s]->grade;
    }
    return ok;
}

bool run_entries(Plan& p, Grade S) {
    for (const Entry& e : p.entries) {
        Variable* v = e.variable;
        if (e.kind == VAR_INPUT) {
            if (!run_input(p, e)) {
                return false;
            }
            continue;
        }
        if (!run_attributes(p, e, S)) {
            return false;
        }
        if (v->window && !clip_all(v)) {
            drop_clipped(v);
        }
        if (e.kind == VAR_OUTPUT && !run_defuzz(p, e)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool plan_evaluate(Project* project, ObjList* order) {
    const Grade S = engine_full_scale();
    if (!plan) {
        plan = new Plan;
    }
    Plan& p = *plan;
    if (p.project != project || p.revision != project_revision() || p.S != S ||
        !order_matches(p, order)) {
        build(p, project, order, S);
    }
    for (const Slot s : p.preload) {
        p.grades[s] = p.slot_members[s]->grade;
    }
    if (p.walks_seen != engine_walk_count()) {
        for (std::size_t c = 0; c < p.copies.size(); ++c) {
            p.copies[c] = p.copy_nodes[c]->grade;
        }
    }
    const bool ok = run_entries(p, S);
    p.walks_seen = engine_walk_count();
    return ok;
}

void plan_discard() {
    delete plan;
    plan = nullptr;
}
