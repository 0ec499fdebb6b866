// The registry of window kinds: views and tools registered by a test are
// opened through it and through the menus, their commands come alive, and
// the previous registry is back afterwards.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include "frame_fixture.h"
#include "model/change_hub.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "shell/mdi.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"

namespace {

// A rule-set view or variable window: clears the record's window on
// destruction, as every real editor does.
template <typename Record>
class FakeEditor : public LogWindow {
  public:
    FakeEditor(Record* record, std::vector<std::string>* log, MenuKind menu)
        : LogWindow("E", log, menu), record_(record) {}
    void on_destroy() override { record_->window = nullptr; }

  private:
    Record* record_;
};

class WindowKindsTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        rule_set = builder::rule_set(project, "");
        variable = builder::variable(project, "", VAR_UNCONNECTED);
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        FrameFixture::TearDown();
    }

    std::vector<std::string> log;
    RuleSet* rule_set = nullptr;
    Variable* variable = nullptr;
    int views_made = 0;
};

TEST_F(WindowKindsTest, ARegisteredViewOpensForItsEditModeOnce) {
    WindowKinds* outer = &window_kinds();
    {
        ScopedWindowKinds scope;
        EXPECT_EQ(&window_kinds(), &scope.kinds());
        scope.kinds().rule_set_views[1] = [this](QMdiArea* client, Project*, RuleSet* rs) {
            ++views_made;
            auto* view = new FakeEditor<RuleSet>(rs, &log, MenuKind::RuleMat);
            mdi_create(client, view, QStringLiteral("Matrix"));
            return view;
        };
        // Edit mode 1 has no view registered; mode 2 has.
        rule_set->edit_mode = 1;
        EXPECT_FALSE(open_ruleset_window(rule_set));
        EXPECT_EQ(rule_set->window, nullptr);
        rule_set->edit_mode = 2;
        ASSERT_TRUE(open_ruleset_window(rule_set));
        ASSERT_NE(rule_set->window, nullptr);
        EXPECT_EQ(frame->installed_menu(), MenuKind::RuleMat);

        // A second opening brings the same window back to the front.
        auto* other = new LogWindow("O", &log);
        mdi_create(frame->mdi_client(), other, QStringLiteral("O"));
        frame->mdi_client()->setActiveSubWindow(other->mdi_frame());
        EXPECT_EQ(frame->installed_menu(), MenuKind::Init);
        const Window first = rule_set->window;
        EXPECT_TRUE(open_ruleset_window(rule_set));
        EXPECT_EQ(rule_set->window, first);
        EXPECT_EQ(views_made, 1);
        EXPECT_EQ(frame->mdi_client()->currentSubWindow(),
                  OrbWindow::from_handle(first)->mdi_frame());

        // The view claims its menu's commands: they are enabled, and the
        // menu item reaches it.
        QAction* and_item = menu_find_command(frame->menu(MenuKind::RuleMat)->popups[1], 43);
        ASSERT_NE(and_item, nullptr);
        EXPECT_TRUE(and_item->isEnabled());
        log.clear();
        and_item->trigger();
        EXPECT_EQ(log, std::vector<std::string>{"E:273/43"});

        // No variable window is registered.
        EXPECT_FALSE(open_variable_window(variable));
        frame->close_project_windows();
        EXPECT_EQ(rule_set->window, nullptr);

        // A mode the rules do not fit (a direct attribute-to-attribute rule
        // cannot be shown as a matrix or table) or no mode at all turns to
        // the network plan, which shows every graph (none is registered
        // here, so nothing opens).
        Variable* x = builder::variable(project, "x", {"a"});
        Variable* z = builder::variable(project, "z", {"c"});
        RuleSet* direct = builder::rule_set(project, "d", {x}, {z});
        builder::conclude(builder::node(direct, x, "a"), direct, member_find(z, "c"));
        for (std::int16_t mode : {EDIT_MATRIX, EDIT_TABLE, std::int16_t{0}, std::int16_t{9}}) {
            direct->edit_mode = mode;
            EXPECT_FALSE(open_ruleset_window(direct)) << mode;
            EXPECT_EQ(direct->edit_mode, EDIT_NETWORK) << mode;
        }
    }
    EXPECT_EQ(&window_kinds(), outer);
    EXPECT_FALSE(window_kinds().rule_set_views[1]);
}

TEST_F(WindowKindsTest, ARegisteredToolAndCommandComeAliveInTheMenus) {
    ScopedWindowKinds scope;
    bool shown = false;
    scope.kinds().commands[CMD_GENERATOR].tool.open = [&](QMdiArea* client,
                                                          Project*) -> OrbWindow* {
        struct Tool : LogWindow {
            Tool(std::vector<std::string>* log, bool* shown) : LogWindow("G", log), shown_(shown) {}
            MsgResult on_message(std::uint32_t msg, WParam wparam, LParam l) override {
                LogWindow::on_message(msg, wparam, l);
                if (msg == UM_TOOL_SHOW) {
                    *shown_ = wparam != 0;
                }
                return msg == UM_TOOL_ISVISIBLE && *shown_ ? 1 : 0;
            }
            bool* shown_;
        };
        auto* tool = new Tool(&log, &shown);
        mdi_create(client, tool, QStringLiteral("G"));
        return tool;
    };
    int starts = 0;
    scope.kinds().commands[CMD_SIM_START] = [&] {
        ++starts;
        return MsgResult{0};
    };
    tools_init();
    ASSERT_TRUE(frame->open_project_windows());

    QMenu* sim = frame->menu(MenuKind::RuleNet)->simulator_popup;
    emit sim->aboutToShow();
    EXPECT_TRUE(menu_find_command(sim, CMD_GENERATOR)->isEnabled());
    EXPECT_FALSE(menu_find_command(sim, CMD_RECORDER)->isEnabled());
    EXPECT_TRUE(menu_find_command(sim, CMD_SIM_START)->isEnabled());
    EXPECT_FALSE(menu_find_command(sim, CMD_SIM_STOP)->isEnabled());

    // The one action of a command serves every menu.
    EXPECT_EQ(menu_find_command(sim, CMD_GENERATOR),
              menu_find_command(frame->menu(MenuKind::LingVar)->simulator_popup, CMD_GENERATOR));

    menu_find_command(sim, CMD_GENERATOR)->trigger();
    EXPECT_TRUE(shown);
    menu_find_command(sim, CMD_SIM_START)->trigger();
    EXPECT_EQ(starts, 1);
    // Unregistered, the recorder's item does nothing even when forced.
    log.clear();
    frame->command(CMD_RECORDER);
    EXPECT_TRUE(log.empty());
}

// A kind the shell has never heard of: a tool window under a command of its
// own that follows the project's changes. It logs what it is told.
constexpr int kStubCommand = 90;

class StubTool : public OrbWindow {
  public:
    StubTool(Project* project, std::vector<std::string>* log)
        : log_(log), changes_(project->hub->subscribe(Audience::Listener, [log](const Change& c) {
              log->push_back("change " + std::to_string(c.index()));
          })) {}
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam) override {
        log_->push_back("message " + std::to_string(msg));
        if (msg == UM_TOOL_SHOW) {
            visible = wparam != 0;
        }
        return msg == UM_TOOL_ISVISIBLE && visible ? 1 : 0;
    }
    void on_destroy() override { log_->push_back("closed"); }
    bool visible = false;

  private:
    std::vector<std::string>* log_;
    Subscription changes_;
};

TEST_F(WindowKindsTest, AKindRegisteredInOnePlaceHasItsMenuItemsShortcutChangesAndClosing) {
    ScopedWindowKinds scope;
    StubTool* stub = nullptr;
    // The whole registration.
    CommandKind kind;
    kind.tool.open = [&](QMdiArea* client, Project* p) -> OrbWindow* {
        stub = new StubTool(p, &log);
        mdi_create(client, stub, QStringLiteral("Stub"));
        return stub;
    };
    kind.menu = {{"&Simulator", "&Stub"}, {"&Datei", "Stub &zeigen", 1}};
    kind.shortcut = QKeySequence(Qt::CTRL | Qt::Key_U);
    kind.checked = [&] { return stub && stub->visible; };
    scope.kinds().commands[kStubCommand] = kind;

    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    tools_init();
    ASSERT_TRUE(frame->open_project_windows());
    ASSERT_NE(stub, nullptr);

    // Its items: at the end of every "&Simulator", where it asked in
    // "&Datei", one action for both, with the shortcut's text.
    MenuSet* menu = frame->menu(MenuKind::LingVar);
    QMenu* sim = menu->simulator_popup;
    emit sim->aboutToShow();
    QAction* item = sim->actions().last();
    EXPECT_EQ(action_command(item), kStubCommand);
    EXPECT_EQ(item->text(), QStringLiteral("&Stub\tSTRG+U"));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(menu->popups[0]->actions().at(1), item);
    EXPECT_EQ(frame->menu(MenuKind::RuleNet)->simulator_popup->actions().last(), item);

    // The item shows the window, the shortcut hides it again; the check
    // mark follows.
    log.clear();
    item->trigger();
    EXPECT_TRUE(stub->visible);
    emit sim->aboutToShow();
    EXPECT_TRUE(item->isChecked());
    QTest::keyClick(static_cast<QWidget*>(frame->mdi_client()), Qt::Key_U, Qt::ControlModifier);
    EXPECT_FALSE(stub->visible);
    emit sim->aboutToShow();
    EXPECT_FALSE(item->isChecked());
    const std::string visible_asked = "message " + std::to_string(UM_TOOL_ISVISIBLE);
    const std::string shown = "message " + std::to_string(UM_TOOL_SHOW);
    // An open popup is shown to every tool and to the active child, the
    // stub itself here.
    const std::string menu_opened = "message " + std::to_string(UM_SIMMENU_INIT);
    const std::string popup_shown = "message " + std::to_string(WM_INITMENUPOPUP);
    EXPECT_EQ(log, (std::vector<std::string>{visible_asked, shown, menu_opened, popup_shown,
                                             visible_asked, shown, menu_opened, popup_shown}));

    // The project's changes: as a tool's message and through its own
    // subscription.
    log.clear();
    send_message(frame->handle(), UM_VARIABLE_CHANGED, 0, to_lparam(variable));
    announce(project, change::RulesChanged{rule_set});
    EXPECT_EQ(log, (std::vector<std::string>{
                       "message " + std::to_string(UM_VARIABLE_CHANGED),
                       "change " + std::to_string(Change{change::VariableChanged{}}.index()),
                       "change " + std::to_string(Change{change::RulesChanged{}}.index())}));

    // Closed with the project's windows, it hears nothing more.
    log.clear();
    frame->close_project_windows();
    EXPECT_EQ(log, std::vector<std::string>{"closed"});
    EXPECT_EQ(tool_entry(kStubCommand)->instance, nullptr);
    log.clear();
    announce(project, change::RulesChanged{rule_set});
    EXPECT_TRUE(log.empty());
}

}  // namespace
