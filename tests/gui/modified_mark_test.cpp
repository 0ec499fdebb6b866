// The modified mark tells the truth: looking at a project (opening it,
// opening and closing its windows, scrolling, clicking and double-clicking
// its symbols) leaves it unmodified, and the frame's "*" follows the
// project whatever its sub-windows do.

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "engine/simulator.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "ruleeditors/ruleeditors_register.h"
#include "rulenet/net_geometry.h"
#include "rulenet/rule_net_canvas.h"
#include "rulenet/rule_net_window.h"
#include "rulenet/rulenet_register.h"
#include "shell/commands.h"
#include "shell/mdi.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/simwindows_register.h"
#include "vareditor/vareditor_register.h"

namespace {

class ModifiedMark : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        simulator_init(project);
        vareditor_register(kinds.kinds());
        ruleeditors_register(kinds.kinds());
        rulenet_register(kinds.kinds());
        simwindows_register(kinds.kinds());
        tools_init();
        frame->resize(1200, 800);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        project_dialog_answer = 1;
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        simulator_shutdown(project);
        FrameFixture::TearDown();
    }

    // A copy of the example: a test that fails with the project modified
    // answers the save question with its default and must not write
    // examples/.
    bool open_example(const char* name) {
        const QString copy = copies.filePath(QString::fromUtf8(name));
        QFile::remove(copy);
        return QFile::copy(QString(ORB_SOURCE_DIR) + "/examples/" + name, copy) &&
               frame->open_project_file(copy);
    }
    QTemporaryDir copies;
    RuleNetWindow* net() const {
        return static_cast<RuleNetWindow*>(OrbWindow::from_handle(project->rule_net_window));
    }
    void bring_net_to_front() {
        frame->mdi_client()->setActiveSubWindow(net()->mdi_frame());
        QApplication::processEvents();
    }
    // Every symbol of the net with a point inside it that hits it.
    std::vector<std::pair<NetSymbol, QPoint>> symbols() const {
        std::vector<std::pair<NetSymbol, QPoint>> found;
        auto add = [&](NetSymbol s) {
            const QPoint c = net_symbol_rect(s, char_width, char_height).center();
            const NetSymbol hit = net_symbol_at(project, c, char_width, char_height);
            if (hit.variable == s.variable && hit.rule_set == s.rule_set) {
                found.emplace_back(s, c);
            }
        };
        for (Variable* v : objlist_items<Variable>(project->variables)) {
            add({v, nullptr});
        }
        for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
            add({nullptr, r});
        }
        return found;
    }
    static QPoint position(NetSymbol s) {
        return s.variable ? QPoint(s.variable->net_x, s.variable->net_y)
                          : QPoint(s.rule_set->net_x, s.rule_set->net_y);
    }
    static Window window_of(NetSymbol s) {
        return s.variable ? s.variable->window : s.rule_set->window;
    }

    ScopedWindowKinds kinds;
};

TEST_F(ModifiedMark, LookingAtAnExampleLeavesItUnmodified) {
    for (const char* name : {"01-pendulum.fp", "02-tank.fp", "03-heating.fp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open_example(name));
        EXPECT_EQ(get_modified(), 0);
        const auto all = symbols();
        ASSERT_GE(all.size(), 3u);
        std::vector<QPoint> before;
        for (const auto& [s, c] : all) {
            before.push_back(position(s));
        }
        RuleNetCanvas* canvas = net()->canvas();
        for (const auto& [s, c] : all) {
            bring_net_to_front();
            // A plain click, then one with the hand trembling by a pixel.
            QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, canvas->to_viewport(c));
            QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, canvas->to_viewport(c));
            QTest::mouseMove(canvas->viewport(), canvas->to_viewport(c) + QPoint(1, 0));
            QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {},
                                canvas->to_viewport(c) + QPoint(1, 1));
            QTest::mouseDClick(canvas->viewport(), Qt::LeftButton, {}, canvas->to_viewport(c));
            QApplication::processEvents();
            OrbWindow* opened = OrbWindow::from_handle(window_of(s));
            ASSERT_NE(opened, nullptr);
            // Maximised first: a maximised sub-window that closes is what
            // used to take the frame's mark along.
            opened->mdi_frame()->showMaximized();
            QApplication::processEvents();
            opened->mdi_frame()->close();
            QApplication::processEvents();
        }
        for (int cmd : {CMD_GENERATOR, CMD_RECORDER}) {
            frame->command(cmd);
            frame->command(cmd);
        }
        canvas->horizontalScrollBar()->setValue(canvas->horizontalScrollBar()->maximum());
        canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->maximum());
        canvas->horizontalScrollBar()->setValue(0);
        canvas->verticalScrollBar()->setValue(0);
        QApplication::processEvents();

        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(position(all[i].first), before[i]) << "symbol " << i;
        }
        EXPECT_EQ(get_modified(), 0);
        EXPECT_FALSE(frame->isWindowModified());
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ModifiedMark, AModifiedProjectKeepsItsMarkWhenASubWindowCloses) {
    ASSERT_TRUE(open_example("02-tank.fp"));
    const auto all = symbols();
    ASSERT_FALSE(all.empty());
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        set_modified();
        ASSERT_TRUE(frame->isWindowModified());
        bring_net_to_front();
        RuleNetCanvas* canvas = net()->canvas();
        QTest::mouseDClick(canvas->viewport(), Qt::LeftButton, {},
                           canvas->to_viewport(all.front().second));
        QApplication::processEvents();
        OrbWindow* opened = OrbWindow::from_handle(window_of(all.front().first));
        ASSERT_NE(opened, nullptr);
        if (maximised) {
            opened->mdi_frame()->showMaximized();
            QApplication::processEvents();
            EXPECT_TRUE(frame->isWindowModified());
        }
        opened->mdi_frame()->close();
        QApplication::processEvents();
        EXPECT_TRUE(frame->isWindowModified());
        EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("[*]")));
        clear_modified();
        EXPECT_FALSE(frame->isWindowModified());
    }
}

}  // namespace
