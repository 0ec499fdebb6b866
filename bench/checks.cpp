// Speed of checking a controller (checks/checks.h): the 2 401 rules of
// `large` (four inputs, 7 triangles each), with minima and with products;
// seven inputs with 7 triangles each and the full 7 × 7 matrix of every
// neighbouring pair of inputs (343 rules; complete, and with every fifth
// rule left out so that gaps appear); and the uncovered part of the
// 823 543 boxes a complete rule base over seven such inputs would make,
// without a project around them.

#include <benchmark/benchmark.h>

#include <vector>

#include "checks/box_set.h"
#include "checks/checks.h"
#include "controllers.h"
#include "engine/simulator.h"

namespace {

using bench::conclusion;
using bench::kTerms;
using bench::term;

constexpr int kResolution = 256;

// Seven inputs, the AND rules of every pair (i, i + 1 mod 7) of inputs;
// `skip` leaves out every skip-th rule (0 none).
struct Wide7 {
    Project* project = project_create();
    Wide7(int skip) {
        std::vector<Variable*> in;
        for (int i = 0; i < 7; ++i) {
            const std::string name = "in" + std::to_string(i);
            Variable* v = builder::variable(project, name.c_str(), VAR_INPUT, kResolution);
            for (int k = 0; k < kTerms; ++k) {
                bench::add_triangle(v, k, term(k).c_str(), false);
            }
            in.push_back(v);
        }
        Variable* out = builder::variable(project, "out", VAR_OUTPUT, kResolution);
        for (int k = 0; k < kTerms; ++k) {
            bench::add_triangle(out, k, term(k).c_str(), false);
        }
        RuleSet* r = builder::rule_set(project, "rules");
        for (Variable* v : in) {
            connect_input(v, r);
        }
        connect_output(r, out);
        int count = 0;
        for (int i = 0; i < 7; ++i) {
            for (int a = 0; a < kTerms; ++a) {
                for (int b = 0; b < kTerms; ++b) {
                    if (skip && ++count % skip == 0) {
                        continue;
                    }
                    builder::rule(
                        r, OP_AND,
                        {member_find(in[static_cast<std::size_t>(i)], term(a).c_str()),
                         member_find(in[static_cast<std::size_t>((i + 1) % 7)], term(b).c_str())},
                        member_find(out, term(conclusion({a, b})).c_str()));
                }
            }
        }
    }
    ~Wide7() { project_free(project); }
};

void report(benchmark::State& state, const CheckReport& r) {
    int gaps = 0;
    for (const Finding& f : r.findings) {
        gaps += f.kind == FindingKind::Gap ? 1 : 0;
    }
    state.counters["findings"] = static_cast<double>(r.findings.size());
    state.counters["gaps"] = gaps;
}

void BM_check_large(benchmark::State& state) {
    bench::Controller c(4, kResolution, false);
    CheckReport r;
    for (auto _ : state) {
        r = check_project(c.project, 255);
        benchmark::DoNotOptimize(r.findings.data());
    }
    report(state, r);
}

// The same rules with products instead of minima: each rule's set is the
// staircase of its four inputs.
void BM_check_large_product(benchmark::State& state) {
    bench::Controller c(4, kResolution, false);
    for (RuleSet* r : objlist_items<RuleSet>(c.project->rule_sets)) {
        for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if (n->kind == NODE_OPERATOR) {
                n->op_type = OP_PRODUCT;
            }
        }
    }
    project_touch();
    CheckReport r;
    for (auto _ : state) {
        r = check_project(c.project, 255);
        benchmark::DoNotOptimize(r.findings.data());
    }
    report(state, r);
}

void BM_check_wide7(benchmark::State& state) {
    Wide7 w(static_cast<int>(state.range(0)));
    CheckReport r;
    for (auto _ : state) {
        r = check_project(w.project, 255);
        benchmark::DoNotOptimize(r.findings.data());
    }
    report(state, r);
}

// The supports of the 7 triangles of controllers.h on 256 points.
std::vector<GridInterval> supports() {
    std::vector<GridInterval> s;
    for (int k = 0; k < kTerms; ++k) {
        const int a = k == 0 ? 0 : bench::centre(k - 1, kResolution) + 1;
        const int c = k == kTerms - 1 ? kResolution - 1 : bench::centre(k + 1, kResolution) - 1;
        s.push_back({static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(c)});
    }
    return s;
}

void BM_uncovered_full_rule_base7(benchmark::State& state) {
    const std::vector<GridInterval> s = supports();
    BoxSet boxes(7);
    std::vector<int> t(7, 0);
    while (true) {
        GridInterval box[7];
        for (int i = 0; i < 7; ++i) {
            box[i] = s[static_cast<std::size_t>(t[static_cast<std::size_t>(i)])];
        }
        boxes.add(box);
        int i = 0;
        while (i < 7 && ++t[static_cast<std::size_t>(i)] == kTerms) {
            t[static_cast<std::size_t>(i++)] = 0;
        }
        if (i == 7) {
            break;
        }
    }
    const std::vector<GridInterval> whole(7, GridInterval{0, kResolution - 1});
    std::size_t open = 0;
    for (auto _ : state) {
        open = box_uncovered(boxes, whole).size();
        benchmark::DoNotOptimize(open);
    }
    state.counters["boxes"] = static_cast<double>(boxes.size());
    state.counters["uncovered"] = static_cast<double>(open);
}

}  // namespace

BENCHMARK(BM_check_large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_check_large_product)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_check_wide7)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_uncovered_full_rule_base7)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
