// Speed of the data recorder's plot on a long run: three traces of 100 000
// steps (a saw tooth, a sine and a step), a plot 700 x 300 pixels, painted
// into a QImage as the plot paints itself:
//
//   WholeRunPaint   the whole run fitted to the width: one pass over every
//                   sample of each trace into one stroke per pixel column
//   PixelPerStep    one pixel a step: the newest 700 steps of each trace
//   Hover           the step under the mouse and the line of every trace's
//                   value there

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "engine/trace_history.h"
#include "gui_bench_main.h"
#include "simwindows/recorder_axes.h"
#include "simwindows/recorder_plot.h"
#include "support/project_builder.h"

namespace {

constexpr int kSteps = 100000;
constexpr int kWidth = 700;
constexpr int kHeight = 300;

struct Run {
    Variable* vars[3];
    TraceHistory history;
    Run() {
        for (int t = 0; t < 3; ++t) {
            vars[t] = builder::variable(nullptr,
                                        t == 0   ? "a"
                                        : t == 1 ? "b"
                                                 : "c",
                                        VAR_INPUT, 256, 0.0, 10.0);
            trace_add(history, vars[t]);
        }
        for (int i = 0; i < kSteps; ++i) {
            vars[0]->value_index = static_cast<std::uint16_t>(i % 256);
            vars[1]->value_index = static_cast<std::uint16_t>(127.5 + 127.5 * std::sin(i * 0.001));
            vars[2]->value_index = i < kSteps / 2 ? 20 : 230;
            trace_history_record(history);
        }
    }
    ~Run() {
        for (Variable* v : vars) {
            variable_free(v);
        }
    }
};

void WholeRunPaint(benchmark::State& state) {
    Run run;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        const StepScale scale = step_scale(RecorderZoom::WholeRun, 0, run.history.steps, 0, kWidth);
        for (const Trace& t : run.history.traces) {
            const std::vector<QLine> lines = column_curve(t, scale, kHeight);
            p.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
    }
    state.counters["samples"] = 3.0 * kSteps;
}
BENCHMARK(WholeRunPaint)->Unit(benchmark::kMillisecond);

void PixelPerStep(benchmark::State& state) {
    Run run;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (const Trace& t : run.history.traces) {
            p.drawPolyline(plot_curve(t, kWidth - 1, kWidth, kHeight, 0));
        }
    }
}
BENCHMARK(PixelPerStep)->Unit(benchmark::kMillisecond);

void Hover(benchmark::State& state) {
    Run run;
    const StepScale scale = step_scale(RecorderZoom::WholeRun, 0, run.history.steps, 0, kWidth);
    int x = 0;
    for (auto _ : state) {
        const std::optional<std::uint64_t> step = step_at(scale, x++ % kWidth);
        benchmark::DoNotOptimize(recorder_readout(run.history, step.value_or(0)));
    }
}
BENCHMARK(Hover)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv);
}
