// "&Kennfeld": the control surface follows a membership point dragged with
// the mouse (while the drag lasts and after it) and a run of the data
// generator, and shows the value under the mouse.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "analysis/analysis_register.h"
#include "analysis/surface_window.h"
#include "engine/simulator.h"
#include "frame_fixture.h"
#include "model/project.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/generator_window.h"
#include "simwindows/simwindows_register.h"
#include "support/project_builder.h"
#include "vareditor/member_editor.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"

namespace {

using namespace builder;

bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

class SurfaceWindowTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        simulator_init(project);
        ASSERT_TRUE(project_new(project, "", "", ""));
        vareditor_register(kinds.kinds());
        simwindows_register(kinds.kinds());
        analysis_register(kinds.kinds());
        frame->resize(1100, 800);
        frame->show();
        // z = f(x, y) on 0 … 10: "x lo AND y lo → z mid", "x hi → z hi".
        x = variable(project, "x", VAR_INPUT, 101, 0.0, 10.0);
        y = variable(project, "y", VAR_INPUT, 101, 0.0, 10.0);
        z = variable(project, "z", VAR_OUTPUT, 101, 0.0, 10.0);
        x_lo = member(x, "lo", {{0, 255}, {60, 0}, {100, 0}});
        Member* x_hi = member(x, "hi", {{0, 0}, {40, 0}, {100, 255}});
        Member* y_lo = member(y, "lo", {{0, 255}, {100, 0}});
        Member* mid = member(z, "mid", {{0, 0}, {50, 255}, {100, 0}});
        Member* hi = member(z, "hi", {{0, 0}, {100, 255}});
        RuleSet* r = rule_set(project, "R", {x, y}, {z});
        rule(r, OP_AND, {x_lo, y_lo}, mid);
        rule(r, OP_AND, {x_hi}, hi);
        tools_init();
        ASSERT_TRUE(frame->open_project_windows());
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        simulator_shutdown(project);
        FrameFixture::TearDown();
    }

    SurfaceWindow* open_from_menu() {
        frame->install_menu(MenuKind::RuleNet);
        for (const QAction* popup : frame->menuBar()->actions()) {
            if (popup->menu() && popup->text() == QStringLiteral("&Simulator")) {
                if (QAction* item = menu_find_command(popup->menu(), CMD_SURFACE)) {
                    EXPECT_EQ(item->text(), QStringLiteral("&Kennfeld"));
                    item->trigger();
                }
            }
        }
        return open_surface_window();
    }

    ScopedWindowKinds kinds;
    Variable *x, *y, *z;
    Member* x_lo;
};

TEST_F(SurfaceWindowTest, ADraggedPointChangesThePictureDuringAndAfterTheDrag) {
    SurfaceWindow* w = open_from_menu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->choose("z", "x", "y"));
    ASSERT_EQ(w->surface().columns(), 101u);
    const QImage before = w->plot()->image();
    ASSERT_FALSE(before.isNull());
    const int computed = w->computations();

    ASSERT_TRUE(open_variable_window(x));
    auto* vw = qobject_cast<VariableWindow*>(OrbWindow::from_handle(x->window));
    ASSERT_NE(vw, nullptr);
    MemberEditor* editor = vw->editor();
    editor->on_message(UM_SELECT_MEMBER, 0, to_lparam(x_lo));
    QApplication::processEvents();
    // The end of "lo" from 60 to 90: the first rule now reaches further.
    QTest::mousePress(editor, Qt::LeftButton, {}, editor->device_point(60, 0));
    QTest::mouseMove(editor, editor->device_point(75, 0));
    ASSERT_EQ(point_at(x_lo->points, 1)->x, 75);
    ASSERT_TRUE(wait_for([&] { return w->computations() > computed; }));
    const QImage during = w->plot()->image();
    EXPECT_NE(during, before);
    const int after_move = w->computations();
    QTest::mouseRelease(editor, Qt::LeftButton, {}, editor->device_point(90, 0));
    ASSERT_EQ(point_at(x_lo->points, 1)->x, 90);
    ASSERT_TRUE(wait_for([&] { return w->computations() > after_move; }));
    EXPECT_NE(w->plot()->image(), during);
}

TEST_F(SurfaceWindowTest, ARunMovesTheMarkAndTheCurveOfTheHeldInput) {
    SurfaceWindow* w = open_from_menu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->choose("z", "x", ""));  // the curve over x, y held at its value
    const QPointF mark_before = w->plot()->mark();
    const QImage before = w->plot()->image();
    EXPECT_EQ(w->surface().rows(), 1u);

    frame->command(CMD_GENERATOR);
    auto* g =
        qobject_cast<GeneratorWindow*>(OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
    ASSERT_NE(g, nullptr);
    // Both inputs run from 1 to 8: y leaves 0, x lands on 8.
    g->count_edit()->setText("5");
    for (int row = 0; row < 2; ++row) {
        g->from_edit(row)->setText("1");
        g->to_edit(row)->setText("8");
    }
    g->start_button()->setEnabled(true);
    QTest::mouseClick(g->start_button(), Qt::LeftButton);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(wait_for([&] { return project->sim_running == 0 && !g->own_run(); }));
    ASSERT_TRUE(wait_for([&] { return w->plot()->mark() != mark_before; }));
    EXPECT_EQ(x->value_index, 80);
    EXPECT_NE(w->plot()->image(), before);
    EXPECT_GT(w->plot()->mark().x(), mark_before.x());
}

TEST_F(SurfaceWindowTest, TheMouseShowsTheValueAndTheHatching) {
    SurfaceWindow* w = open_from_menu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->choose("z", "x", "y"));
    const QRect map = w->plot()->map_rect();
    // The lower left fires; at x = 2 and y = 10 nothing does (x hi is 0
    // below 4, y lo is 0 at 10).
    const QPoint lower_left = map.bottomLeft() + QPoint(2, -2);
    QTest::mouseMove(w->plot(), lower_left);
    const QString text = w->plot()->text_at(lower_left);
    EXPECT_TRUE(text.startsWith(QStringLiteral("x = 0, y = 0: z = "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("keine Regel")));
    const QString top = w->plot()->text_at(QPoint(map.left() + map.width() / 5, map.top() + 2));
    EXPECT_TRUE(top.contains(QStringLiteral("keine Regel feuert"))) << top.toStdString();
    EXPECT_TRUE(w->plot()->text_at(map.topLeft() - QPoint(5, 5)).isEmpty());
}

}  // namespace
