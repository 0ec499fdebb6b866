#include "checks/firing_regions.h"

#include <algorithm>
#include <cmath>

#include "engine/membership.h"
#include "engine/operator_math.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

// Deeper graphs than this count as broken (the engine refuses them too).
constexpr int kMaxDepth = 4096;
// Operator evaluations one staircase may take before it gives up.
constexpr long kStaircaseBudget = 1L << 20;

// The sequence of variable evaluations of one step, as the simulator
// orders them: the inputs in project order, then the outputs of each rule
// set as it becomes ready, pass by pass. Reads the fields only.
std::vector<const Variable*> step_sequence(const Project* p) {
    std::vector<const Variable*> order;
    if (!p || !p->variables || !p->rule_sets || !p->rule_sets->head) {
        return order;
    }
    std::map<const Variable*, int> level;
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        level[v] = v->kind == VAR_INPUT ? 0 : -1;
        if (v->kind == VAR_INPUT) {
            order.push_back(v);
        }
    }
    std::map<const RuleSet*, bool> placed;
    bool changed = true;
    while (changed) {
        changed = false;
        for (const RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
            if (placed[r] || !r->inputs) {
                continue;
            }
            int m = -1;
            for (const Variable* v : objlist_items<Variable>(r->inputs)) {
                const auto it = level.find(v);
                const int l = it == level.end() ? -1 : it->second;
                if (l == -1) {
                    m = -1;
                    break;
                }
                m = std::max(m, l);
            }
            if (m == -1) {
                continue;
            }
            placed[r] = true;
            changed = true;
            for (const Variable* v : objlist_items<Variable>(r->outputs)) {
                if (v->kind == VAR_INTERMEDIATE || v->kind == VAR_OUTPUT) {
                    level[v] = m + 1;
                    order.push_back(v);
                }
            }
        }
    }
    int top = -1;
    for (const auto& [v, l] : level) {
        top = std::max(top, l);
    }
    if (top == -1) {
        order.clear();  // no input: the step fails before evaluating anything
    }
    return order;
}

// One operator over grades, in input order, with the engine's arithmetic.
Grade apply(std::int16_t op, double param, const std::vector<Grade>& x, Grade S) {
    switch (op) {
        case OP_AND:
            return opmath::and_of(x.begin(), x.end(), S);
        case OP_OR:
            return opmath::or_of(x.begin(), x.end());
        case OP_AVERAGE:
            return opmath::average_of(x.begin(), x.end());
        case OP_PRODUCT:
            return opmath::product_of(x.begin(), x.end(), S);
        case OP_SUM:
            return opmath::sum_of(x.begin(), x.end(), S);
        case OP_GAMMA:
            return opmath::gamma_of(x.begin(), x.end(), param, S);
        default:
            return 0;
    }
}

std::vector<const FuzzyOp*> inputs_of(const FuzzyOp* node) {
    std::vector<const FuzzyOp*> v;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(node->inputs)) {
        v.push_back(n);
    }
    return v;
}

// The least x in 0 … 65535 with w(x) ≥ t for a non-decreasing w; -1 when
// none.
template <typename F>
long least_reaching(F w, Grade t, long hi = 65535) {
    if (w(hi) < t) {
        return -1;
    }
    long lo = 0;
    while (lo < hi) {
        const long mid = (lo + hi) / 2;
        if (w(mid) >= t) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

}  // namespace

FiringRegions::FiringRegions(const Project* project, Grade full_scale) : S_(full_scale) {
    if (project) {
        for (const Variable* v : objlist_items<Variable>(project->variables)) {
            if (v->kind == VAR_INPUT) {
                inputs_.push_back(v);
                sizes_.push_back(std::max<std::uint16_t>(v->resolution, 1));
            }
        }
    }
    order_ = step_sequence(project);
}

int FiringRegions::dimension_of(const Variable* input) const {
    for (std::size_t k = 0; k < inputs_.size(); ++k) {
        if (inputs_[k] == input) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

bool FiringRegions::evaluated(const Variable* v) const {
    return std::find(order_.begin(), order_.end(), v) != order_.end();
}

int FiringRegions::last_before(const Variable* v, int at) const {
    for (int i = std::min(at, static_cast<int>(order_.size())) - 1; i >= 0; --i) {
        if (order_[static_cast<std::size_t>(i)] == v) {
            return i;
        }
    }
    return -1;
}

GridRegion FiringRegions::everywhere(std::uint8_t why) const {
    return {BoxSet::whole(sizes_), why};
}

GridRegion FiringRegions::nowhere() const {
    return {BoxSet(static_cast<int>(sizes_.size())), 0};
}

const FiringRegions::Curve& FiringRegions::curve(const Member* member) {
    auto& slot = curves_[member];
    if (!slot) {
        slot = std::make_unique<Curve>();
        const Variable* v = member->variable;
        const std::size_t n = v ? std::max<std::uint16_t>(v->resolution, 1) : 1;
        slot->grade.assign(n, 0);
        slot->known.assign(n, false);
        if (member->points) {
            for (std::size_t i = 0; i < n; ++i) {
                Grade g = 0;
                slot->known[i] = curve_grade_at(member->points, static_cast<std::uint16_t>(i), &g);
                slot->grade[i] = g;
            }
        }
    }
    return *slot;
}

GridRegion FiringRegions::leaf(const Member* member, Grade t, int at, int depth) {
    if (!member || !member->variable) {
        return everywhere(kUnsureBroken);
    }
    const Variable* v = member->variable;
    const int k = v->kind == VAR_INPUT ? dimension_of(v) : -1;
    if (k >= 0) {
        const Key key{member, t, -1};
        if (auto it = regions_.find(key); it != regions_.end()) {
            return it->second;
        }
        const Curve& c = curve(member);
        GridRegion out = nowhere();
        std::vector<GridInterval> box;
        for (std::uint16_t n : sizes_) {
            box.push_back({0, static_cast<std::uint16_t>(n - 1)});
        }
        // Where the curve leaves the grade as it was, any grade is possible.
        const bool whole_list = member->points != nullptr;
        std::size_t i = 0;
        while (i < c.grade.size()) {
            const auto reaches = [&](std::size_t j) {
                return !whole_list || !c.known[j] || c.grade[j] >= t;
            };
            if (!reaches(i)) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < c.grade.size() && reaches(j + 1)) {
                ++j;
            }
            for (std::size_t m = i; m <= j; ++m) {
                if (!whole_list || !c.known[m]) {
                    out.unsure |= kUnsureHistory;
                }
            }
            box[static_cast<std::size_t>(k)] = {static_cast<std::uint16_t>(i),
                                                static_cast<std::uint16_t>(j)};
            out.points.add(box.data());
            i = j + 1;
        }
        regions_.emplace(key, out);
        return out;
    }
    const int q = last_before(v, at);
    if (q < 0) {
        return everywhere(kUnsureHistory);  // read before the step evaluates it
    }
    const Key key{member, t, q};
    if (auto it = regions_.find(key); it != regions_.end()) {
        return it->second;
    }
    GridRegion out = nowhere();
    // Many rules may conclude one attribute: gathered first, pruned once.
    for (const FuzzyOp* s : objlist_items<FuzzyOp>(member->sources)) {
        GridRegion r = region(s, t, q, depth + 1);
        out.points.add_all(r.points);
        out.unsure |= r.unsure;
    }
    out.points = box_unite(out.points, BoxSet(out.points.dims()));
    regions_.emplace(key, out);
    return out;
}

GridRegion FiringRegions::region(const FuzzyOp* node, Grade t, int at, int depth) {
    if (!node || depth > kMaxDepth) {
        return everywhere(kUnsureBroken);
    }
    if (node->kind == NODE_ATTRIBUTE) {
        return leaf(node->member, t, at, depth);
    }
    if (node->kind != NODE_OPERATOR) {
        return everywhere(kUnsureBroken);  // the step fails there
    }
    const Key key{node, t, at};
    if (auto it = regions_.find(key); it != regions_.end()) {
        return it->second;
    }
    // A loop fails the step; meanwhile the key stands for "anything".
    regions_.emplace(key, everywhere(kUnsureBroken));
    GridRegion out = nowhere();
    const std::vector<const FuzzyOp*> in = inputs_of(node);
    switch (node->op_type) {
        case OP_AND:
            out.points = BoxSet::whole(sizes_);
            if (in.empty() && S_ < t) {
                out.points = BoxSet(static_cast<int>(sizes_.size()));
            }
            for (const FuzzyOp* i : in) {
                GridRegion r = region(i, t, at, depth + 1);
                out.points = box_intersect(out.points, r.points);
                out.unsure |= r.unsure;
                if (out.points.empty()) {
                    break;
                }
            }
            break;
        case OP_OR:
            for (const FuzzyOp* i : in) {
                GridRegion r = region(i, t, at, depth + 1);
                out.points = box_unite(out.points, r.points);
                out.unsure |= r.unsure;
            }
            break;
        case OP_WEIGHT: {
            if (in.size() > 1) {
                out = everywhere(kUnsureBroken);  // the step fails there
                break;
            }
            const double w = node->param;
            const Grade S = S_;
            const long u = least_reaching(
                [w, S](long x) { return opmath::weighted(static_cast<Grade>(x), w, S); }, t);
            if (u < 0 || in.empty()) {
                break;  // no input yields 0
            }
            out = u == 0 ? GridRegion{BoxSet::whole(sizes_), 0}
                         : region(in.front(), static_cast<Grade>(u), at, depth + 1);
            break;
        }
        case OP_AVERAGE:
        case OP_PRODUCT:
        case OP_SUM:
        case OP_GAMMA:
            out = staircase(node, t, at, depth);
            break;
        default:
            out = everywhere(kUnsureBroken);  // an unknown operator fails the step
            break;
    }
    regions_[key] = out;
    return out;
}

std::vector<Grade> FiringRegions::candidates(const FuzzyOp* input, int at, int depth) {
    std::vector<Grade> c;
    if (input && input->kind == NODE_ATTRIBUTE && input->member && input->member->variable &&
        input->member->variable->kind == VAR_INPUT && dimension_of(input->member->variable) >= 0 &&
        input->member->points) {
        const Curve& curve_of = curve(input->member);
        bool unknown = false;
        for (std::size_t i = 0; i < curve_of.grade.size(); ++i) {
            if (curve_of.known[i]) {
                c.push_back(curve_of.grade[i]);
            } else {
                unknown = true;
            }
        }
        if (unknown) {
            c.push_back(S_);  // stands for "any grade": the set is everywhere
        }
        c.push_back(0);
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        return c;
    }
    // Of the grades up to its largest, the last of each run that reaches
    // the same set: every point of that set reaches at least that grade,
    // the others add nothing to a staircase.
    const Grade top = max_of(input, at, depth + 1);
    c.push_back(0);
    BoxSet previous = region(input, 1, at, depth + 1).points;
    for (long g = 2; g <= static_cast<long>(top) + 1; ++g) {
        BoxSet here = g <= top ? region(input, static_cast<Grade>(g), at, depth + 1).points
                               : BoxSet(static_cast<int>(sizes_.size()));
        if (!(here == previous)) {
            c.push_back(static_cast<Grade>(g - 1));
            previous = std::move(here);
        }
    }
    if (c.back() != top && top > 0) {
        c.push_back(top);
    }
    return c;
}

Grade FiringRegions::max_of_member(const Member* member, int at, int depth) {
    if (!member || !member->variable) {
        return S_;
    }
    const Variable* v = member->variable;
    if (v->kind == VAR_INPUT && dimension_of(v) >= 0) {
        if (!member->points) {
            return S_;
        }
        const Curve& c = curve(member);
        Grade top = 0;
        for (std::size_t i = 0; i < c.grade.size(); ++i) {
            top = std::max(top, c.known[i] ? c.grade[i] : S_);
        }
        return top;
    }
    const int q = last_before(v, at);
    if (q < 0) {
        return S_;
    }
    Grade top = 0;
    for (const FuzzyOp* s : objlist_items<FuzzyOp>(member->sources)) {
        top = std::max(top, max_of(s, q, depth + 1));
    }
    return top;
}

Grade FiringRegions::max_of(const FuzzyOp* node, int at, int depth) {
    if (!node || depth > kMaxDepth) {
        return S_;
    }
    if (node->kind == NODE_ATTRIBUTE) {
        return max_of_member(node->member, at, depth);
    }
    const Key key{node, 0, at};
    if (auto it = maxima_.find(key); it != maxima_.end()) {
        return it->second;
    }
    maxima_.emplace(key, S_);  // a loop: anything
    std::vector<Grade> top;
    for (const FuzzyOp* i : inputs_of(node)) {
        top.push_back(max_of(i, at, depth + 1));
    }
    Grade m = S_;
    if (node->kind == NODE_OPERATOR) {
        if (node->op_type == OP_WEIGHT) {
            m = top.size() == 1 ? opmath::weighted(top.front(), node->param, S_)
                                : (top.empty() ? Grade{0} : S_);
        } else if (node->op_type >= OP_AND && node->op_type < kOpTypeCount &&
                   !(node->op_type == OP_GAMMA &&
                     !(node->param >= 0.0 && node->param <= 1.0 && S_ > 0))) {
            bool above = false;
            for (Grade g : top) {
                above = above || g > S_;
            }
            const bool folds =
                node->op_type == OP_PRODUCT || node->op_type == OP_SUM || node->op_type == OP_GAMMA;
            m = above && folds ? S_ : apply(node->op_type, node->param, top, S_);
        }
    }
    maxima_[key] = m;
    return m;
}

GridRegion FiringRegions::staircase(const FuzzyOp* node, Grade t, int at, int depth) {
    const std::vector<const FuzzyOp*> in = inputs_of(node);
    const std::int16_t op = node->op_type;
    const double param = node->param;
    if (op == OP_GAMMA && !(param >= 0.0 && param <= 1.0 && S_ > 0)) {
        return everywhere(kUnsureBound);  // not monotone (and the power may fail)
    }
    const std::size_t n = in.size();
    std::vector<std::vector<Grade>> cand(n);
    std::vector<Grade> top(n);
    bool above = false;
    for (std::size_t k = 0; k < n; ++k) {
        cand[k] = candidates(in[k], at, depth);
        top[k] = cand[k].back();
        above = above || top[k] > S_;
    }
    if (above && op != OP_AVERAGE) {
        return everywhere(kUnsureBound);  // the 16-bit folds are not monotone there
    }
    std::vector<Grade> x = top;
    if (apply(op, param, x, S_) < t) {
        return nowhere();
    }
    if (n == 0) {
        return {BoxSet::whole(sizes_), 0};
    }
    // The input with the most candidates is searched, the others walked.
    std::vector<std::size_t> walk;
    std::size_t searched = 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (cand[k].size() > cand[searched].size()) {
            searched = k;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (k != searched) {
            walk.push_back(k);
        }
    }
    long budget = kStaircaseBudget;
    double combinations = 1.0;
    for (std::size_t k : walk) {
        combinations *= static_cast<double>(cand[k].size());
    }
    bool overrun = combinations > kStaircaseCombinations;
    auto f = [&]() {
        --budget;
        return apply(op, param, x, S_);
    };
    using Terms = std::vector<std::vector<Grade>>;  // least grades per input
    // The least combinations for inputs walk[level..] and the searched one,
    // the earlier inputs fixed in x.
    auto stairs = [&](auto&& self, std::size_t level) -> Terms {
        if (budget < 0) {
            overrun = true;
            return {};
        }
        if (level == walk.size()) {
            const std::vector<Grade>& c = cand[searched];
            long lo = 0;
            long hi = static_cast<long>(c.size()) - 1;
            x[searched] = c[static_cast<std::size_t>(hi)];
            if (f() < t) {
                return {};
            }
            while (lo < hi) {
                const long mid = (lo + hi) / 2;
                x[searched] = c[static_cast<std::size_t>(mid)];
                if (f() >= t) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            std::vector<Grade> term(n, 0);
            term[searched] = c[static_cast<std::size_t>(lo)];
            return {term};
        }
        const std::size_t k = walk[level];
        Terms out;
        Terms previous;
        bool first = true;
        for (Grade u : cand[k]) {
            x[k] = u;
            // Not reachable with u even at the others' best: a larger u.
            for (std::size_t l = level + 1; l < walk.size(); ++l) {
                x[walk[l]] = top[walk[l]];
            }
            x[searched] = top[searched];
            if (f() < t) {
                continue;
            }
            // Reached with u alone: larger ones add nothing.
            for (std::size_t l = level + 1; l < walk.size(); ++l) {
                x[walk[l]] = 0;
            }
            x[searched] = 0;
            const bool alone = f() >= t;
            Terms sub = alone ? Terms{std::vector<Grade>(n, 0)} : self(self, level + 1);
            if (overrun) {
                return {};
            }
            if (first || sub != previous) {
                for (std::vector<Grade> term : sub) {
                    term[k] = u;
                    out.push_back(std::move(term));
                }
                previous = std::move(sub);
                first = false;
            }
            if (alone) {
                break;
            }
        }
        x[k] = top[k];
        return out;
    };
    const Terms terms = overrun ? Terms{} : stairs(stairs, 0);
    GridRegion out = nowhere();
    if (overrun) {
        // Each input must reach at least what lets the operator reach t
        // with the others at their best.
        out.points = BoxSet::whole(sizes_);
        out.unsure = kUnsureBound;
        for (std::size_t k = 0; k < n; ++k) {
            x = top;
            std::size_t lo = 0;
            std::size_t hi = cand[k].size() - 1;
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                x[k] = cand[k][mid];
                if (apply(op, param, x, S_) >= t) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            if (cand[k][lo] > 0) {
                out.points =
                    box_intersect(out.points, region(in[k], cand[k][lo], at, depth + 1).points);
            }
        }
        return out;
    }
    for (const std::vector<Grade>& term : terms) {
        GridRegion r{BoxSet::whole(sizes_), 0};
        for (std::size_t k = 0; k < n && !r.points.empty(); ++k) {
            if (term[k] > 0) {
                GridRegion part = region(in[k], term[k], at, depth + 1);
                r.points = box_intersect(r.points, part.points);
                r.unsure |= part.unsure;
            }
        }
        out.points = box_unite(out.points, r.points);
        out.unsure |= r.unsure;
    }
    return out;
}

GridRegion FiringRegions::node_region(const FuzzyOp* node, const Variable* concluded, Grade t) {
    int at = -1;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (order_[i] == concluded) {
            at = static_cast<int>(i);
        }
    }
    if (at < 0) {
        return {BoxSet(static_cast<int>(sizes_.size())), kUnsureHistory};
    }
    return region(node, t, at, 0);
}

GridRegion FiringRegions::member_region(const Member* member, Grade t) {
    if (!member || !member->variable) {
        return everywhere(kUnsureBroken);
    }
    const Variable* v = member->variable;
    if (v->kind == VAR_INPUT && dimension_of(v) >= 0) {
        return leaf(member, t, 0, 0);
    }
    return leaf(member, t, static_cast<int>(order_.size()), 0);
}
