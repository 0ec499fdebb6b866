// orb-screenshots OUTDIR: renders windows of the workbench on the example
// projects offscreen into OUTDIR/*.png, for the README. Each window kind
// adds one function to the table below; scripts/screenshots.sh builds and
// runs this.

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/simulator.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "rulenet/rule_net_picture.h"
#include "rulenet/rulenet_register.h"
#include "shell/frame.h"
#include "shell/orb_window.h"
#include "shell/qt_platform.h"
#include "shell/shell_state.h"
#include "shell/window_kinds.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"

namespace {

// The variable of the project with that name, or null.
Variable* find_variable(Project* project, const char* name) {
    return variable_find(project->variables, name);
}

// Lets the event loop settle: layouts, paints, posted messages.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// The variable window of `name`, opened, its client `client` large, with
// the attribute in row `row` selected. Null when the project has no such
// variable.
VariableWindow* variable_window(Project* project, const char* name, int row, QSize client) {
    Variable* v = find_variable(project, name);
    if (!v || !open_variable_window(v)) {
        return nullptr;
    }
    auto* w = static_cast<VariableWindow*>(OrbWindow::from_handle(v->window));
    QMdiSubWindow* sub = w->mdi_frame();
    sub->resize(sub->size() - w->size() + client);
    w->list()->setCurrentRow(row);
    settle();
    return w;
}

QWidget* lingvar_input(Frame& frame) {
    Project* p = frame.project();
    Variable* level = find_variable(p, "level");
    if (!level) {
        return nullptr;
    }
    variable_value_to_index(level, -0.3);
    VariableWindow* w = variable_window(p, "level", 1, QSize(640, 360));
    return w ? w->mdi_frame() : nullptr;
}

// An output after one step: the clipped result areas under the curves.
QWidget* lingvar_output(Frame& frame) {
    Project* p = frame.project();
    Variable* level = find_variable(p, "level");
    Variable* rate = find_variable(p, "rate");
    if (!level || !rate) {
        return nullptr;
    }
    // The window must be open before the step: only open windows get their
    // curves clipped.
    VariableWindow* w = variable_window(p, "valve", 3, QSize(640, 360));
    if (!w) {
        return nullptr;
    }
    variable_value_to_index(level, -0.3);
    variable_value_to_index(rate, 0.02);
    simulation_step(p);
    settle();
    return w->mdi_frame();
}

// The rule net, large enough for the whole diagram.
QWidget* rule_net(Frame& frame) {
    OrbWindow* net = OrbWindow::from_handle(frame.project()->rule_net_window);
    if (!net) {
        return nullptr;
    }
    const QRect extent = rule_net_extent(frame.project(), char_width, char_height);
    QMdiSubWindow* sub = net->mdi_frame();
    const QSize client(extent.right() + 4 * char_width, extent.bottom() + 2 * char_height);
    sub->resize(sub->size() - net->size() + client + QSize(20, 20));
    settle();
    return sub;
}

struct Shot {
    const char* file;
    const char* project;  // under examples/
    std::function<QWidget*(Frame&)> make;
};

const std::vector<Shot>& shots() {
    static const std::vector<Shot> table = {
        {"lingvar-input.png", "02-tank.fp", lingvar_input},
        {"lingvar-output.png", "02-tank.fp", lingvar_output},
        {"rulenet.png", "03-heating.fp", rule_net},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orb-screenshots EXAMPLES_DIR OUTDIR\n");
        return 2;
    }
    const QDir examples(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());

    QtPlatform platform;
    // No person to answer: every box takes its default button.
    platform.answerer = [](const QtPlatform::BoxRequest& box) {
        std::fprintf(stderr, "box: %s\n", box.text.toUtf8().constData());
        return message_box_default_answer(box.style);
    };
    platform_install(&platform);
    vareditor_register(window_kinds());
    rulenet_register(window_kinds());
    simulator_init();

    int failures = 0;
    for (const Shot& shot : shots()) {
        Project* project = project_create();
        auto frame = std::make_unique<Frame>(project);
        frame->project_dialog_hook = [](QWidget*, Project*, bool) { return 1; };
        frame->resize(1200, 800);
        frame->show();
        QWidget* widget = nullptr;
        if (frame->open_project_file(examples.filePath(QString::fromUtf8(shot.project)))) {
            settle();
            widget = shot.make(*frame);
        }
        if (!widget || !widget->grab().save(out.filePath(QString::fromUtf8(shot.file)))) {
            std::fprintf(stderr, "orb-screenshots: %s not made\n", shot.file);
            ++failures;
        } else {
            std::printf("%s\n", out.filePath(QString::fromUtf8(shot.file)).toUtf8().constData());
        }
        clear_modified();
        frame->close_project_windows();
        frame.reset();
        project_free(project);
    }
    simulator_shutdown();
    return failures == 0 ? 0 : 1;
}
