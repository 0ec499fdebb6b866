// Speed of the control surface on the project of 2 401 rules (bench::
// Controller: four inputs of 7 triangles each on 256 grid points, every
// combination one AND rule, centre of gravity), over the first two inputs
// at 101 × 101 points, the other two held:
//
//   Compute         the 10 201 quiet evaluations (rows shared out among up
//                   to 8 threads, fewer on fewer cores) and the no-rule
//                   points beside them
//   ComputeRender   the same and the picture's pixels (600 × 480)
//   ComputePaint    the same and a whole frame of the plot widget painted
//                   into a QImage (axes, colour scale, mark): what the
//                   window does after an edit
//   PointMovePaint  one step of a point drag in an input's membership
//                   function with the surface open: the point moved, the
//                   project touched, the surface computed and painted

#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "analysis/surface_window.h"
#include "controllers.h"
#include "engine/quiet_eval.h"
#include "gui_bench_main.h"
#include "model/project.h"
#include "surface/surface.h"
#include "surface/surface_image.h"

namespace {

constexpr int kSamples = 101;

struct Fixture {
    bench::Controller c{4, 256, false};
    SurfaceRequest request;
    Surface surface;
    QuietResult scratch;
    Fixture() {
        request.output = c.output;
        request.x = c.inputs[0];
        request.y = c.inputs[1];
        request.resolution = kSamples;
        c.inputs[2]->value_index = 100;
        c.inputs[3]->value_index = 180;
    }
    void compute(benchmark::State& state) {
        if (surface_compute(*c.project, request, &surface, &scratch) != SurfaceStatus::Ok) {
            state.SkipWithError("the surface failed");
        }
    }
};

void Compute(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.compute(state);
        benchmark::DoNotOptimize(f.surface.value.data());
    }
    state.counters["points"] = static_cast<double>(f.surface.value.size());
}
BENCHMARK(Compute)->Unit(benchmark::kMillisecond);

void ComputeRender(benchmark::State& state) {
    Fixture f;
    const std::vector<double> levels = surface_levels(0, 100, 8);
    SurfaceImage image;
    for (auto _ : state) {
        f.compute(state);
        surface_render(f.surface, levels, 600, 480, &image);
        benchmark::DoNotOptimize(image.rgb.data());
    }
}
BENCHMARK(ComputeRender)->Unit(benchmark::kMillisecond);

void ComputePaint(benchmark::State& state) {
    Fixture f;
    SurfacePlotWidget plot;
    plot.resize(720, 520);
    QImage frame(plot.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        f.compute(state);
        plot.show_surface(&f.surface, surface_levels(0, 100, 8), 100, 100);
        plot.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(ComputePaint)->Unit(benchmark::kMillisecond);

void PointMovePaint(benchmark::State& state) {
    Fixture f;
    SurfacePlotWidget plot;
    plot.resize(720, 520);
    QImage frame(plot.size(), QImage::Format_RGB32);
    // The peak of in0's middle triangle moves to and fro, as under a drag.
    Member* m = builder::member_at(f.c.inputs[0], 3);
    MBPoint* peak = builder::point_at(m->points, 2);
    const int home = peak->x;
    int step = 0;
    for (auto _ : state) {
        peak->x = static_cast<std::uint16_t>(home + (step++ % 20) - 10);
        project_touch();
        f.compute(state);
        plot.show_surface(&f.surface, surface_levels(0, 100, 8), 100, 100);
        plot.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    peak->x = static_cast<std::uint16_t>(home);
}
BENCHMARK(PointMovePaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv);
}
