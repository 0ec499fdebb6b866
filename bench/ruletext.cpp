// Editing big rule sets as text: generating the text of a rule set and
// applying it again (what set-rules and the text window's "Übernehmen" do),
// and importing the controller as FCL (import-fcl), on the controllers of
// controllers.h with four and five inputs (2 401 and 16 807 rules).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "controllers.h"
#include "exchange/fcl_export.h"
#include "exchange/fcl_import.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "ruletext/ruletext_apply.h"
#include "ruletext/ruletext_generate.h"

namespace {

using bench::Controller;

RuleSet* rules_of(const Controller& c) {
    return static_cast<RuleSet*>(c.project->rule_sets->head->data);
}

void BM_rule_text_generate(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    std::string text;
    for (auto _ : state) {
        ruletext_generate_text(rules_of(c), &text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["rules"] = static_cast<double>(objlist_count(rules_of(c)->nodes));
}

void BM_rule_text_apply(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    std::string text;
    ruletext_generate_text(rules_of(c), &text);
    for (auto _ : state) {
        if (!ruletext_apply(rules_of(c), text.c_str())) {
            state.SkipWithError("the text was refused");
            break;
        }
    }
}

void BM_fcl_import(benchmark::State& state) {
    Controller c(static_cast<int>(state.range(0)), 256, false);
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    if (!fcl_export(c.project, &text, &error, &warnings)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Project* p = project_create();
        FclDiag diag{};
        std::vector<FclDiag> notes;
        if (!fcl_import(text, 256, p, &diag, &notes)) {
            state.SkipWithError("the FCL was refused");
        }
        project_free(p);
    }
}

BENCHMARK(BM_rule_text_generate)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rule_text_apply)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_fcl_import)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
