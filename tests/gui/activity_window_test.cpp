// "&Regelaktivität": the rules at the present inputs, strongest first, with
// the grades the engine's step gives their nodes, following the inputs as
// they change.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "analysis/activity_window.h"
#include "analysis/analysis_register.h"
#include "engine/simulator.h"
#include "frame_fixture.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/window_kinds.h"

namespace {

class ActivityWindowTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        analysis_register(kinds.kinds());
        frame->show();
    }
    ActivityWindow* open_from_menu() {
        frame->install_menu(MenuKind::RuleNet);
        for (const QAction* popup : frame->menuBar()->actions()) {
            if (popup->menu() && popup->text() == QStringLiteral("&Simulator")) {
                if (QAction* item = menu_find_command(popup->menu(), CMD_ACTIVITY)) {
                    EXPECT_EQ(item->text(), QStringLiteral("&Regelaktivität"));
                    item->trigger();
                }
            }
        }
        return open_activity_window();
    }
    ScopedWindowKinds kinds;
};

// The list against the nodes a step then writes: every row's grade is its
// rule's, the rows run from the strongest down.
void expect_rows_are_the_steps(ActivityWindow* w, Project* p) {
    const ActivityReport& report = w->report();
    ASSERT_EQ(w->list()->topLevelItemCount(), static_cast<int>(report.rules.size()));
    int previous = 1 << 20;
    for (int i = 0; i < w->list()->topLevelItemCount(); ++i) {
        const int grade = w->list()->topLevelItem(i)->text(0).toInt();
        EXPECT_LE(grade, previous) << i;
        previous = grade;
    }
    simulator_init(p);
    ASSERT_TRUE(simulation_step(p));
    for (const RuleActivity& r : report.rules) {
        EXPECT_EQ(r.grade, r.node->grade) << r.number;
    }
}

TEST_F(ActivityWindowTest, RowsAreTheStepsGradesAndFollowTheInputs) {
    ASSERT_TRUE(
        frame->open_project_file(QStringLiteral(ORB_SOURCE_DIR "/examples/01-pendulum.fp")));
    Project* p = frame->project();
    Variable* angle = variable_find(p->variables, "angle");
    Variable* speed = variable_find(p->variables, "speed");
    ASSERT_TRUE(angle && speed);
    variable_value_to_index(angle, 5.0);
    variable_value_to_index(speed, 10.0);
    ActivityWindow* w = open_from_menu();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->list()->topLevelItemCount(), 10);
    EXPECT_GT(w->list()->topLevelItem(0)->text(0).toInt(), 0);
    expect_rows_are_the_steps(w, p);

    // Other inputs: the window follows the model's revision by itself.
    const QString top = w->list()->topLevelItem(0)->text(3) + w->list()->topLevelItem(0)->text(0);
    variable_value_to_index(angle, -25.0);
    variable_value_to_index(speed, -100.0);
    project_touch(p);
    QElapsedTimer clock;
    clock.start();
    auto now = [&] {
        return w->list()->topLevelItem(0)->text(3) + w->list()->topLevelItem(0)->text(0);
    };
    while (now() == top && clock.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_NE(now(), top);
    expect_rows_are_the_steps(w, p);
}

}  // namespace
