// The window layout of a project file: the windows shown, where, and the
// view of each rule set come back when the file is opened again.

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include "engine/simulator.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "ruleeditors/ruleeditors_register.h"
#include "rulenet/rulenet_register.h"
#include "shell/commands.h"
#include "shell/mdi.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/simwindows_register.h"
#include "vareditor/vareditor_register.h"

namespace {

class WindowLayout : public FrameFixture {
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
        project_dialog_answer = 1;
        path = tmp.filePath(QStringLiteral("tank.fp"));
        ASSERT_TRUE(QFile::copy(QString(ORB_SOURCE_DIR) + "/examples/02-tank.fp", path));
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        simulator_shutdown(project);
        FrameFixture::TearDown();
    }
    static QMdiSubWindow* sub(Window w) {
        OrbWindow* o = OrbWindow::from_handle(w);
        return o ? o->mdi_frame() : nullptr;
    }
    RuleSet* first_rule_set() const {
        return static_cast<RuleSet*>(objlist_first(project->rule_sets));
    }
    bool tool_shown(int cmd) const {
        QMdiSubWindow* s = sub(tool_entry(cmd)->instance);
        return s && !s->isHidden();
    }

    QTemporaryDir tmp;
    QString path;
    ScopedWindowKinds kinds;
};

TEST_F(WindowLayout, AReopenedProjectGetsItsWindowsBack) {
    ASSERT_TRUE(frame->open_project_file(path));
    Variable* level = variable_find(project->variables, "level");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(open_variable_window(level));
    const QRect placed(30, 40, 320, 210);
    sub(level->window)->setGeometry(placed);
    // The rule set in another view than its file says.
    RuleSet* r = first_rule_set();
    const std::int16_t filed = r->edit_mode;
    const std::int16_t other = filed == EDIT_TEXT ? EDIT_NETWORK : EDIT_TEXT;
    r->edit_mode = other;
    ASSERT_TRUE(open_ruleset_window(r));
    // The recorder shown, the generator not.
    for (int cmd : {CMD_GENERATOR, CMD_RECORDER}) {
        if (tool_shown(cmd) != (cmd == CMD_RECORDER)) {
            frame->command(cmd);
        }
    }
    ASSERT_TRUE(tool_shown(CMD_RECORDER));
    ASSERT_FALSE(tool_shown(CMD_GENERATOR));
    frame->mdi_client()->setActiveSubWindow(sub(r->window));
    sub(r->window)->showMaximized();
    clear_modified();

    frame->command(CMD_NEW);
    ASSERT_EQ(level = variable_find(project->variables, "level"), nullptr);
    ASSERT_TRUE(frame->open_project_file(path));

    level = variable_find(project->variables, "level");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(sub(level->window), nullptr);
    EXPECT_EQ(sub(level->window)->geometry(), placed);
    r = first_rule_set();
    ASSERT_NE(sub(r->window), nullptr);
    EXPECT_EQ(r->edit_mode, other);
    EXPECT_TRUE(sub(r->window)->isMaximized());
    EXPECT_EQ(frame->mdi_client()->activeSubWindow(), sub(r->window));
    EXPECT_TRUE(tool_shown(CMD_RECORDER));
    EXPECT_FALSE(tool_shown(CMD_GENERATOR));
    EXPECT_EQ(get_modified(), 0);
}

TEST_F(WindowLayout, AFileOpenedTheFirstTimeShowsTheUsualWindows) {
    ASSERT_TRUE(frame->open_project_file(path));
    EXPECT_NE(sub(project->rule_net_window), nullptr);
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        EXPECT_EQ(v->window, nullptr) << v->name;
    }
}

}  // namespace
