// Speed of a simulation run with its windows, offscreen: the example
// "02-tank.fp" in a 1600 x 1000 frame with a variable window of every
// variable, the data generator and the data recorder (every curve shown)
// open, side by side. Each iteration is one step of the generator's run, sent to it as its
// timer would, followed by every window's update and repaint:
//
//   RunStep   10 000 steps; items_per_second is the step rate, which must
//             stay well above 1 000 so the 1 ms timer, not the drawing, sets
//             the pace; paints_per_step counts the widgets painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTimer>
#include <memory>

#include "engine/simulator.h"
#include "gui_bench_main.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/frame.h"
#include "shell/qt_platform.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/generator_window.h"
#include "simwindows/recorder_window.h"
#include "simwindows/simwindows_register.h"
#include "vareditor/vareditor_register.h"

namespace {

constexpr int kSteps = 10000;

// Counts the paint events of every widget, to show that the windows really
// repaint in each step.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    long paints = 0;
};

void repaint_all() {
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void BM_RunStep(benchmark::State& state) {
    QtPlatform platform;
    platform.answerer = [](const QtPlatform::BoxRequest& box) {
        return message_box_default_answer(box.style);
    };
    Platform* previous = platform_install(&platform);
    ScopedWindowKinds kinds;
    vareditor_register(kinds.kinds());
    simwindows_register(kinds.kinds());
    tools_init();
    Project* project = project_create();
    simulator_init(project);
    {
        auto frame = std::make_unique<Frame>(project);
        frame->project_dialog_hook = [](QWidget*, Project*, bool) { return 1; };
        frame->resize(1600, 1000);
        frame->show();
        if (!frame->open_project_file(QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank.fp"))) {
            state.SkipWithError("examples/02-tank.fp not readable");
        } else {
            for (Variable* v : objlist_items<Variable>(project->variables)) {
                open_variable_window(v);
            }
            frame->command(CMD_RECORDER);
            auto* recorder = qobject_cast<RecorderWindow*>(
                OrbWindow::from_handle(tool_entry(CMD_RECORDER)->instance));
            recorder->mdi_frame()->resize(600, 400);
            recorder->list()->selectAll();
            frame->command(CMD_GENERATOR);
            auto* generator = qobject_cast<GeneratorWindow*>(
                OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
            generator->count_edit()->setText(QString::number(kSteps * 100));
            for (int row = 0; row < generator->row_count(); ++row) {
                const Variable* v = generator->row_variable(row);
                generator->from_edit(row)->setText(QString::number(v->lower_bound));
                generator->to_edit(row)->setText(QString::number(v->upper_bound));
            }
            // Side by side, so that no window hides another's repaint.
            frame->command(CMD_TILE);
            QApplication::processEvents();
            const Window g = generator->handle();
            send_message(frame->handle(), UM_SIM_STARTED, reinterpret_cast<WParam>(g), 0);
            // Driven here, not by the timer.
            generator->timer()->stop();
            PaintCounter counter;
            qApp->installEventFilter(&counter);
            for (auto _ : state) {
                send_message(frame->handle(), UM_SIM_TICK, reinterpret_cast<WParam>(g), 0);
                repaint_all();
            }
            qApp->removeEventFilter(&counter);
            state.SetItemsProcessed(state.iterations());
            state.counters["paints_per_step"] =
                static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
            send_message(frame->handle(), UM_SIM_STOPPED, reinterpret_cast<WParam>(g), 0);
        }
        clear_modified();
        frame->close_project_windows();
    }
    project_free(project);
    tools_exit();
    platform_install(previous);
}

BENCHMARK(BM_RunStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    return gui_bench_main(argc, argv);
}
