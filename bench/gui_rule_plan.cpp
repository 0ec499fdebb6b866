// Speed of the network plan, offscreen at 1600 x 1000, on a rule set of
// 2 401 rules: four inputs of 7 attributes each, every combination one AND
// concluding one of the 7 attributes of the output (2 436 nodes, 12 005
// lines):
//
//   OpenAndPlace   a new plan window, the automatic placement ("Pla&zieren")
//                  and its first frame rendered into a QImage
//   Place          the automatic placement alone
//   RepaintTop     one whole frame of the placed plan at the top left, where
//                  the inputs send their lines to every rule
//   RepaintMiddle  the same scrolled to the middle of the scroll range

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "gui_bench_main.h"
#include "layout/placement.h"
#include "model/project.h"
#include "ruleeditors/plan_area.h"
#include "ruleeditors/rule_plan_window.h"
#include "shell/shell_state.h"
#include "support/project_builder.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kTerms = 7;

struct Rules {
    Rules() {
        project = project_create();
        const char* names[] = {"a", "b", "c", "d"};
        std::vector<Variable*> inputs;
        for (const char* name : names) {
            inputs.push_back(
                builder::variable(project, name, {"n3", "n2", "n1", "z", "p1", "p2", "p3"}));
        }
        Variable* out = builder::variable(project, "y", {"n3", "n2", "n1", "z", "p1", "p2", "p3"});
        rule_set = builder::rule_set(project, "gross", {inputs[0], inputs[1], inputs[2], inputs[3]},
                                     {out});
        for (int i = 0; i < kTerms; ++i) {
            for (int j = 0; j < kTerms; ++j) {
                for (int k = 0; k < kTerms; ++k) {
                    for (int l = 0; l < kTerms; ++l) {
                        builder::rule(
                            rule_set, OP_AND,
                            {builder::member_at(inputs[0], i), builder::member_at(inputs[1], j),
                             builder::member_at(inputs[2], k), builder::member_at(inputs[3], l)},
                            builder::member_at(out, (i + j + k + l) % kTerms));
                    }
                }
            }
        }
    }
    ~Rules() { project_free(project); }
    Project* project;
    RuleSet* rule_set;
};

Rules& rules() {
    static Rules r;
    return r;
}

std::unique_ptr<RulePlanWindow> open_plan() {
    auto w = std::make_unique<RulePlanWindow>(rules().rule_set);
    w->resize(kWidth, kHeight);
    return w;
}

void BM_OpenAndPlace(benchmark::State& state) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        auto w = open_plan();
        w->plan()->place_all();
        w->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Place(benchmark::State& state) {
    for (auto _ : state) {
        place_nodes(rules().rule_set, char_width, char_height);
    }
}

void repaint(benchmark::State& state, QPoint scroll) {
    auto w = open_plan();
    w->plan()->place_all();
    w->plan()->scroll_to(scroll);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        w->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_RepaintTop(benchmark::State& state) {
    repaint(state, QPoint(0, 0));
}
void BM_RepaintMiddle(benchmark::State& state) {
    repaint(state, QPoint(0, 4096));
}

BENCHMARK(BM_OpenAndPlace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Place)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_RepaintTop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_RepaintMiddle)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv, [] {
        // The cell of a typical application font.
        char_width = 7;
        char_height = 16;
    });
}
