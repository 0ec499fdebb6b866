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
//   FrameDrag       the same end to end in the frame: "Kennfeld" (the
//                   output over in0 and in1) and in0's variable window
//                   shown, a real mouse move of the pressed peak of in0's
//                   middle attribute on the member editor, and the event
//                   loop run until the surface is computed again and its
//                   plot has repainted

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <memory>

#include "analysis/analysis_register.h"
#include "analysis/surface_window.h"
#include "controllers.h"
#include "engine/quiet_eval.h"
#include "gui_bench_main.h"
#include "model/project.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/frame.h"
#include "shell/qt_platform.h"
#include "shell/window_kinds.h"
#include "surface/surface.h"
#include "surface/surface_image.h"
#include "vareditor/member_editor.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"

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

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

void FrameDrag(benchmark::State& state) {
    bench::Controller c{4, 256, false};
    c.inputs[2]->value_index = 100;
    c.inputs[3]->value_index = 180;
    QtPlatform platform;
    // No box may wait for an answer: the save question is answered "No".
    platform.answerer = [](const QtPlatform::BoxRequest&) { return IDNO; };
    Platform* previous = platform_install(&platform);
    {
        ScopedWindowKinds kinds;
        vareditor_register(kinds.kinds());
        analysis_register(kinds.kinds());
        Frame frame(c.project);
        frame.resize(1400, 900);
        frame.show();
        frame.command(CMD_SURFACE);
        SurfaceWindow* surface = open_surface_window();
        if (!surface || !surface->choose("out", "in0", "in1")) {
            state.SkipWithError("no surface");
            platform_install(previous);
            return;
        }
        surface->set_resolution(kSamples);
        open_variable_window(c.inputs[0]);
        auto* window = qobject_cast<VariableWindow*>(OrbWindow::from_handle(c.inputs[0]->window));
        if (!window) {
            state.SkipWithError("no variable window");
            platform_install(previous);
            return;
        }
        MemberEditor* editor = window->editor();
        Member* m = builder::member_at(c.inputs[0], 3);
        editor->on_message(UM_SELECT_MEMBER, 0, to_lparam(m));
        QApplication::processEvents();
        PaintCounter counter;
        surface->plot()->installEventFilter(&counter);
        const MBPoint* peak = builder::point_at(m->points, 2);
        const int home = peak->x;
        const int top = peak->y;
        QTest::mousePress(editor, Qt::LeftButton, {}, editor->device_point(home, top));
        QApplication::processEvents();
        int step = 0;
        int late = 0;
        for (auto _ : state) {
            const int computed = surface->computations();
            const int painted = counter.paints;
            // To and fro over ten grid steps either side, one step a move.
            const int offset = step % 40 < 20 ? step % 20 - 10 : 10 - step % 20;
            ++step;
            QTest::mouseMove(editor, editor->device_point(home + offset, top));
            QElapsedTimer clock;
            clock.start();
            while ((surface->computations() == computed || counter.paints == painted) &&
                   clock.elapsed() < 2000) {
                QApplication::processEvents(QEventLoop::AllEvents);
            }
            late += surface->computations() == computed || counter.paints == painted;
        }
        QTest::mouseRelease(editor, Qt::LeftButton, {}, editor->device_point(home, top));
        QApplication::processEvents();
        if (late) {
            state.SkipWithError("the surface did not repaint after a move");
        }
        state.counters["rules"] = 2401;
        state.counters["points"] = static_cast<double>(surface->surface().value.size());
        frame.close_project_windows();
    }
    platform_install(previous);
}
BENCHMARK(FrameDrag)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv);
}
