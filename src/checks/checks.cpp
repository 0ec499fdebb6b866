#include "checks/checks.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "checks/firing_regions.h"
#include "engine/operator_math.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"

namespace {

Finding make_finding(FindingKind kind) {
    Finding f;
    f.kind = kind;
    return f;
}

bool is_weighting(const FuzzyOp* n) {
    return n && n->kind == NODE_OPERATOR && n->op_type == OP_WEIGHT;
}

// The operator a conclusion stands for: under a weighting, its input.
const FuzzyOp* rule_operator(const FuzzyOp* n) {
    if (is_weighting(n)) {
        const auto* inner = static_cast<const FuzzyOp*>(objlist_first(n->inputs));
        if (inner && objlist_count(n->inputs) == 1) {
            return inner;
        }
    }
    return n;
}

std::string quoted_member(const Member* m) {
    if (!m) {
        return "\"?\"";
    }
    return "\"" + std::string(m->variable ? m->variable->name : "?") + " " + m->name + "\"";
}

std::string format_value(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string range_text(const FindingRange& r) {
    const std::string unit =
        r.variable && r.variable->unit[0] ? std::string(" ") + r.variable->unit : "";
    if (r.index.first == r.index.last) {
        return "= " + format_value(r.from) + unit;
    }
    return "von " + format_value(r.from) + " bis " + format_value(r.to) + unit;
}

std::string rule_text(const RuleRef& r) {
    const std::string set = r.rule_set ? r.rule_set->name : "?";
    if (r.number == 0 && is_weighting(r.node)) {
        return "die Gewichtung ohne Operator der Regelmenge \"" + set + "\"";
    }
    if (r.number == 0) {
        const FuzzyOp* n = rule_operator(r.node);
        return "die direkte Verbindung von " +
               quoted_member(n && n->kind == NODE_ATTRIBUTE ? n->member : nullptr) +
               " der Regelmenge \"" + set + "\"";
    }
    return "Regel " + std::to_string(r.number) + " der Regelmenge \"" + set + "\"";
}

// "Regel 2" when both lie in one rule set, else with the rule set's name.
std::string other_rule_text(const RuleRef& r, const RuleRef& first) {
    if (r.rule_set == first.rule_set && first.number != 0) {
        return "Regel " + std::to_string(first.number);
    }
    return rule_text(first);
}

std::string capitalised(std::string s) {
    if (s.rfind("die ", 0) == 0) {
        s[0] = 'D';
    }
    return s;
}

FindingRange make_range(const Variable* v, GridInterval i) {
    return {v, i, v->lower_bound + i.first * v->step, v->lower_bound + i.last * v->step};
}

// The ranges of a box that do not span their whole axis.
std::vector<FindingRange> ranges_of(const std::vector<const Variable*>& inputs,
                                    const std::vector<std::uint16_t>& sizes,
                                    const GridInterval* box) {
    std::vector<FindingRange> out;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        if (box[k].first != 0 || box[k].last + 1 != sizes[k]) {
            out.push_back(make_range(inputs[k], box[k]));
        }
    }
    return out;
}

// A key of the conditions below a node: attributes by identity, operators
// by type (and factor), their inputs as a set.
std::string condition_key(const FuzzyOp* n, int depth = 0) {
    if (!n || depth > 64) {
        return "?";
    }
    if (n->kind == NODE_ATTRIBUTE) {
        char text[32];
        std::snprintf(text, sizeof text, "a%p", static_cast<const void*>(n->member));
        return text;
    }
    std::vector<std::string> parts;
    for (const FuzzyOp* i : objlist_items<FuzzyOp>(n->inputs)) {
        parts.push_back(condition_key(i, depth + 1));
    }
    std::sort(parts.begin(), parts.end());
    std::string key = "o" + std::to_string(n->op_type);
    if (n->op_type == OP_WEIGHT || n->op_type == OP_GAMMA) {
        char text[40];
        std::snprintf(text, sizeof text, "/%.17g", n->param);
        key += text;
    }
    key += "(";
    for (const std::string& p : parts) {
        key += p + ",";
    }
    return key + ")";
}

bool concludes_output(const FuzzyOp* n) {
    for (const FuzzyOp* o : objlist_items<FuzzyOp>(n->outputs)) {
        if (o->kind == NODE_ATTRIBUTE && o->role == ROLE_OUTPUT && o->member) {
            return true;
        }
    }
    return false;
}

void find_gaps(const Project* p, FiringRegions& regions, CheckReport& report) {
    const std::vector<GridInterval> whole = [&] {
        std::vector<GridInterval> w;
        for (std::uint16_t n : regions.sizes()) {
            w.push_back({0, static_cast<std::uint16_t>(n - 1)});
        }
        return w;
    }();
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (v->kind != VAR_INTERMEDIATE && v->kind != VAR_OUTPUT) {
            continue;
        }
        if (!regions.evaluated(v)) {
            Finding f = make_finding(FindingKind::NotEvaluated);
            f.variable = v;
            report.findings.push_back(f);
            continue;
        }
        GridRegion firing{BoxSet(static_cast<int>(whole.size())), 0};
        for (const Member* m : objlist_items<Member>(v->members)) {
            const GridRegion r = regions.member_region(m);
            firing.points.add_all(r.points);
            firing.unsure |= r.unsure;
        }
        const BoxSet gaps = box_uncovered(firing.points, whole);
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            Finding f = make_finding(FindingKind::Gap);
            f.variable = v;
            f.exact = firing.unsure == 0;
            f.unsure = firing.unsure;
            f.ranges = ranges_of(regions.inputs(), regions.sizes(), gaps.box(i));
            report.findings.push_back(f);
        }
    }
}

bool region_empty(FiringRegions& regions, const FuzzyOp* n, const Variable* concluded) {
    return regions.node_region(n, concluded).points.empty();
}

void find_dead_rules(const Project* p, FiringRegions& regions, Grade S, CheckReport& report) {
    for (const RuleSet* r : objlist_items<RuleSet>(p->rule_sets)) {
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if (!concludes_output(n)) {
                continue;
            }
            const Member* concluded = nullptr;
            for (const FuzzyOp* o : objlist_items<FuzzyOp>(n->outputs)) {
                if (o->kind == NODE_ATTRIBUTE && o->role == ROLE_OUTPUT && o->member) {
                    concluded = o->member;
                    break;
                }
            }
            const Variable* v = concluded->variable;
            if (!v || !regions.evaluated(v) || !region_empty(regions, n, v)) {
                continue;
            }
            Finding f = make_finding(FindingKind::NeverFires);
            f.variable = v;
            f.member = concluded;
            f.rule = rule_ref(n);
            const FuzzyOp* op = rule_operator(n);
            if (is_weighting(n) && opmath::weighted(S, n->param, S) == 0) {
                f.reason = NeverReason::ZeroWeight;
            } else if (op->kind == NODE_OPERATOR && (!op->inputs || !op->inputs->head)) {
                f.reason = NeverReason::NoInputs;
            } else {
                f.reason = NeverReason::Truncated;
                std::vector<const FuzzyOp*> in;
                if (op->kind == NODE_ATTRIBUTE) {
                    in.push_back(op);
                } else {
                    for (const FuzzyOp* i : objlist_items<FuzzyOp>(op->inputs)) {
                        in.push_back(i);
                    }
                }
                BoxSet together = BoxSet::whole(regions.sizes());
                for (const FuzzyOp* i : in) {
                    const BoxSet alone = regions.node_region(i, v).points;
                    if (alone.empty() && i->kind == NODE_ATTRIBUTE) {
                        f.reason = NeverReason::EmptyAttribute;
                        f.other_member = i->member;
                        break;
                    }
                    together = box_intersect(together, alone);
                }
                const bool needs_all =
                    op->kind == NODE_OPERATOR &&
                    (op->op_type == OP_AND || op->op_type == OP_PRODUCT || op->op_type == OP_GAMMA);
                if (f.reason == NeverReason::Truncated && needs_all && together.empty()) {
                    f.reason = NeverReason::Disjoint;
                }
            }
            report.findings.push_back(f);
        }
    }
}

void find_unused(const Project* p, CheckReport& report) {
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (!v->input_of || !v->input_of->head) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            bool used = false;
            for (const RuleSet* r : objlist_items<RuleSet>(v->input_of)) {
                const FuzzyOp* n = ruleset_member_node(r, m);
                used = used || (n && n->outputs && n->outputs->head);
            }
            if (!used) {
                Finding f = make_finding(FindingKind::UnusedMember);
                f.variable = v;
                f.member = m;
                report.findings.push_back(f);
            }
        }
    }
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (!v->output_of || !v->output_of->head) {
            continue;
        }
        for (const Member* m : objlist_items<Member>(v->members)) {
            if (!m->sources || !m->sources->head) {
                Finding f = make_finding(FindingKind::Unconcluded);
                f.variable = v;
                f.member = m;
                report.findings.push_back(f);
            }
        }
    }
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if ((!v->input_of || !v->input_of->head) && (!v->output_of || !v->output_of->head)) {
            Finding f = make_finding(FindingKind::Unconnected);
            f.variable = v;
            report.findings.push_back(f);
        }
    }
}

void find_repeats(const Project* p, CheckReport& report) {
    struct Conclusion {
        const Member* member;
        const FuzzyOp* source;
        bool weighted;
        double weight;
    };
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (!v->output_of || !v->output_of->head) {
            continue;
        }
        // Conclusions of this output, grouped by the conditions under any
        // weighting.
        std::map<std::string, std::vector<Conclusion>> groups;
        std::vector<std::string> keys;
        for (const Member* m : objlist_items<Member>(v->members)) {
            for (const FuzzyOp* s : objlist_items<FuzzyOp>(m->sources)) {
                const FuzzyOp* op = rule_operator(s);
                const bool weighted = op != s;
                const std::string key = condition_key(op);
                if (!groups.count(key)) {
                    keys.push_back(key);
                }
                groups[key].push_back({m, s, weighted, weighted ? s->param : 1.0});
            }
        }
        for (const std::string& key : keys) {
            const std::vector<Conclusion>& g = groups[key];
            for (std::size_t j = 1; j < g.size(); ++j) {
                for (std::size_t i = 0; i < j; ++i) {
                    const bool same = g[i].member == g[j].member &&
                                      g[i].weighted == g[j].weighted && g[i].weight == g[j].weight;
                    const bool against =
                        g[i].member != g[j].member && !g[i].weighted && !g[j].weighted;
                    if (!same && !against) {
                        continue;
                    }
                    Finding f =
                        make_finding(same ? FindingKind::Duplicate : FindingKind::Contradiction);
                    f.variable = v;
                    f.member = g[j].member;
                    f.other_member = g[i].member;
                    f.rule = rule_ref(g[j].source);
                    f.other = rule_ref(g[i].source);
                    report.findings.push_back(f);
                    break;
                }
            }
        }
    }
}

void find_uncovered(const Project* p, FiringRegions& regions, CheckReport& report) {
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (v->kind != VAR_INPUT) {
            continue;
        }
        const std::size_t n = std::max<std::uint16_t>(v->resolution, 1);
        std::vector<bool> covered(n, false);
        for (const Member* m : objlist_items<Member>(v->members)) {
            const FiringRegions::Curve& c = regions.curve(m);
            for (std::size_t i = 0; i < n; ++i) {
                // Where the curve leaves its grade as it was, it may be above 0.
                covered[i] = covered[i] || !c.known[i] || c.grade[i] > 0;
            }
        }
        std::size_t i = 0;
        while (i < n) {
            if (covered[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < n && !covered[j + 1]) {
                ++j;
            }
            Finding f = make_finding(FindingKind::Uncovered);
            f.variable = v;
            f.ranges.push_back(
                make_range(v, {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j)}));
            report.findings.push_back(f);
            i = j + 1;
        }
    }
}

const char* reason_text(const Finding& f, std::string& buffer) {
    switch (f.reason) {
        case NeverReason::ZeroWeight:
            return "ihr Gewicht macht jeden Grad zu 0";
        case NeverReason::NoInputs:
            return is_weighting(f.rule.node) && f.rule.number == 0
                       ? "sie hat keinen Eingang"
                       : "ihr Operator hat keine Eingänge";
        case NeverReason::EmptyAttribute:
            buffer = "das Attribut " + quoted_member(f.other_member) + " ist überall 0";
            return buffer.c_str();
        case NeverReason::Disjoint:
            return "ihre Bedingungen treffen nie zugleich zu";
        case NeverReason::Truncated:
            return "ihr Ergebnis wird stets auf 0 abgerundet";
    }
    return "";
}

}  // namespace

RuleRef rule_ref(const FuzzyOp* node) {
    RuleRef ref;
    ref.node = node;
    if (!node) {
        return ref;
    }
    ref.rule_set = node->rule_set;
    const FuzzyOp* op = rule_operator(node);
    if (op->kind != NODE_OPERATOR || op->op_type == OP_WEIGHT || !ref.rule_set) {
        return ref;
    }
    int number = 0;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(ref.rule_set->nodes)) {
        if (n->kind == NODE_OPERATOR && n->op_type != OP_WEIGHT) {
            ++number;
            if (n == op) {
                ref.number = number;
                break;
            }
        }
    }
    return ref;
}

CheckReport check_project(const Project* project, Grade full_scale) {
    CheckReport report;
    if (!project) {
        return report;
    }
    FiringRegions regions(project, full_scale);
    report.inputs = regions.inputs();
    find_gaps(project, regions, report);
    find_dead_rules(project, regions, full_scale, report);
    find_unused(project, report);
    find_repeats(project, report);
    find_uncovered(project, regions, report);
    return report;
}

std::string finding_text(const Finding& f) {
    const std::string name = f.variable ? f.variable->name : "?";
    switch (f.kind) {
        case FindingKind::Gap: {
            std::string text = "Keine Regel für \"" + name + "\" feuert";
            if (f.ranges.empty()) {
                text += ", bei keinem Eingangswert";
            } else {
                text += " bei ";
                for (std::size_t i = 0; i < f.ranges.size(); ++i) {
                    text += (i ? ", " : "") + std::string(f.ranges[i].variable->name) + " " +
                            range_text(f.ranges[i]);
                }
            }
            if (!f.exact) {
                std::vector<std::string> why;
                if (f.unsure & kUnsureHistory) {
                    why.push_back("andere Stellen hängen von Werten des vorigen Schritts ab");
                }
                if (f.unsure & kUnsureBound) {
                    why.push_back("eine Regel mit vielen Eingängen ist nur abgeschätzt");
                }
                if (f.unsure & kUnsureBroken) {
                    why.push_back("eine Regel lässt sich nicht auswerten");
                }
                text += " (mindestens: ";
                for (std::size_t i = 0; i < why.size(); ++i) {
                    text += (i ? "; " : "") + why[i];
                }
                text += ")";
            }
            return text + ".";
        }
        case FindingKind::NotEvaluated:
            return "Die Größe \"" + name +
                   "\" wird in keinem Simulationsschritt berechnet: ihre Regelmenge wird nie "
                   "bereit.";
        case FindingKind::NeverFires: {
            std::string buffer;
            return capitalised(rule_text(f.rule)) + " (auf " + quoted_member(f.member) +
                   ") feuert nie: " + reason_text(f, buffer) + ".";
        }
        case FindingKind::UnusedMember:
            return "Das Attribut " + quoted_member(f.member) + " wird von keiner Regel benutzt.";
        case FindingKind::Unconcluded:
            return "Die Ausgangsgröße " + quoted_member(f.member) +
                   " weist keine Berechnungsregel auf.";
        case FindingKind::Unconnected:
            return "Die Variable \"" + name + "\" ist mit keiner Regelmenge verbunden.";
        case FindingKind::Duplicate:
            return capitalised(rule_text(f.rule)) + " wiederholt " +
                   other_rule_text(f.rule, f.other) + ": gleiche Bedingungen, gleiche Folgerung " +
                   quoted_member(f.member) + ".";
        case FindingKind::Contradiction:
            if (f.rule.node == f.other.node) {
                return capitalised(rule_text(f.rule)) + " folgert zugleich " +
                       quoted_member(f.other_member) + " und " + quoted_member(f.member) + ".";
            }
            return capitalised(rule_text(f.rule)) + " widerspricht " +
                   other_rule_text(f.rule, f.other) + ": gleiche Bedingungen, aber " +
                   quoted_member(f.member) + " statt " + quoted_member(f.other_member) + ".";
        case FindingKind::Uncovered:
            if (f.ranges.empty()) {
                return "Die Eingangsgröße \"" + name + "\" hat kein Attribut.";
            }
            return "Kein Attribut der Eingangsgröße \"" + name + "\" deckt " +
                   (f.ranges[0].index.first == f.ranges[0].index.last ? "den Wert "
                                                                      : "den Bereich ") +
                   range_text(f.ranges[0])
                       .substr(f.ranges[0].index.first == f.ranges[0].index.last ? 2 : 0) +
                   " ab.";
    }
    return "";
}
