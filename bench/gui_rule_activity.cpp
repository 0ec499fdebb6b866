// Speed of the firing grades in the rule views on the project of 2 401
// rules (bench::Controller: four inputs of 7 triangles each on 256 grid
// points, every combination one AND rule, centre of gravity), offscreen,
// after one input moved a grid step — what a step of a run or a typed
// value costs the views that show the grades:
//
//   Evaluate       the one quiet evaluation the views share
//   Table          it and a whole frame of the rule table (15 rows and the
//                  column "Grad", the 2 401 rows' grades looked up)
//   Matrix         it and a whole frame of the matrix (the other two inputs
//                  chosen: 49 cells with rules, shaded)
//   Plan           it and a whole frame of the placed network plan at
//                  1600 x 1000 with every visible node's grade tag
//   AllThree       the three frames on the one evaluation
//   PlanUnmarked   the plan's frame with the grades not shown, for the
//                  share of the tags

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QImage>
#include <memory>

#include "controllers.h"
#include "gui_bench_main.h"
#include "model/project.h"
#include "ruleeditors/activity_feed.h"
#include "ruleeditors/plan_area.h"
#include "ruleeditors/rule_matrix_window.h"
#include "ruleeditors/rule_plan_window.h"
#include "ruleeditors/rule_table_window.h"
#include "shell/shell_state.h"

namespace {

struct Views {
    bench::Controller c{4, 256, false};
    RuleSet* rule_set = nullptr;
    std::unique_ptr<RuleTableWindow> table;
    std::unique_ptr<RuleMatrixWindow> matrix;
    std::unique_ptr<RulePlanWindow> plan;
    QImage table_image;
    QImage matrix_image;
    QImage plan_image;
    int step = 0;

    Views() {
        rule_set = static_cast<RuleSet*>(objlist_first(c.project->rule_sets));
        ActivityFeed::instance().set_choice(ActivityFeed::Choice::Always);
        table = std::make_unique<RuleTableWindow>(rule_set);
        table->set_project(c.project);
        table->resize(table->sizeHint());
        matrix = std::make_unique<RuleMatrixWindow>(rule_set);
        matrix->set_project(c.project);
        matrix->selector(2)->setCurrentIndex(3);
        matrix->selector(3)->setCurrentIndex(4);
        matrix->resize(matrix->sizeHint());
        plan = std::make_unique<RulePlanWindow>(rule_set);
        plan->set_project(c.project);
        plan->resize(1600, 1000);
        plan->plan()->place_all();
        table_image = QImage(table->size(), QImage::Format_RGB32);
        matrix_image = QImage(matrix->size(), QImage::Format_RGB32);
        plan_image = QImage(plan->size(), QImage::Format_RGB32);
        for (Variable* v : c.inputs) {
            v->value_index = 100;
        }
    }
    ~Views() { ActivityFeed::instance().set_choice(ActivityFeed::Choice::WhileRunning); }
    // One input a grid step further, back and forth over the shared
    // attributes of two neighbouring terms.
    void move_input() { c.inputs[0]->value_index = static_cast<std::uint16_t>(90 + step++ % 40); }
};

void check(benchmark::State& state, const Views& v, std::uint64_t before) {
    const std::uint64_t made = ActivityFeed::instance().evaluations() - before;
    if (made != static_cast<std::uint64_t>(state.iterations())) {
        state.SkipWithError("not one evaluation per change");
    }
    state.counters["rules"] = 2401;
    (void)v;
}

void Evaluate(benchmark::State& state) {
    Views v;
    const std::uint64_t before = ActivityFeed::instance().evaluations();
    for (auto _ : state) {
        v.move_input();
        benchmark::DoNotOptimize(v.table->activity());
    }
    check(state, v, before);
}
BENCHMARK(Evaluate)->Unit(benchmark::kMillisecond);

void Table(benchmark::State& state) {
    Views v;
    const std::uint64_t before = ActivityFeed::instance().evaluations();
    for (auto _ : state) {
        v.move_input();
        v.table->render(&v.table_image);
        benchmark::DoNotOptimize(v.table_image.constBits());
    }
    check(state, v, before);
}
BENCHMARK(Table)->Unit(benchmark::kMillisecond);

void Matrix(benchmark::State& state) {
    Views v;
    const std::uint64_t before = ActivityFeed::instance().evaluations();
    for (auto _ : state) {
        v.move_input();
        v.matrix->render(&v.matrix_image);
        benchmark::DoNotOptimize(v.matrix_image.constBits());
    }
    check(state, v, before);
}
BENCHMARK(Matrix)->Unit(benchmark::kMillisecond);

void Plan(benchmark::State& state) {
    Views v;
    const std::uint64_t before = ActivityFeed::instance().evaluations();
    for (auto _ : state) {
        v.move_input();
        v.plan->render(&v.plan_image);
        benchmark::DoNotOptimize(v.plan_image.constBits());
    }
    check(state, v, before);
}
BENCHMARK(Plan)->Unit(benchmark::kMillisecond);

void AllThree(benchmark::State& state) {
    Views v;
    const std::uint64_t before = ActivityFeed::instance().evaluations();
    for (auto _ : state) {
        v.move_input();
        v.table->render(&v.table_image);
        v.matrix->render(&v.matrix_image);
        v.plan->render(&v.plan_image);
        benchmark::DoNotOptimize(v.plan_image.constBits());
    }
    check(state, v, before);
}
BENCHMARK(AllThree)->Unit(benchmark::kMillisecond);

void PlanUnmarked(benchmark::State& state) {
    Views v;
    ActivityFeed::instance().set_choice(ActivityFeed::Choice::Never);
    for (auto _ : state) {
        v.move_input();
        v.plan->render(&v.plan_image);
        benchmark::DoNotOptimize(v.plan_image.constBits());
    }
}
BENCHMARK(PlanUnmarked)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv, [] {
        // The cell of a typical application font.
        char_width = 7;
        char_height = 16;
    });
}
