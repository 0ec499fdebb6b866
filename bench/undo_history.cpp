// Undo and redo of one step on the project of 2 401 rules (four inputs of 7
// attributes, all AND rules): the state is read back from its bytes, which
// should take well under 50 ms; the memory 200 steps of history keep on
// that project (a point moved in each), which should stay under 100 MB.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "controllers.h"
#include "foundation/memory.h"
#include "history/project_history.h"
#include "model/change_hub.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace {

class SilentPlatform : public Platform {
  public:
    int message_box(Window, const std::string&, const std::string&, std::uint32_t style) override {
        return message_box_default_answer(style);
    }
};

// The large controller as a project with its info, as a file gives it.
struct LargeProject {
    bench::Controller controller{4, 256, false};
    Project* project = controller.project;
    LargeProject() {
        static SilentPlatform platform;
        platform_install(&platform);
        project->info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
        set_modified_hook([p = project] { announce(p, change::Modified{get_modified() != 0}); });
    }
    ~LargeProject() {
        set_modified_hook(nullptr);
        clear_modified();
    }
    // An edit as the membership editor makes it: a point moved, marked.
    void move_point(int i) {
        Variable* v = controller.inputs[static_cast<std::size_t>(i) % 4];
        Member* m = member_find(v, "t3");
        MBPoint* peak = nullptr;
        int k = 0;
        for (MBPoint* pt : objlist_items<MBPoint>(m->points)) {
            if (k++ == 2) {
                peak = pt;
            }
        }
        peak->y = static_cast<Grade>(100 + i % 150);
        set_modified();
        announce(project, change::PointMoved{v, m, peak});
    }
};

// One iteration is an undo and a redo.
void BM_UndoRedoOneStep(benchmark::State& state) {
    LargeProject large;
    ProjectHistory history(large.project);
    history.restart();
    large.move_point(1);
    history.commit();
    for (auto _ : state) {
        if (!history.undo() || !history.redo()) {
            state.SkipWithError("undo or redo failed");
            break;
        }
    }
}

// The commit after an edit: the project written into the history.
void BM_CommitOneStep(benchmark::State& state) {
    LargeProject large;
    ProjectHistory history(large.project, 1000000);
    history.restart();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        large.move_point(i++);
        state.ResumeTiming();
        history.commit();
    }
}

// The commit after an edit that announces only the mark (a symbol moved in
// the rule net): the step is named by comparing it with the state before.
void BM_CommitUnannouncedStep(benchmark::State& state) {
    LargeProject large;
    ProjectHistory history(large.project, 1000000);
    history.restart();
    Variable* v = large.controller.inputs[0];
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        v->net_x = static_cast<std::int16_t>(8 * (i++ % 100));
        set_modified();
        state.ResumeTiming();
        history.commit();
    }
    state.SetLabel(history.undo_label());
}

void BM_HistoryOf200Steps(benchmark::State& state) {
    LargeProject large;
    for (auto _ : state) {
        ProjectHistory history(large.project, 200);
        history.restart();
        for (int i = 0; i < 200; ++i) {
            large.move_point(i);
            history.commit();
        }
        state.counters["steps"] = static_cast<double>(history.history().steps());
        state.counters["MB"] = static_cast<double>(history.history().memory()) / 1e6;
    }
}

}  // namespace

BENCHMARK(BM_UndoRedoOneStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitOneStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitUnannouncedStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryOf200Steps)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
