// orb-screenshots EXAMPLES_DIR OUTDIR [CHANNELS_DIR]: renders windows of
// the workbench on the example projects offscreen into OUTDIR/*.png, for the
// README, with the example channel libraries from CHANNELS_DIR (by default
// the build's). Each window kind adds one function to the table below;
// scripts/screenshots.sh builds and runs this with a pinned font.
//
// orb-screenshots --compare DIR_A DIR_B: names every picture that is in
// only one of the folders or whose pixels differ; status 1 when there is
// one.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "analysis/activity_window.h"
#include "analysis/check_window.h"
#include "analysis/surface_window.h"
#include "channels/channel_registry.h"
#include "engine/quiet_eval.h"
#include "engine/simulator.h"
#include "exchange/fis_import.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/status.h"
#include "model/text.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "printing/print_dialog.h"
#include "printing/print_settings.h"
#include "ruleeditors/activity_marks.h"
#include "ruleeditors/plan_area.h"
#include "ruleeditors/rule_matrix_window.h"
#include "ruleeditors/rule_plan_window.h"
#include "ruleeditors/ruleeditors_register.h"
#include "rulenet/rule_net_picture.h"
#include "rulenet/rulenet_register.h"
#include "shell/commands.h"
#include "shell/data_source_dialog.h"
#include "shell/dll_registry_dialog.h"
#include "shell/edit_history.h"
#include "shell/exchange_commands.h"
#include "shell/frame.h"
#include "shell/help_window.h"
#include "shell/orb_window.h"
#include "shell/qt_platform.h"
#include "shell/settings.h"
#include "shell/shell_register.h"
#include "shell/shell_state.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/generator_window.h"
#include "simwindows/recorder_window.h"
#include "simwindows/simwindows_register.h"
#include "vareditor/member_editor.h"
#include "vareditor/member_shapes.h"
#include "vareditor/point_table.h"
#include "vareditor/points_dialog.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"
#include "widgets/control_id.h"

namespace {

// The folder the channel pictures load the example libraries from.
QString channels_dir = QStringLiteral(ORB_EXAMPLE_CHANNELS);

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
    const QRect extent = net_extent(frame.project(), char_width, char_height);
    QMdiSubWindow* sub = net->mdi_frame();
    const QSize client(extent.right() + 4 * char_width, extent.bottom() + 2 * char_height);
    sub->resize(sub->size() - net->size() + client + QSize(20, 20));
    settle();
    return sub;
}

// The README's top picture: the rule net above, the window of an input and
// the rule set's own view side by side below it.
QWidget* workbench(Frame& frame) {
    Project* p = frame.project();
    OrbWindow* net = OrbWindow::from_handle(p->rule_net_window);
    auto* rules = static_cast<RuleSet*>(objlist_first(p->rule_sets));
    if (Variable* v = find_variable(p, "level")) {
        variable_value_to_index(v, -0.3);
    }
    VariableWindow* level = variable_window(p, "level", 1, QSize(560, 300));
    if (!net || !rules || !level || !open_ruleset_window(rules)) {
        return nullptr;
    }
    OrbWindow* view = OrbWindow::from_handle(rules->window);
    const QSize area = frame.mdi_client()->viewport()->size();
    const int top = area.height() * 2 / 5;
    net->mdi_frame()->setGeometry(0, 0, area.width(), top);
    level->mdi_frame()->setGeometry(0, top, area.width() / 2, area.height() - top);
    view->mdi_frame()->setGeometry(area.width() / 2, top, area.width() - area.width() / 2,
                                   area.height() - top);
    // The variable window active: an inactive one greys its list and bar.
    frame.mdi_client()->setActiveSubWindow(level->mdi_frame());
    settle();
    return &frame;
}

// A run of the data generator in progress, stepped directly as its timer
// would: the generator, the recorder with the curves of "level" and
// "valve", and the window of "valve" following the run.
QWidget* simulation_run(Frame& frame) {
    Project* p = frame.project();
    frame.command(CMD_GENERATOR);
    frame.command(CMD_RECORDER);
    auto* generator =
        qobject_cast<GeneratorWindow*>(OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
    auto* recorder =
        qobject_cast<RecorderWindow*>(OrbWindow::from_handle(tool_entry(CMD_RECORDER)->instance));
    VariableWindow* valve = variable_window(p, "valve", 2, QSize(560, 300));
    if (!generator || !generator->shown() || !recorder || !valve) {
        return nullptr;
    }
    // Side by side without overlaps: the generator above the variable
    // window, the recorder right of them, the rule net in the corner left.
    const int gap = 8;
    QMdiSubWindow* left_top = generator->mdi_frame();
    QMdiSubWindow* left_bottom = valve->mdi_frame();
    left_top->move(0, 0);
    left_bottom->move(0, left_top->height() + gap);
    const int right = std::max(left_top->width(), left_bottom->width()) + gap;
    recorder->mdi_frame()->setGeometry(right, 0, 560, 330);
    if (OrbWindow* net = OrbWindow::from_handle(p->rule_net_window)) {
        const QSize area = frame.mdi_client()->viewport()->size();
        const int top = recorder->mdi_frame()->height() + gap;
        net->mdi_frame()->setGeometry(right, top, area.width() - right, area.height() - top);
    }
    const char* from[] = {"-0.9", "0.08"};
    const char* to[] = {"0.9", "-0.08"};
    for (int row = 0; row < generator->row_count() && row < 2; ++row) {
        generator->from_edit(row)->setText(QString::fromUtf8(from[row]));
        generator->to_edit(row)->setText(QString::fromUtf8(to[row]));
    }
    generator->count_edit()->setText(QStringLiteral("600"));
    for (int row : {0, 2}) {
        if (QListWidgetItem* item = recorder->list()->item(row)) {
            item->setSelected(true);
        }
    }
    settle();
    const Window g = generator->handle();
    send_message(frame.handle(), UM_SIM_STARTED, reinterpret_cast<WParam>(g), 0);
    generator->timer()->stop();
    for (int i = 0; i < 420; ++i) {
        send_message(frame.handle(), UM_SIM_TICK, reinterpret_cast<WParam>(g), 0);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    generator->timer()->stop();
    settle();
    QWidget* picture = frame.mdi_client();
    // The picture is taken by the caller; the run ends when the project's
    // windows close.
    return picture;
}

// The dialog "Drucken" shown without its loop: the overview and two
// variables chosen, into a PDF file. The settings go with the dialog.
QWidget* print_dialog_shot(Frame& frame) {
    struct Owned : QObject {
        explicit Owned(QObject* parent) : QObject(parent), settings(print_settings_create()) {}
        ~Owned() override { print_settings_free(settings); }
        PrintSettings* settings;
    };
    auto* owned = new Owned(nullptr);
    auto* print = new PrintDialog(&frame, frame.project(), owned->settings);
    owned->setParent(print);
    print->show();
    find_control<QCheckBox>(print, 202)->click();
    find_control<QCheckBox>(print, 203)->click();
    find_control<QCheckBox>(print, 208)->click();
    find_control<QLineEdit>(print, 209)->setText(QStringLiteral("03-heating.pdf"));
    auto* list = find_control<QListWidget>(print, 204);
    for (int row : {0, 2}) {
        if (row < list->count()) {
            list->item(row)->setSelected(true);
        }
    }
    settle();
    return print;
}

// The view of the project's first rule set in `mode`, its client `client`
// large (an empty size keeps the view's own).
OrbWindow* rule_set_view(Project* project, std::int16_t mode, QSize client = QSize()) {
    auto* r = static_cast<RuleSet*>(objlist_first(project->rule_sets));
    // Only a view the "Eingabeart" offers for these rules.
    if (!r || !ruleset_can_show(r, mode)) {
        return nullptr;
    }
    r->edit_mode = mode;
    if (!open_ruleset_window(r)) {
        return nullptr;
    }
    OrbWindow* w = OrbWindow::from_handle(r->window);
    if (client.isValid()) {
        QMdiSubWindow* sub = w->mdi_frame();
        sub->resize(sub->size() - w->size() + client);
    }
    settle();
    return w;
}

// The network plan of the project's first rule set after "Pla&zieren",
// large enough for every node.
QWidget* rule_plan(Frame& frame) {
    auto* w = dynamic_cast<RulePlanWindow*>(rule_set_view(frame.project(), EDIT_NETWORK));
    if (!w) {
        return nullptr;
    }
    auto* rule_set = static_cast<RuleSet*>(objlist_first(frame.project()->rule_sets));
    frame.command(CMD_DRAW_PLACE);
    QSize extent;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        extent = extent.expandedTo(QSize(n->col + n->box_width, n->row + n->box_height));
    }
    QMdiSubWindow* sub = w->mdi_frame();
    const QSize bars = w->size() - w->plan()->viewport()->size();
    sub->resize(sub->size() - w->size() + extent + bars + QSize(4 * char_width, char_height));
    sub->move(0, 0);
    settle();
    return sub;
}

// The tank's level, rate and valve on the channels of the plant plug-in.
bool close_tank_loop(Project* p, const std::string& plant) {
    const char* names[] = {"level", "rate", "valve"};
    for (std::int16_t i = 0; i < 3; ++i) {
        Variable* v = find_variable(p, names[i]);
        if (!v) {
            return false;
        }
        v->data_source = SOURCE_EXTERNAL;
        text_set(v->dll_name, plant.c_str(), kDllNameChars);
        text_set(v->channel_name, names[i], kChannelNameChars);
        v->channel_id = i;
    }
    return true;
}

// The tank example closed through the plant plug-in, run for at most
// `ticks` steps of a 1 000-step count with the curves of "level" and
// "valve" shown, or until `done` says so after a step; the recorder `size`
// large below the generator. Null when a window is missing.
RecorderWindow* closed_loop_run(Frame& frame, int ticks, QSize size,
                                const std::function<bool()>& done = {}) {
    Project* p = frame.project();
    const std::string plant = channels_dir.toStdString() + "/tank_plant.so";
    if (!close_tank_loop(p, plant)) {
        return nullptr;
    }
    frame.command(CMD_GENERATOR);
    frame.command(CMD_RECORDER);
    auto* generator =
        qobject_cast<GeneratorWindow*>(OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
    auto* recorder =
        qobject_cast<RecorderWindow*>(OrbWindow::from_handle(tool_entry(CMD_RECORDER)->instance));
    if (!generator || !generator->shown() || !recorder) {
        return nullptr;
    }
    generator->mdi_frame()->move(0, 0);
    recorder->mdi_frame()->move(0, generator->mdi_frame()->height() + 8);
    recorder->mdi_frame()->resize(size);
    generator->count_edit()->setText(QStringLiteral("999"));
    for (int row : {0, 2}) {
        if (QListWidgetItem* item = recorder->list()->item(row)) {
            item->setSelected(true);
        }
    }
    settle();
    // Registered for the start only: the channels stay open for the run.
    dll_registry = channel_registry_create({plant});
    const Window g = generator->handle();
    send_message(frame.handle(), UM_SIM_STARTED, reinterpret_cast<WParam>(g), 0);
    objlist_destroy_all(dll_registry);
    dll_registry = nullptr;
    generator->timer()->stop();
    for (int i = 0; i < ticks && generator->own_run(); ++i) {
        send_message(frame.handle(), UM_SIM_TICK, reinterpret_cast<WParam>(g), 0);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        if (done && done()) {
            break;
        }
    }
    generator->timer()->stop();
    settle();
    return recorder;
}

// The data recorder on the tank example closed through the plant plug-in:
// the level, read from the tank, settles at its set point within 60 steps
// and stays there; the valve's speed corrects it now and then.
QWidget* closed_loop(Frame& frame) {
    RecorderWindow* recorder = closed_loop_run(frame, 450, QSize(600, 330));
    return recorder ? recorder->mdi_frame() : nullptr;
}

// The same loop run to its end, 1 000 steps, the whole run fitted to the
// width, the mouse at step 40 while the level still settles.
QWidget* recorder_axes(Frame& frame) {
    RecorderWindow* recorder = closed_loop_run(frame, 1200, QSize(720, 400));
    if (!recorder) {
        return nullptr;
    }
    recorder->set_zoom(RecorderZoom::WholeRun);
    recorder->list()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    settle();
    RecorderPlot* plot = recorder->plot();
    const StepScale scale = recorder->model().scale(plot->width());
    const QPointF at(step_x(scale, 40), plot->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    settle();
    return recorder->mdi_frame();
}

// Of the output attributes of the matrix with two rules or more, the one
// whose rules fire most strongly together at the inputs of the moment.
struct Fired {
    int row = 0;
    int sum = -1;
};
Fired most_fired_output(RuleMatrixWindow* matrix) {
    Fired best;
    const QuietResult* result = matrix->activity();
    if (!result) {
        return best;
    }
    for (int row = 0; row < matrix->out_list()->count(); ++row) {
        matrix->out_list()->setCurrentRow(row);
        int rules = 0;
        for (int i = 0; i < matrix->model().size(); ++i) {
            for (int j = 0; j < matrix->model().size(); ++j) {
                rules += matrix->model().cell(i, j).op ? 1 : 0;
            }
        }
        Fired f{row, 0};
        for (Grade g : matrix_cell_grades(matrix->model(), *result)) {
            f.sum += g;
        }
        if (rules >= 2 && f.sum > best.sum) {
            best = f;
        }
    }
    return best;
}

// The tank's matrix during the closed loop through the plant, from the
// tenth step on when the rules of an output attribute with two rules or
// more fire at half the scale: their cells shaded by their grades. Beside
// it the generator, the recorder with the run so far and "Regelaktivität"
// listing the same grades, the rule net below.
QWidget* rule_activity_run(Frame& frame) {
    Project* p = frame.project();
    auto* matrix = dynamic_cast<RuleMatrixWindow*>(rule_set_view(p, EDIT_MATRIX));
    if (!matrix) {
        return nullptr;
    }
    int steps = 0;
    Fired shown;
    RecorderWindow* recorder = closed_loop_run(frame, 400, QSize(460, 330), [&] {
        shown = most_fired_output(matrix);
        return ++steps > 10 && shown.sum >= 128;
    });
    if (!recorder) {
        return nullptr;
    }
    matrix->out_list()->setCurrentRow(shown.row);
    const int gap = 8;
    const QRect left = recorder->mdi_frame()->geometry();
    const QSize area = frame.mdi_client()->viewport()->size();
    matrix->mdi_frame()->move(left.right() + 1 + gap, 0);
    if (OrbWindow* net = OrbWindow::from_handle(p->rule_net_window)) {
        const int top = left.bottom() + 1 + gap;
        net->mdi_frame()->setGeometry(0, top, area.width(), area.height() - top);
    }
    if (ActivityWindow* list = open_activity_window()) {
        const int x = matrix->mdi_frame()->geometry().right() + 1 + gap;
        list->mdi_frame()->setGeometry(x, 0, area.width() - x, left.bottom() + 1);
        list->recompute();
    }
    frame.mdi_client()->setActiveSubWindow(matrix->mdi_frame());
    settle();
    // The picture is taken by the caller; the run ends when the project's
    // windows close.
    return frame.mdi_client();
}

// The pendulum's 7 × 7 rules concluding "force ZE", one of them weighted.
QWidget* rule_matrix(Frame& frame) {
    auto* w = dynamic_cast<RuleMatrixWindow*>(rule_set_view(frame.project(), EDIT_MATRIX));
    if (!w) {
        return nullptr;
    }
    w->out_list()->setCurrentRow(3);
    w->dialogs.weight = [](FuzzyOp* op) {
        op->param = 0.5;
        return true;
    };
    send_message(w->handle(), WM_COMMAND, CMD_DRAW_WEIGHTING, 0);
    w->model().click(3, 3, CMD_DRAW_WEIGHTING, w->dialogs);
    w->update();
    settle();
    return w->mdi_frame();
}

QWidget* rule_text(Frame& frame) {
    OrbWindow* w = rule_set_view(frame.project(), EDIT_TEXT, QSize(560, 360));
    return w ? w->mdi_frame() : nullptr;
}

// The tank's rules with the first one weighted by a half, as the matrix's
// weighting tool leaves it.
QWidget* rule_table(Frame& frame) {
    auto* r = static_cast<RuleSet*>(objlist_first(frame.project()->rule_sets));
    FuzzyOp* op = nullptr;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r ? r->nodes : nullptr)) {
        if (n->kind == NODE_OPERATOR) {
            op = n;
            break;
        }
    }
    auto* out = op ? static_cast<FuzzyOp*>(objlist_first(op->outputs)) : nullptr;
    FuzzyOp* weight = out ? ruleset_add_operator(r, OP_WEIGHT, 0.5) : nullptr;
    if (!weight || node_unlink(out, op) != MODEL_OK || node_link(weight, op) != MODEL_OK ||
        node_link(out, weight) != MODEL_OK) {
        return nullptr;
    }
    OrbWindow* w = rule_set_view(frame.project(), EDIT_TABLE);
    return w ? w->mdi_frame() : nullptr;
}

// "DLL Verwaltung" in the folder of the example plug-ins, both registered.
QWidget* dll_registry_shot(Frame& frame) {
    const QString dir = channels_dir;
    auto* dialog = new DllRegistryDialog(
        &frame, {dir + QStringLiteral("/tank_plant.so"), dir + QStringLiteral("/csv_channel.so")},
        dir);
    dialog->show();
    settle();
    return dialog;
}

// "Datenquelle" of "level", assigned to the tank's channel of that name.
QWidget* data_source_shot(Frame& frame) {
    const std::string dir = channels_dir.toStdString();
    Variable* level = find_variable(frame.project(), "level");
    if (!level) {
        return nullptr;
    }
    const std::string plant = dir + "/tank_plant.so";
    level->data_source = SOURCE_EXTERNAL;
    text_set(level->dll_name, plant.c_str(), kDllNameChars);
    text_set(level->channel_name, "level", kChannelNameChars);
    level->channel_id = 0;
    dll_registry = channel_registry_create({plant, dir + "/csv_channel.so"});
    auto* dialog = new DataSourceDialog(&frame, level);
    objlist_destroy_all(dll_registry);
    dll_registry = nullptr;
    dialog->show();
    settle();
    return dialog;
}

// "Prüfen" on the heating without its rule "error IS warm THEN power IS
// off": the gap it leaves where the outside is not freezing, and the
// neutral "mild".
QWidget* check_window_shot(Frame& frame) {
    auto* r = static_cast<RuleSet*>(objlist_first(frame.project()->rule_sets));
    Variable* error = find_variable(frame.project(), "error");
    Variable* power = find_variable(frame.project(), "power");
    FuzzyOp* warm = r && error ? ruleset_member_node(r, member_find(error, "warm")) : nullptr;
    FuzzyOp* off = r && power ? ruleset_member_node(r, member_find(power, "off")) : nullptr;
    if (!warm || !off || node_unlink(off, warm) != MODEL_OK) {
        return nullptr;
    }
    project_touch();
    CheckWindow* w = open_check_window();
    settle();
    return w ? w->mdi_frame() : nullptr;
}

// The pendulum leaning right and falling back, where "Kennfeld" and
// "Regelaktivität" are both shown.
bool lean_pendulum(Frame& frame) {
    Variable* angle = find_variable(frame.project(), "angle");
    Variable* speed = find_variable(frame.project(), "speed");
    if (!angle || !speed) {
        return false;
    }
    variable_value_to_index(angle, 8.0);
    variable_value_to_index(speed, -40.0);
    return true;
}

// "Kennfeld" of the pendulum: the force over angle and speed with its
// contour lines, the pendulum leaning right and falling back (the mark).
QWidget* surface_shot(Frame& frame) {
    if (!lean_pendulum(frame)) {
        return nullptr;
    }
    SurfaceWindow* w = open_surface_window();
    if (!w ||
        !w->choose(QStringLiteral("force"), QStringLiteral("angle"), QStringLiteral("speed"))) {
        return nullptr;
    }
    w->mdi_frame()->resize(780, 600);
    settle();
    w->recompute();
    settle();
    return w->mdi_frame();
}

// "Regelaktivität" of the pendulum at the same inputs: the rules that fire,
// strongest first, and the clipped sets of the force.
QWidget* activity_shot(Frame& frame) {
    if (!lean_pendulum(frame)) {
        return nullptr;
    }
    ActivityWindow* w = open_activity_window();
    if (!w) {
        return nullptr;
    }
    w->mdi_frame()->resize(640, 520);
    settle();
    w->recompute();
    settle();
    return w->mdi_frame();
}

// "&Inhalt" of "&Hilfe" on the page about the rule language.
QWidget* help_shot(Frame& frame) {
    HelpWindow* w = show_help(&frame, QStringLiteral("regeln.html"));
    settle();
    return w;
}

// "&Importieren..." of a .fis file with bell and Gaussian shapes: the list
// of what the import approximates, before the project is replaced.
QWidget* import_report_shot(Frame& frame) {
    const char* const text =
        "[System]\nName='kessel'\nType='mamdani'\nVersion=2.0\nNumInputs=1\nNumOutputs=1\n"
        "NumRules=3\nAndMethod='min'\nOrMethod='max'\nImpMethod='prod'\nAggMethod='max'\n"
        "DefuzzMethod='centroid'\n\n[Input1]\nName='temperatur'\nRange=[0 100]\nNumMFs=3\n"
        "MF1='kalt':'gaussmf',[15 0]\nMF2='mild':'gbellmf',[20 2 50]\n"
        "MF3='warm':'sigmf',[0.2 70]\n\n[Output1]\nName='ventil'\nRange=[0 1]\nNumMFs=3\n"
        "MF1='zu':'trimf',[-0.5 0 0.5]\nMF2='halb':'trimf',[0 0.5 1]\n"
        "MF3='auf':'trimf',[0.5 1 1.5]\n\n[Rules]\n1, 3 (1) : 1\n2, 2 (1) : 1\n3, 1 (1) : 1\n";
    Project* scratch = project_create();
    FclDiag error;
    FclImportReport report;
    fis_import(text, FclImportOptions{}, scratch, &error, &report);
    project_free(scratch);
    auto* dialog =
        new ImportReportDialog(&frame, import_report_lines(QStringLiteral("kessel.fis"), report));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->resize(860, 230);
    settle();
    return dialog;
}

// "&Bearbeiten" of the variable window opened after a point was moved: the
// item names the step it takes back, redo is greyed. An open popup is a
// window of its own, so the picture is the frame with the menu painted over
// it where it opened.
QWidget* edit_menu_shot(Frame& frame) {
    VariableWindow* w = variable_window(frame.project(), "level", 1, QSize(560, 300));
    Member* member = w ? w->editor()->selected() : nullptr;
    MBPoint* point = member ? static_cast<MBPoint*>(objlist_first(member->points)) : nullptr;
    if (!point) {
        return nullptr;
    }
    w->mdi_frame()->move(0, 0);
    frame.mdi_client()->setActiveSubWindow(w->mdi_frame());
    // The second point of the curve a few grid steps to the left, as typed
    // into the coordinate bar.
    if (MBPoint* next = static_cast<MBPoint*>(objlist_next(member->points, point))) {
        point = next;
    }
    const Variable* v = w->variable();
    const double position = v->lower_bound + (point->x - 4) * v->step;
    w->editor()->place_point(point, position, point->y / (grade_levels - 1.0));
    settle();
    frame.history()->commit_now();
    QAction* edit = nullptr;
    for (QAction* a : frame.menuBar()->actions()) {
        if (a->text() == QStringLiteral("&Bearbeiten")) {
            edit = a;
        }
    }
    if (!edit || !edit->menu()) {
        return nullptr;
    }
    frame.menuBar()->setActiveAction(edit);
    settle();
    QMenu* menu = edit->menu();
    if (!menu->isVisible()) {
        return nullptr;
    }
    QPixmap picture = frame.grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(frame.mapFromGlobal(menu->pos()), menu->grab());
    }
    const QRect menu_place(frame.mapFromGlobal(menu->pos()), menu->size());
    menu->close();
    frame.menuBar()->setActiveAction(nullptr);
    settle();
    const int width = std::max(menu_place.right() + 24, w->mdi_frame()->width());
    const int height = std::max(menu_place.bottom(),
                                frame.mdi_client()->geometry().top() + w->mdi_frame()->height());
    auto* label = new QLabel(&frame, Qt::Window);
    label->setPixmap(picture.copy(0, 0, std::min(width, picture.width()), height));
    label->setContentsMargins(0, 0, 0, 0);
    label->resize(label->pixmap().size());
    return label;
}

// "Punkte..." of the tank's "okay" with a ready-made bell inserted: the
// table of its points and the difference the polyline leaves.
QWidget* points_dialog_shot(Frame& frame) {
    VariableWindow* w = variable_window(frame.project(), "level", 1, QSize(640, 360));
    Member* okay = w ? w->editor()->selected() : nullptr;
    if (!okay) {
        return nullptr;
    }
    auto* dialog = new PointsDialog(w, okay);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    find_control<QComboBox>(dialog, 303)->setCurrentIndex(4);
    find_control<QAbstractButton>(dialog, 309)->click();
    dialog->show();
    settle();
    return dialog;
}

// A new attribute of "level" made a bell of 16 points by "Punkte...".
QWidget* lingvar_bell(Frame& frame) {
    Variable* level = find_variable(frame.project(), "level");
    Member* bell = level ? member_create(level->resolution) : nullptr;
    if (!bell) {
        return nullptr;
    }
    text_set(bell->name, "mittig", kNameChars);
    bell->colour_index = member_next_colour_index(level);
    const ShapeResult shape =
        shape_points(ShapeKind::bell, {0.1, 0.35, 2.0}, 16, *level, grade_levels);
    if (!shape.ok || member_insert(level, bell) != MODEL_OK ||
        !member_replace_points(bell, shape.points)) {
        return nullptr;
    }
    variable_value_to_index(level, -0.3);
    VariableWindow* w = variable_window(frame.project(), "level", 3, QSize(640, 360));
    return w ? w->mdi_frame() : nullptr;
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
        {"workbench.png", "02-tank.fp", workbench},
        {"simulation-run.png", "02-tank.fp", simulation_run},
        {"print-dialog.png", "03-heating.fp", print_dialog_shot},
        {"rule-plan.png", "03-heating.fp", rule_plan},
        {"closed-loop.png", "02-tank.fp", closed_loop},
        {"rule-activity-run.png", "02-tank.fp", rule_activity_run},
        {"recorder-axes.png", "02-tank.fp", recorder_axes},
        {"rule-matrix.png", "01-pendulum.fp", rule_matrix},
        {"rule-text.png", "02-tank.fp", rule_text},
        {"rule-table.png", "02-tank.fp", rule_table},
        {"dll-registry.png", "02-tank.fp", dll_registry_shot},
        {"data-source.png", "02-tank.fp", data_source_shot},
        {"check.png", "03-heating.fp", check_window_shot},
        {"surface.png", "01-pendulum.fp", surface_shot},
        {"activity.png", "01-pendulum.fp", activity_shot},
        {"help.png", "02-tank.fp", help_shot},
        {"import-report.png", "02-tank.fp", import_report_shot},
        {"points-dialog.png", "02-tank.fp", points_dialog_shot},
        {"lingvar-bell.png", "02-tank.fp", lingvar_bell},
        {"edit-menu.png", "02-tank.fp", edit_menu_shot},
    };
    return table;
}

// The pictures of two folders compared by their pixels.
int compare(const QDir& a, const QDir& b) {
    QStringList names = a.entryList({QStringLiteral("*.png")}, QDir::Files);
    names += b.entryList({QStringLiteral("*.png")}, QDir::Files);
    names.sort();
    names.removeDuplicates();
    int differ = 0;
    for (const QString& name : names) {
        const QImage x(a.filePath(name));
        const QImage y(b.filePath(name));
        const char* why = nullptr;
        if (x.isNull() || y.isNull()) {
            why = x.isNull() ? "missing in the first folder" : "missing in the second folder";
        } else if (x.size() != y.size()) {
            why = "of another size";
        } else if (x.convertToFormat(QImage::Format_ARGB32) !=
                   y.convertToFormat(QImage::Format_ARGB32)) {
            why = "differs";
        }
        if (why) {
            std::printf("%s: %s\n", name.toUtf8().constData(), why);
            ++differ;
        }
    }
    return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) {
        return compare(QDir(QString::fromLocal8Bit(argv[2])),
                       QDir(QString::fromLocal8Bit(argv[3])));
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: orb-screenshots EXAMPLES_DIR OUTDIR [CHANNELS_DIR]\n"
                     "       orb-screenshots --compare DIR_A DIR_B\n");
        return 2;
    }
    const QDir examples(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (argc == 4) {
        channels_dir = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    }
    QDir().mkpath(out.path());
    // The fonts the pictures are drawn with, for the log.
    std::printf("fonts: %s, fixed %s, Arial as %s\n",
                QFontInfo(QApplication::font()).family().toUtf8().constData(),
                QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                    .family()
                    .toUtf8()
                    .constData(),
                QFontInfo(QFont(QStringLiteral("Arial"))).family().toUtf8().constData());

    QtPlatform platform;
    // No person to answer: every box takes its default button.
    platform.answerer = [](const QtPlatform::BoxRequest& box) {
        std::fprintf(stderr, "box: %s\n", box.text.toUtf8().constData());
        return message_box_default_answer(box.style);
    };
    platform_install(&platform);
    shell_register(window_kinds());
    vareditor_register(window_kinds());
    ruleeditors_register(window_kinds());
    rulenet_register(window_kinds());
    simwindows_register(window_kinds());
    tools_init();

    int failures = 0;
    for (const Shot& shot : shots()) {
        Project* project = project_create();
        simulator_init(project);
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
    tools_exit();
    return failures == 0 ? 0 : 1;
}
