// orbweaver [PROJECT.fp]: the workbench.
// orbweaver --print PROJECT.fp --pdf OUT.pdf [--pages ...] [--forms ...]: the printed
// report without a window (command_line_print.h).

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <memory>

#include "analysis/analysis_register.h"
#include "app/command_line_print.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "platform/platform.h"
#include "printing/printing_register.h"
#include "ruleeditors/ruleeditors_register.h"
#include "rulenet/rulenet_register.h"
#include "shell/frame.h"
#include "shell/qt_platform.h"
#include "shell/settings.h"
#include "shell/shell_register.h"
#include "shell/single_instance.h"
#include "shell/tool_registry.h"
#include "shell/translations.h"
#include "shell/window_kinds.h"
#include "simwindows/simwindows_register.h"
#include "vareditor/vareditor_register.h"

namespace {

// Every window kind plugs in here, one call per folder, before the tools
// are initialised (window_kinds.h). What is not registered is absent: its
// menu items stay greyed.
void register_window_kinds(WindowKinds& kinds) {
    shell_register(kinds);
    vareditor_register(kinds);
    ruleeditors_register(kinds);
    simwindows_register(kinds);
    rulenet_register(kinds);
    printing_register(kinds);
    analysis_register(kinds);
}

void bring_to_front(Frame* frame) {
    if (frame->isMinimized()) {
        frame->showNormal();
    }
    frame->raise();
    frame->activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
    if (print_requested(argc, argv)) {
        return run_command_line_print(argc, argv);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbweaver"));
    install_translations();

    const QStringList args = QApplication::arguments();
    const QString project_arg = args.size() > 1 ? QFileInfo(args[1]).absoluteFilePath() : QString();

    SingleInstance instance;
    if (!instance.claim(single_instance_name(), project_arg)) {
        return 0;
    }

    QtPlatform platform;
    platform_install(&platform);
    register_window_kinds(window_kinds());
    tools_init();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_size = screen ? screen->size() : QSize(1024, 768);
    settings_read(screen_size);
    QList<QRect> available;
    for (const QScreen* s : QGuiApplication::screens()) {
        available.push_back(s->availableGeometry());
    }
    window_placement = placement_keep_visible(window_placement, available);

    Project* project = project_create();
    simulator_init(project);

    auto frame = std::make_unique<Frame>(project);
    frame->show_with_placement(window_placement, screen_size);
    QObject::connect(&instance, &SingleInstance::activation_requested, frame.get(),
                     [&frame](const QString& path) {
                         bring_to_front(frame.get());
                         if (!path.isEmpty()) {
                             frame->open_project_file_when_idle(path);
                         }
                     });
    if (!project_arg.isEmpty()) {
        frame->open_project_file(project_arg);
    }

    const int result = QApplication::exec();

    frame.reset();
    tools_exit();
    simulator_shutdown(project);
    project_free(project);
    settings_write();
    platform_install(nullptr);
    return result;
}
