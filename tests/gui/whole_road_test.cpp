// The whole road by mouse: a new project, two inputs and an output with
// their attributes drawn in the variable windows, a rule set wired in the
// rule net, a rule drawn in its network plan, one simulation step, Save,
// and the project read back the same.

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "dialog_script.h"
#include "engine/simulator.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "ruleeditors/plan_area.h"
#include "ruleeditors/plan_geometry.h"
#include "ruleeditors/rule_plan_window.h"
#include "ruleeditors/ruleeditors_register.h"
#include "rulenet/rule_net_canvas.h"
#include "rulenet/rule_net_window.h"
#include "rulenet/rulenet_register.h"
#include "shell/commands.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "vareditor/member_editor.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"

// The files are compared through the command-line tool.
#ifdef ORB_CLI_PATH

namespace {

class WholeRoadTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        vareditor_register(kinds.kinds());
        ruleeditors_register(kinds.kinds());
        rulenet_register(kinds.kinds());
        simulator_init(project);
        frame->resize(1200, 800);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override {
        frame->close_project_windows();
        simulator_shutdown(project);
        FrameFixture::TearDown();
    }

    RuleNetWindow* net() const {
        return static_cast<RuleNetWindow*>(OrbWindow::from_handle(project->rule_net_window));
    }
    QWidget* canvas_view() const { return net()->canvas()->viewport(); }
    QPoint on_canvas(QPoint p) const { return net()->canvas()->to_viewport(p); }

    // A click into a window brought to the front first (the click that
    // activates a window only activates it).
    static void click(QWidget* target, QPoint at, OrbWindow* window) {
        QMdiSubWindow* sub = window->mdi_frame();
        sub->mdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // A menu command while `window` is the active one.
    void command_in(OrbWindow* window, int command) {
        frame->mdi_client()->setActiveSubWindow(window->mdi_frame());
        QApplication::processEvents();
        frame->command(command);
    }
    static void drag(QWidget* target, QPoint from, QPoint to) {
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QTest::mouseMove(target, (from + to) / 2);
        QTest::mouseMove(target, to);
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }

    // A variable made with the tool "&Variable" at a canvas point.
    Variable* new_variable(const char* name, QPoint where) {
        dialogs.then(DialogScript::answer(101, QString::fromUtf8(name), 1));
        click(canvas_view(), on_canvas(where), net());
        return variable_find(project->variables, name);
    }

    // One attribute drawn in the variable's window: a click below the list
    // adds it, dragging its ends makes it a rising ramp over the grid.
    void rising_attribute(Variable* v, const char* name) {
        frame->mdi_client()->setActiveSubWindow(net()->mdi_frame());
        QApplication::processEvents();
        QTest::mouseDClick(canvas_view(), Qt::LeftButton, {},
                           on_canvas({v->net_x + 2 * char_width, v->net_y + char_height / 2}));
        QApplication::processEvents();
        ASSERT_NE(v->window, nullptr);
        auto* w = static_cast<VariableWindow*>(OrbWindow::from_handle(v->window));
        dialogs.then(DialogScript::answer(10, QString::fromUtf8(name), 1));
        click(w->list()->viewport(),
              {2 * char_width, w->list()->count() * char_height + char_height / 2}, w);
        ASSERT_EQ(w->editor()->selected(), member_find(v, name));
        const int last = v->resolution - 1;
        drag(w->editor(), w->editor()->device_point(last, 0), w->editor()->device_point(last, 255));
    }

    // `info --json` of a project file.
    static QByteArray info_json(const QString& path) {
        QProcess cli;
        cli.start(QStringLiteral(ORB_CLI_PATH),
                  {QStringLiteral("info"), QStringLiteral("--json"), path});
        EXPECT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        return cli.readAllStandardOutput();
    }

    // One step with a = 60 and b = 80: the grades of the ramps are the grid
    // indices 153 and 204.
    void step(Project* p) {
        variable_value_to_index(variable_find(p->variables, "a"), 60.0);
        variable_value_to_index(variable_find(p->variables, "b"), 80.0);
        ASSERT_TRUE(simulation_step(p));
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
};

TEST_F(WholeRoadTest, ANewProjectBuiltByMouseComputesAndReadsBackTheSame) {
    frame->command(CMD_NEW);
    ASSERT_NE(net(), nullptr);
    QApplication::processEvents();

    // Two inputs at the left, the output at the right.
    Variable* a = new_variable("a", {2 * char_width, 2 * char_height});
    Variable* b = new_variable("b", {2 * char_width, 8 * char_height});
    Variable* c = new_variable("c", {60 * char_width, 5 * char_height});
    ASSERT_TRUE(a && b && c);
    rising_attribute(a, "hoch");
    rising_attribute(b, "hoch");
    rising_attribute(c, "viel");

    // The rule set between them, in the network-plan mode.
    command_in(net(), CMD_DRAW_RULE_SET);
    dialogs.then([](QDialog* d) {
        DialogScript::fill(100, QStringLiteral("R"))(d);
        DialogScript::click(101)(d);
        DialogScript::click(1)(d);
    });
    const QPoint r_at(34 * char_width, 2 * char_height);
    click(canvas_view(), on_canvas(r_at), net());
    ASSERT_EQ(objlist_count(project->rule_sets), 1);
    auto* r = static_cast<RuleSet*>(objlist_first(project->rule_sets));
    ASSERT_EQ(r->edit_mode, EDIT_NETWORK);

    command_in(net(), CMD_DRAW_CONNECTION);
    const QPoint left_half = r_at + QPoint(2 * char_width, 2 * char_height);
    const QPoint right_half = r_at + QPoint(12 * char_width, 2 * char_height);
    for (Variable* v : {a, b}) {
        drag(canvas_view(), on_canvas({v->net_x + 2 * char_width, v->net_y + 4}),
             on_canvas(left_half));
    }
    drag(canvas_view(), on_canvas(right_half),
         on_canvas({c->net_x + 2 * char_width, c->net_y + 4}));
    EXPECT_EQ(a->kind, VAR_INPUT);
    EXPECT_EQ(b->kind, VAR_INPUT);
    EXPECT_EQ(c->kind, VAR_OUTPUT);

    // The rule "a.hoch AND b.hoch -> c.viel" in the network plan.
    frame->mdi_client()->setActiveSubWindow(net()->mdi_frame());
    QApplication::processEvents();
    QTest::mouseDClick(canvas_view(), Qt::LeftButton, {}, on_canvas(left_half));
    QApplication::processEvents();
    auto* plan_window = qobject_cast<RulePlanWindow*>(OrbWindow::from_handle(r->window));
    ASSERT_NE(plan_window, nullptr);
    plan_window->mdi_frame()->resize(900, 600);
    command_in(plan_window, CMD_DRAW_PLACE);
    QApplication::processEvents();
    PlanArea* plan = plan_window->plan();
    QWidget* plan_view = plan->viewport();
    FuzzyOp* a_high = ruleset_member_node(r, member_find(a, "hoch"));
    FuzzyOp* b_high = ruleset_member_node(r, member_find(b, "hoch"));
    FuzzyOp* c_many = ruleset_member_node(r, member_find(c, "viel"));
    ASSERT_TRUE(a_high && b_high && c_many);
    const QRect ra = node_rect(a_high), rb = node_rect(b_high), rc = node_rect(c_many);
    // The operator halfway between the inputs and the output.
    const QPoint op_at((ra.right() + rc.left()) / 2 - 2 * char_width, (ra.top() + rb.bottom()) / 2);
    command_in(plan_window, CMD_DRAW_AND);
    click(plan_view, plan->to_viewport(op_at), plan_window);
    FuzzyOp* and_node = nullptr;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n->kind == NODE_OPERATOR) {
            and_node = n;
        }
    }
    ASSERT_NE(and_node, nullptr);
    ASSERT_EQ(and_node->op_type, OP_AND);
    const QRect ro = node_rect(and_node);
    command_in(plan_window, CMD_DRAW_CONNECTION);
    auto right_of = [](const QRect& box) { return QPoint(box.right() - 4, box.center().y()); };
    auto left_of = [](const QRect& box) { return QPoint(box.left() + 4, box.center().y()); };
    drag(plan_view, plan->to_viewport(right_of(ra)), plan->to_viewport(left_of(ro)));
    drag(plan_view, plan->to_viewport(right_of(rb)), plan->to_viewport(left_of(ro)));
    drag(plan_view, plan->to_viewport(right_of(ro)), plan->to_viewport(left_of(rc)));
    ASSERT_EQ(objlist_count(and_node->inputs), 2);
    ASSERT_TRUE(ruleset_has_rules(r));

    // AND takes the smaller grade, 153. The centre of gravity of the one
    // segment (0, 0)-(255, 255) clipped there lies between its midpoint
    // 127.5 and its centroid 170 by the share of the rise below the clip:
    // 127.5 + 42.5 * 153 / 255 = 153, which is 60 on [0, 100].
    step(project);
    Member* many = member_find(c, "viel");
    EXPECT_EQ(many->grade, 153);
    EXPECT_EQ(c->value_index, 153);
    EXPECT_DOUBLE_EQ(variable_index_to_value(c), 60.0);
    const std::uint16_t computed = c->value_index;

    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("strasse.fp"));
    files = {path};
    ASSERT_EQ(frame->command(CMD_SAVE_AS), 1);
    const QByteArray saved = info_json(path);
    ASSERT_FALSE(saved.isEmpty());

    ASSERT_TRUE(frame->open_project_file(path));
    ASSERT_NE(net(), nullptr);
    ASSERT_EQ(frame->command(CMD_SAVE), 1);
    EXPECT_EQ(info_json(path), saved);
    step(project);
    Variable* again = variable_find(project->variables, "c");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->value_index, computed);
    EXPECT_EQ(member_find(again, "viel")->grade, 153);
}

}  // namespace

#endif  // ORB_CLI_PATH
