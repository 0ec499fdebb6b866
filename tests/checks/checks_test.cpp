// The findings on small built projects: one case per kind and per operator,
// compared line by line with the texts the command prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "checks/firing_regions.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using namespace builder;

constexpr Grade kS = 255;

// x and y on 0 … 10 (11 points; x in metres), each with "lo" (above 0 on
// 0 … 5) and "hi" (on 5 … 10); the output "out" with "a" and "b"; rule set
// R reads x and y and writes out. Further attributes for single cases:
// x "edge" is 1 at 3 only, x "far" is above 0 on 9 … 10, y "faint" is 127
// everywhere.
struct Fixture {
    Project* p = project_create();
    Variable* x = variable(p, "x", VAR_INPUT, 11, 0.0, 10.0);
    Variable* y = variable(p, "y", VAR_INPUT, 11, 0.0, 10.0);
    Variable* out = variable(p, "out", VAR_OUTPUT, 11, 0.0, 10.0);
    Member* xlo = member(x, "lo", {{0, 255}, {4, 255}, {6, 0}, {10, 0}});
    Member* xhi = member(x, "hi", {{0, 0}, {4, 0}, {6, 255}, {10, 255}});
    Member* ylo = member(y, "lo", {{0, 255}, {4, 255}, {6, 0}, {10, 0}});
    Member* yhi = member(y, "hi", {{0, 0}, {4, 0}, {6, 255}, {10, 255}});
    Member* a = member(out, "a", {{0, 0}, {5, 255}, {10, 0}});
    Member* b = member(out, "b", {{0, 0}, {8, 255}, {10, 0}});
    RuleSet* r = rule_set(p, "R", {x, y}, {out});

    Fixture() { text_set(x->unit, "m", kNameChars); }
    ~Fixture() { project_free(p); }

    Member* xedge() { return member(x, "edge", {{0, 0}, {2, 0}, {3, 1}, {4, 0}, {10, 0}}); }
    Member* xfar() { return member(x, "far", {{0, 0}, {8, 0}, {10, 255}}); }
    Member* yfaint() { return member(y, "faint", {{0, 127}, {10, 127}}); }
    FuzzyOp* rule2(std::int16_t type, Member* i, Member* j, Member* to, double param = 1.0) {
        return rule(r, type, {i, j}, to, param);
    }
    // The operator `type` over i and j under a weighting of `factor`.
    void weighted(std::int16_t type, Member* i, Member* j, Member* to, double factor) {
        FuzzyOp* w = op(r, OP_WEIGHT, {op(r, type, {node(r, i), node(r, j)})}, factor);
        conclude(w, r, to);
    }
};

struct Case {
    const char* name;
    std::function<void(Fixture&)> build;
    std::set<FindingKind> kinds;  // the kinds compared
    std::vector<std::string> lines;
};

const std::set<FindingKind> kGaps{FindingKind::Gap, FindingKind::NeverFires};

const Case kCases[] = {
    {"a complete rule base leaves no gap",
     [](Fixture& f) {
         f.rule2(OP_AND, f.xlo, f.ylo, f.a);
         f.rule2(OP_AND, f.xlo, f.yhi, f.b);
         f.rule2(OP_AND, f.xhi, f.ylo, f.b);
         f.rule2(OP_AND, f.xhi, f.yhi, f.a);
     },
     kGaps,
     {}},
    {"AND: the corners its rules do not reach",
     [](Fixture& f) {
         f.rule2(OP_AND, f.xlo, f.ylo, f.a);
         f.rule2(OP_AND, f.xhi, f.yhi, f.b);
     },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 0 bis 4 m, y von 6 bis 10.",
      "Keine Regel für \"out\" feuert bei x von 6 bis 10 m, y von 0 bis 4."}},
    {"OR: only where neither input is above 0",
     [](Fixture& f) { f.rule2(OP_OR, f.xlo, f.ylo, f.a); },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 6 bis 10 m, y von 6 bis 10."}},
    {"an attribute with two humps fires on two intervals",
     [](Fixture& f) {
         Member* two =
             member(f.x, "two", {{0, 0}, {1, 255}, {2, 0}, {7, 0}, {8, 255}, {9, 0}, {10, 0}});
         rule(f.r, OP_AND, {two}, f.a);
     },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x = 0 m.",
      "Keine Regel für \"out\" feuert bei x von 2 bis 7 m.",
      "Keine Regel für \"out\" feuert bei x von 9 bis 10 m."}},
    {"product: 1 and 127 round to 0 where AND gives 1",
     [](Fixture& f) {
         Member* edge = f.xedge();
         Member* faint = f.yfaint();
         f.rule2(OP_PRODUCT, edge, faint, f.a);
         f.rule2(OP_AND, edge, faint, f.b);
     },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 0 bis 2 m.",
      "Keine Regel für \"out\" feuert bei x von 4 bis 10 m.",
      "Regel 1 der Regelmenge \"R\" (auf \"out a\") feuert nie: ihr Ergebnis wird stets auf 0 "
      "abgerundet."}},
    {"gamma 0 is the product and rounds the same way",
     [](Fixture& f) { f.rule2(OP_GAMMA, f.xedge(), f.yfaint(), f.a, 0.0); },
     kGaps,
     {"Keine Regel für \"out\" feuert, bei keinem Eingangswert.",
      "Regel 1 der Regelmenge \"R\" (auf \"out a\") feuert nie: ihr Ergebnis wird stets auf 0 "
      "abgerundet."}},
    {"gamma 0.5 fires where both inputs are above 0",
     [](Fixture& f) { f.rule2(OP_GAMMA, f.xlo, f.ylo, f.a, 0.5); },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 0 bis 5 m, y von 6 bis 10.",
      "Keine Regel für \"out\" feuert bei x von 6 bis 10 m."}},
    {"average: a 1 beside a 0 is truncated to 0, the sum is not",
     [](Fixture& f) {
         Member* edge = f.xedge();
         Member* far = f.xfar();
         f.rule2(OP_AVERAGE, edge, far, f.a);
         f.rule2(OP_SUM, edge, far, f.b);
     },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 0 bis 2 m.",
      "Keine Regel für \"out\" feuert bei x von 4 bis 8 m."}},
    {"average alone misses the edge",
     [](Fixture& f) { f.rule2(OP_AVERAGE, f.xedge(), f.xfar(), f.a); },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 0 bis 8 m."}},
    {"AND over attributes that never meet",
     [](Fixture& f) { f.rule2(OP_AND, f.xlo, f.xfar(), f.a); },
     kGaps,
     {"Keine Regel für \"out\" feuert, bei keinem Eingangswert.",
      "Regel 1 der Regelmenge \"R\" (auf \"out a\") feuert nie: ihre Bedingungen treffen nie "
      "zugleich zu."}},
    {"a weight of 0 and a weight that only the peak survives",
     [](Fixture& f) {
         f.weighted(OP_AND, f.xhi, f.yhi, f.b, 0.0);
         // 0.003 × g + 0.5 reaches 1 from g = 167: 128 at x = 5 or y = 5
         // is not enough.
         f.weighted(OP_AND, f.xlo, f.ylo, f.a, 0.003);
     },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 0 bis 4 m, y von 5 bis 10.",
      "Keine Regel für \"out\" feuert bei x von 5 bis 10 m.",
      "Regel 1 der Regelmenge \"R\" (auf \"out b\") feuert nie: ihr Gewicht macht jeden Grad zu "
      "0."}},
    {"an attribute that is 0 everywhere and an OR without inputs",
     [](Fixture& f) {
         Member* none = member(f.y, "none");
         f.rule2(OP_AND, f.xlo, none, f.a);
         conclude(op(f.r, OP_OR), f.r, f.b);
         f.rule2(OP_AND, f.xhi, f.yhi, f.b);
     },
     kGaps,
     {"Keine Regel für \"out\" feuert bei x von 0 bis 4 m.",
      "Keine Regel für \"out\" feuert bei x von 5 bis 10 m, y von 0 bis 4.",
      "Regel 1 der Regelmenge \"R\" (auf \"out a\") feuert nie: das Attribut \"y none\" ist "
      "überall 0.",
      "Regel 2 der Regelmenge \"R\" (auf \"out b\") feuert nie: ihr Operator hat keine "
      "Eingänge."}},
    {"a weighting left without its operator",
     [](Fixture& f) {
         f.rule2(OP_OR, f.xlo, f.xhi, f.a);
         conclude(op(f.r, OP_WEIGHT, 0.5), f.r, f.b);
     },
     kGaps,
     {"Die Gewichtung ohne Operator der Regelmenge \"R\" (auf \"out b\") feuert nie: sie hat "
      "keinen Eingang."}},
    {"unused, unconcluded and unconnected",
     [](Fixture& f) {
         f.rule2(OP_AND, f.xlo, f.ylo, f.a);
         variable(f.p, "idle", {"t"});
     },
     {FindingKind::UnusedMember, FindingKind::Unconcluded, FindingKind::Unconnected},
     {"Das Attribut \"x hi\" wird von keiner Regel benutzt.",
      "Das Attribut \"y hi\" wird von keiner Regel benutzt.",
      "Die Ausgangsgröße \"out b\" weist keine Berechnungsregel auf.",
      "Die Variable \"idle\" ist mit keiner Regelmenge verbunden."}},
    {"duplicates and contradictions, weighted rules apart",
     [](Fixture& f) {
         f.rule2(OP_AND, f.xlo, f.ylo, f.a);                  // 1
         f.rule2(OP_AND, f.ylo, f.xlo, f.a);                  // 2: the same as 1
         f.rule2(OP_AND, f.xlo, f.ylo, f.b);                  // 3: against 1
         f.weighted(OP_AND, f.xlo, f.ylo, f.b, 0.5);          // 4: weighted, no contradiction
         FuzzyOp* both = f.rule2(OP_AND, f.xhi, f.yhi, f.a);  // 5
         conclude(both, f.r, f.b);
         f.rule2(OP_OR, f.xlo, f.ylo, f.a);  // 6: another operator
     },
     {FindingKind::Duplicate, FindingKind::Contradiction},
     {"Regel 2 der Regelmenge \"R\" wiederholt Regel 1: gleiche Bedingungen, gleiche Folgerung "
      "\"out a\".",
      "Regel 3 der Regelmenge \"R\" widerspricht Regel 1: gleiche Bedingungen, aber \"out b\" "
      "statt \"out a\".",
      "Regel 5 der Regelmenge \"R\" folgert zugleich \"out a\" und \"out b\"."}},
    {"input ranges no attribute covers",
     [](Fixture& f) {
         set_points(f.xhi, {{0, 0}, {7, 0}, {8, 255}, {10, 255}});
         set_points(f.ylo, {{0, 0}, {1, 255}, {4, 255}, {6, 0}, {10, 0}});
     },
     {FindingKind::Uncovered},
     {"Kein Attribut der Eingangsgröße \"x\" deckt den Bereich von 6 bis 7 m ab.",
      "Kein Attribut der Eingangsgröße \"y\" deckt den Wert 0 ab."}},
};

std::vector<std::string> lines_of(const CheckReport& report, const std::set<FindingKind>& kinds) {
    std::vector<std::string> lines;
    for (const Finding& f : report.findings) {
        if (kinds.count(f.kind)) {
            lines.push_back(finding_text(f));
        }
    }
    return lines;
}

TEST(Checks, FindingsOfBuiltProjects) {
    RecordingPlatform platform;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.build(f);
        set_kinds(f.p);
        EXPECT_EQ(lines_of(check_project(f.p, kS), c.kinds), c.lines);
    }
}

// x → R0 → mid → R1 → out: the intermediate's attribute fires where R0's
// rule does, so out's gap is x's range outside "lo".
TEST(Checks, IntermediateVariablesAreFollowedThroughTheirRules) {
    RecordingPlatform platform;
    Fixture f;
    Variable* mid = variable(f.p, "mid", VAR_INTERMEDIATE, 5, 0.0, 1.0);
    Member* on = member(mid, "on", {{0, 0}, {4, 255}});
    Member* off = member(mid, "off", {{0, 255}, {4, 0}});
    RuleSet* r0 = rule_set(f.p, "R0", {f.x}, {mid});
    RuleSet* r1 = rule_set(f.p, "R1", {mid}, {});
    objlist_remove(f.p->rule_sets, f.r);
    ruleset_free(f.r);
    f.r = nullptr;
    connect_output(r1, f.out);
    rule(r0, OP_AND, {f.xlo}, on);
    rule(r0, OP_PRODUCT, {f.xhi}, off);
    rule(r1, OP_AND, {on}, f.a);
    set_kinds(f.p);
    const CheckReport report = check_project(f.p, kS);
    EXPECT_EQ(lines_of(report, {FindingKind::Gap}),
              std::vector<std::string>{"Keine Regel für \"out\" feuert bei x von 6 bis 10 m."});
    EXPECT_EQ(lines_of(report, {FindingKind::UnusedMember, FindingKind::Unconcluded}),
              (std::vector<std::string>{"Das Attribut \"mid off\" wird von keiner Regel benutzt.",
                                        "Die Ausgangsgröße \"out b\" weist keine "
                                        "Berechnungsregel auf."}));
    for (const Finding& g : report.findings) {
        EXPECT_TRUE(g.exact);
    }
}

// A rule that reads an attribute of the variable it concludes sees the
// grade of the previous step: that rule may fire anywhere its other input
// does, and the gap says it is only what is certain.
TEST(Checks, ValuesFromThePreviousStepMakeTheGapALowerBound) {
    RecordingPlatform platform;
    Fixture f;
    FuzzyOp* self = node_create(f.r, NODE_ATTRIBUTE);
    self->member = f.b;
    self->role = ROLE_INPUT;
    objlist_append(f.r->nodes, self);
    FuzzyOp* n = op(f.r, OP_AND, {node(f.r, f.xlo)});
    objlist_append(n->inputs, self);
    objlist_append(self->outputs, n);
    conclude(n, f.r, f.a);
    project_touch();
    set_kinds(f.p);
    const CheckReport report = check_project(f.p, kS);
    EXPECT_EQ(lines_of(report, {FindingKind::Gap}),
              std::vector<std::string>{"Keine Regel für \"out\" feuert bei x von 6 bis 10 m "
                                       "(mindestens: andere Stellen hängen von Werten des "
                                       "vorigen Schritts ab)."});
}

// A product of three inputs on 256 points has more combinations of grades
// than are walked: its set is bounded by what each input needs with the
// others at full grade, and its gaps say they are only the certain part.
TEST(Checks, AProductOfManyFineInputsIsBoundedAndSaysSo) {
    RecordingPlatform platform;
    Project* p = project_create();
    std::vector<Member*> in;
    for (const char* name : {"a", "b", "c"}) {
        Variable* v = variable(p, name, VAR_INPUT, 256, 0.0, 255.0);
        in.push_back(member(v, "mid", {{0, 0}, {128, 255}, {255, 0}}));
    }
    Variable* out = variable(p, "out", VAR_OUTPUT, 11, 0.0, 10.0);
    Member* o = member(out, "o", {{0, 0}, {10, 255}});
    RuleSet* r = rule_set(p, "R", {in[0]->variable, in[1]->variable, in[2]->variable}, {out});
    rule(r, OP_PRODUCT, {in[0], in[1], in[2]}, o);
    set_kinds(p);
    const CheckReport report = check_project(p, kS);
    // Where an input is 0 (its ends) the product certainly is.
    const std::string note = " (mindestens: eine Regel mit vielen Eingängen ist nur abgeschätzt).";
    EXPECT_EQ(
        lines_of(report, {FindingKind::Gap}),
        (std::vector<std::string>{
            "Keine Regel für \"out\" feuert bei a = 0" + note,
            "Keine Regel für \"out\" feuert bei a von 1 bis 254, b = 0" + note,
            "Keine Regel für \"out\" feuert bei a von 1 bis 254, b von 1 bis 254, c = 0" + note,
            "Keine Regel für \"out\" feuert bei a von 1 bis 254, b von 1 bis 254, c = 255" + note,
            "Keine Regel für \"out\" feuert bei a von 1 bis 254, b = 255" + note,
            "Keine Regel für \"out\" feuert bei a = 255" + note}));
    for (const Finding& f : report.findings) {
        if (f.kind == FindingKind::Gap) {
            EXPECT_EQ(f.unsure, kUnsureBound);
        }
    }
    project_free(p);
}

// Two rule sets that wait on each other are never evaluated.
TEST(Checks, OutputsOfRuleSetsThatNeverBecomeReady) {
    RecordingPlatform platform;
    Fixture f;
    Variable* m1 = variable(f.p, "m1", {"t"});
    Variable* m2 = variable(f.p, "m2", {"t"});
    RuleSet* a = rule_set(f.p, "A", {m1}, {m2});
    RuleSet* b = rule_set(f.p, "B", {m2}, {m1});
    rule(a, OP_AND, {member_at(m1, 0)}, member_at(m2, 0));
    rule(b, OP_AND, {member_at(m2, 0)}, member_at(m1, 0));
    f.rule2(OP_OR, f.xlo, f.xhi, f.a);
    set_kinds(f.p);
    EXPECT_EQ(lines_of(check_project(f.p, kS), {FindingKind::NotEvaluated, FindingKind::Gap}),
              (std::vector<std::string>{
                  "Die Größe \"m1\" wird in keinem Simulationsschritt berechnet: ihre Regelmenge "
                  "wird nie bereit.",
                  "Die Größe \"m2\" wird in keinem Simulationsschritt berechnet: ihre Regelmenge "
                  "wird nie bereit."}));
}

// The numbers are those of the rule table: every operator but the
// weightings, in the rule set's node order.
TEST(Checks, RulesAreNumberedAsTheRuleTableCountsThem) {
    Fixture f;
    FuzzyOp* first = f.rule2(OP_AND, f.xlo, f.ylo, f.a);
    f.weighted(OP_OR, f.xlo, f.ylo, f.b, 0.5);
    FuzzyOp* third = f.rule2(OP_AND, f.xhi, f.yhi, f.b);
    FuzzyOp* direct = node(f.r, f.xhi);
    EXPECT_EQ(rule_ref(first).number, 1);
    const FuzzyOp* weighting = static_cast<const FuzzyOp*>(objlist_first(f.b->sources));
    ASSERT_EQ(weighting->op_type, OP_WEIGHT);
    EXPECT_EQ(rule_ref(weighting).number, 2);
    EXPECT_EQ(rule_ref(third).number, 3);
    EXPECT_EQ(rule_ref(direct).number, 0);
    EXPECT_EQ(rule_ref(third).rule_set, f.r);
}

}  // namespace
