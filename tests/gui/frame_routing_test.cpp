// Command routing, the relay of the private messages, the tool registry and
// closing the frame.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include "foundation/errors.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "rulenet/rulenet_register.h"
#include "shell/mdi.h"
#include "shell/menus.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"

namespace {

// Test tools: each instance records what the frame tells it into the shared
// log and is "visible" or not.
std::vector<std::string>* tool_log = nullptr;
// Index 0 is for command 62 and index 1 for 64, the slots test_tool assigns. Zero makes that
// tool's init fail.
int tool_init_result[2] = {1, 1};
bool tool_open_fails[2] = {false, false};
// Kept apart from tool_log so that tests of the life cycle and tests of the messages can each
// compare a complete list.
std::vector<std::string> tool_calls;  // init/exit/open/close per command

// A tool window: answers the show/visible questions, checks its item when
// the simulator popup opens, and logs every message as "T<command>:<msg>".
class TestTool : public OrbWindow {
  public:
    explicit TestTool(int command) : command_(command) {}
    // The message is logged before it is handled, so one the tool ignores still shows up in the
    // log.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam) override {
        if (tool_log) {
            tool_log->push_back("T" + std::to_string(command_) + ":" + std::to_string(msg));
        }
        switch (msg) {
            case UM_TOOL_ISVISIBLE:
                return visible_ ? 1 : 0;
            case UM_TOOL_SHOW:
                // Just a flag: the widget is neither shown nor hidden, which is enough for the
                // frame's question and the check marks.
                visible_ = wparam != 0;
                return 0;
            case UM_SIMMENU_INIT:
                // The popup travels as a pointer in wparam, and the tool sets the mark on its own
                // item. The mark is therefore as fresh as the last opening of the popup.
                menu_check_command(reinterpret_cast<QMenu*>(wparam), command_, visible_);
                return 0;
            default:
                return 0;
        }
    }
    void on_destroy() override { tool_calls.push_back("close" + std::to_string(command_)); }

  private:
    int command_;
    bool visible_ = false;
};

// Builds a kind whose functions look up the result arrays when they are called, not when they are
// made. A test can therefore switch on a failure after the kinds are registered. Command and slot
// are captured by value because the functions outlive this call. Any command but 62 lands in slot
// 1.
ToolKind test_tool(int command) {
    const int slot = command == 62 ? 0 : 1;
    ToolKind kind;
    kind.init = [command, slot] {
        tool_calls.push_back("init" + std::to_string(command));
        return tool_init_result[slot] != 0;
    };
    kind.exit = [command] { tool_calls.push_back("exit" + std::to_string(command)); };
    kind.open = [command, slot](QMdiArea* client, Project*) -> OrbWindow* {
        tool_calls.push_back("open" + std::to_string(command));
        if (tool_open_fails[slot]) {
            return nullptr;
        }
        // Tool windows start hidden.
        auto* tool = new TestTool(command);
        client->addSubWindow(tool);
        // A null return above means the tool could not open; otherwise the MDI area already holds
        // the new window.
        return tool;
    };
    return kind;
}

class RoutingTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        tool_log = &log;
        tool_calls.clear();
        tool_init_result[0] = tool_init_result[1] = 1;
        tool_open_fails[0] = tool_open_fails[1] = false;
        kinds = std::make_unique<ScopedWindowKinds>();
        rulenet_register(kinds->kinds());
        kinds->kinds().commands[62].tool = test_tool(62);
        kinds->kinds().commands[64].tool = test_tool(64);
    }
    void TearDown() override {
        tools_exit();
        kinds.reset();
        tool_log = nullptr;
        FrameFixture::TearDown();
    }

    std::unique_ptr<ScopedWindowKinds> kinds;

    // A project with variables v1 (window A), v2 (no window), v3 (window B)
    // and rule sets r1 (window R1), r2 (window R2), with its windows open.
    void build_project() {
        ASSERT_TRUE(project_new(project, "", "", ""));
        for (const char* name : {"v1", "v2", "v3"}) {
            vars.push_back(builder::variable(project, name, VAR_UNCONNECTED));
        }
        for (const char* name : {"r1", "r2"}) {
            sets.push_back(builder::rule_set(project, name));
        }
        // The tools have to be initialised before the project windows open, because opening those
        // also opens the tool windows.
        tools_init();
        ASSERT_TRUE(frame->open_project_windows());
        // The editors are entered in the model by hand. The frame finds its receivers through
        // these fields, so v2, whose field stays empty, is the variable without a window.
        vars[0]->window = open_window("A");
        vars[2]->window = open_window("B");
        sets[0]->window = open_window("R1");
        sets[1]->window = open_window("R2");
        // Drops what the windows logged while they were being opened, so that a test sees its own
        // messages only.
        log.clear();
    }

    // The map keeps bare pointers for the tests to set answers or reach the MDI frame. The MDI
    // area holds the windows, so an entry is not to be used once its window is destroyed.
    Window open_window(const std::string& name, MenuKind menu = MenuKind::Init) {
        auto* w = new LogWindow(name, &log, menu);
        windows[name] = w;
        return mdi_create(frame->mdi_client(), w, QString::fromStdString(name));
    }

    MsgResult send(std::uint32_t msg, WParam wparam, LParam lparam) {
        return send_message(frame->handle(), msg, wparam, lparam);
    }

    std::vector<std::string> log;
    std::vector<Variable*> vars;
    std::vector<RuleSet*> sets;
    std::map<std::string, LogWindow*> windows;
};

// Builds an entry in the format the test windows log: m("A", 1036) gives "A:1036".
std::string m(const char* who, std::uint32_t msg) {
    return std::string(who) + ":" + std::to_string(msg);
}

// Fixes three orders. A change of a variable goes to its own window, then the rule sets, then the
// tools. Start and stop go to the tools first, then the variable windows, then the rule sets. A
// deletion or a cycle goes to the tools alone. Window B, which belongs to v3, hears nothing of v1.
TEST_F(RoutingTest, RelaysEachMessageInItsOrder) {
    build_project();
    const LParam v1 = to_lparam(vars[0]);
    const LParam v2 = to_lparam(vars[1]);
    struct Case {
        std::uint32_t msg;
        LParam lparam;
        std::vector<std::string> expected;
    };
    // All rows run against the same frame. The start row is followed by the stop row, so the
    // simulator does not count as running for what comes after.
    const std::vector<Case> cases = {
        {UM_VARIABLE_CHANGING,
         v1,
         {m("A", 1036), m("R1", 1036), m("R2", 1036), m("T62", 1036), m("T64", 1036)}},
        {UM_VARIABLE_CHANGED,
         v1,
         {m("A", 1037), m("R1", 1037), m("R2", 1037), m("T62", 1037), m("T64", 1037)}},
        // Without a window of its own the variable's rule sets and the tools
        // still hear of it.
        {UM_VARIABLE_CHANGING, v2, {m("R1", 1036), m("R2", 1036), m("T62", 1036), m("T64", 1036)}},
        {UM_VARIABLE_DELETING, v1, {m("T62", 1038), m("T64", 1038)}},
        {UM_SIM_CYCLE, 0, {m("T62", 1042), m("T64", 1042)}},
        {UM_SIM_STARTED,
         0,
         {m("T62", 1043), m("T64", 1043), m("A", 1043), m("B", 1043), m("R1", 1043),
          m("R2", 1043)}},
        {UM_SIM_STOPPED,
         0,
         {m("T62", 1044), m("T64", 1044), m("A", 1044), m("B", 1044), m("R1", 1044),
          m("R2", 1044)}},
        // Not relayed at all.
        {UM_VARIABLE_EDITED, v1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        log.clear();
        send(c.msg, 0, c.lparam);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(RoutingTest, SimulatorFlagAndLocksFollowStartAndStop) {
    build_project();
    global_lock_mask = 0x40;  // a bit of someone else's survives the run
    send(UM_SIM_STARTED, 0, 0);
    EXPECT_EQ(project->sim_running, 1);
    EXPECT_EQ(global_lock_mask, 0x40 | 0x01 | 0x04 | 0x08 | 0x10);
    send(UM_SIM_STOPPED, 0, 0);
    EXPECT_EQ(project->sim_running, 0);
    EXPECT_EQ(global_lock_mask, 0x40);
    send(UM_SIM_STARTED, 0, 0);
    frame->command(CMD_SIM_STOP);
    EXPECT_EQ(project->sim_running, 0);
    EXPECT_EQ(global_lock_mask, 0x40);
    global_lock_mask = 0;
}

// A's answer of 7 is not zero and ends the round among the variable windows, so B is missing from
// the log. The round among the rule sets is separate and still reaches R1 and R2.
TEST_F(RoutingTest, VariableBroadcastEndsAtTheFirstAnswer) {
    build_project();
    windows["A"]->answer = 7;
    send(UM_SIM_STARTED, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{m("T62", 1043), m("T64", 1043), m("A", 1043),
                                             m("R1", 1043), m("R2", 1043)}));
}

TEST_F(RoutingTest, TickGoesBackToItsSender) {
    build_project();
    windows["B"]->answer = 5;
    // The handle is copied here because the last check needs its old value after the window has
    // been destroyed.
    const auto sender = reinterpret_cast<WParam>(vars[2]->window);
    EXPECT_EQ(send(UM_SIM_TICK, sender, 0), 5);
    EXPECT_EQ(log, (std::vector<std::string>{m("B", 1045)}));
    // A tick naming the frame itself, or a window that is gone, ends there.
    log.clear();
    // Handing the tick back to the frame would send it round in a circle, so the frame answers 0
    // itself.
    EXPECT_EQ(send(UM_SIM_TICK, reinterpret_cast<WParam>(frame->handle()), 0), 0);
    mdi_destroy(vars[2]->window);
    EXPECT_EQ(send(UM_SIM_TICK, sender, 0), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutingTest, FrameCommandsStayInTheFrameOthersGoToTheActiveChild) {
    frame->command(CMD_ABOUT);
    EXPECT_EQ(about_calls, 1);
    // No child: a child command goes nowhere.
    EXPECT_EQ(frame->command(30), 0);

    Window a = open_window("A", MenuKind::LingVar);
    frame->mdi_client()->setActiveSubWindow(windows["A"]->mdi_frame());
    // The menu bar follows the active child, so activating A brings in the menu kind A was created
    // with.
    EXPECT_EQ(frame->installed_menu(), MenuKind::LingVar);
    windows["A"]->answer = 3;
    EXPECT_EQ(frame->command(31), 3);
    // Through the menu as the user chooses it.
    menu_find_command(frame->menu(MenuKind::LingVar)->popups[1], 30)->trigger();
    // Entries for commands carry the command after the slash. The direct call with 31 comes first,
    // then the menu item with 30.
    EXPECT_EQ(log, (std::vector<std::string>{"A:273/31", "A:273/30"}));
    // The frame's own commands are not forwarded.
    log.clear();
    frame->command(CMD_ABOUT);
    EXPECT_EQ(about_calls, 2);
    EXPECT_TRUE(log.empty());

    mdi_destroy(a);
    // With the last child gone the frame falls back to its initial menu.
    EXPECT_EQ(frame->installed_menu(), MenuKind::Init);
}

TEST_F(RoutingTest, ToolItemsToggleTheirWindowsAndCarryCheckMarks) {
    build_project();
    QMenu* sim = frame->menu(MenuKind::RuleNet)->simulator_popup;
    auto check_marks = [&] {
        // Opening the popup is what makes the frame ask the tools for their marks; reading the
        // items without this signal would show the state of the last opening.
        emit sim->aboutToShow();
        return std::make_pair(menu_find_command(sim, 62)->isChecked(),
                              menu_find_command(sim, 64)->isChecked());
    };
    EXPECT_EQ(check_marks(), std::make_pair(false, false));

    // The check above has itself logged a message to both tools, which must not be counted with
    // the command.
    log.clear();
    frame->command(62);
    // The tool itself keeps the visible flag, so toggling takes two messages, the question and
    // then the change. The other tool gets neither.
    EXPECT_EQ(log, (std::vector<std::string>{m("T62", 1049), m("T62", 1048)}));
    EXPECT_EQ(check_marks(), std::make_pair(true, false));
    frame->command(64);
    EXPECT_EQ(check_marks(), std::make_pair(true, true));
    frame->command(62);
    EXPECT_EQ(check_marks(), std::make_pair(false, true));

    // Closed tools are left alone.
    frame->close_project_windows();
    log.clear();
    frame->command(64);
    EXPECT_TRUE(log.empty());
}

// Initialisation is all or nothing. Tool 62 succeeds and 64 fails, so 62 is taken back through its
// exit function, while 64, which never became active, gets no exit call.
TEST_F(RoutingTest, AFailingToolInitLeavesNoToolActive) {
    tool_init_result[1] = 0;
    tools_init();
    EXPECT_EQ(tool_calls, (std::vector<std::string>{"init62", "init64", "exit62"}));
    EXPECT_FALSE(tool_entry(62)->active);
    EXPECT_FALSE(tool_entry(64)->active);
}

TEST_F(RoutingTest, AToolThatCannotOpenClosesTheOthers) {
    ASSERT_TRUE(project_new(project, "", "", ""));
    tools_init();
    tool_open_fails[1] = true;
    // Removes the init entries, so that the list below holds just the attempt to open.
    tool_calls.clear();
    EXPECT_FALSE(frame->open_project_windows());
    // The same rule for opening: 62 is already open when 64 returns null, so it is closed again
    // and its entry no longer holds an instance.
    EXPECT_EQ(tool_calls, (std::vector<std::string>{"open62", "open64", "close62"}));
    EXPECT_EQ(tool_entry(62)->instance, nullptr);
}

TEST_F(RoutingTest, ClosingIsRefusedWhileTheSimulatorRuns) {
    frame->show();
    project->sim_running = 1;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(platform.beeps, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), error_text(69, ERR_CTX_NONE));
    EXPECT_EQ(boxes[0].owner, frame.get()->centralWidget());
    // "&Beenden" is refused the same way.
    frame->command(CMD_EXIT);
    EXPECT_TRUE(frame->isVisible());
    project->sim_running = 0;
    EXPECT_TRUE(frame->close());
}

TEST_F(RoutingTest, OpenCancelledLeavesEveryWindowAsItWas) {
    build_project();
    const Window editors[] = {vars[0]->window, vars[2]->window, sets[0]->window, sets[1]->window,
                              project->rule_net_window};
    const Window tools[] = {tool_entry(62)->instance, tool_entry(64)->instance};
    windows["A"]->mdi_frame()->move(40, 30);
    const QRect placed = windows["A"]->mdi_frame()->geometry();
    files = {QString()};
    frame->command(CMD_OPEN);
    ASSERT_EQ(file_calls.size(), 1u);
    EXPECT_EQ(file_calls[0].mode, 1);
    // The very same windows, where they were.
    const Window editors_after[] = {vars[0]->window, vars[2]->window, sets[0]->window,
                                    sets[1]->window, project->rule_net_window};
    for (std::size_t i = 0; i < std::size(editors); ++i) {
        EXPECT_NE(editors[i], nullptr) << i;
        EXPECT_EQ(editors_after[i], editors[i]) << i;
    }
    EXPECT_EQ(tool_entry(62)->instance, tools[0]);
    EXPECT_EQ(tool_entry(64)->instance, tools[1]);
    EXPECT_EQ(windows["A"]->mdi_frame()->geometry(), placed);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver (ohne Namen)[*]"));
}

TEST_F(RoutingTest, OpenCancelledWithoutAProjectOpensNothing) {
    tools_init();
    files = {QString()};
    // The tools are initialised but there is no project to bring back, so after the cancelled
    // dialog no child window may exist, not even a hidden tool.
    frame->command(CMD_OPEN);
    EXPECT_EQ(file_calls.size(), 1u);
    EXPECT_TRUE(frame->mdi_client()->subWindowList().isEmpty());
    EXPECT_EQ(tool_entry(62)->instance, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver[*]"));
}

TEST_F(RoutingTest, NewProjectOpensItsWindowsOnlyWhenConfirmed) {
    tools_init();
    frame->show();
    project_dialog_answer = 0;
    frame->command(CMD_NEW);
    EXPECT_EQ(project_dialogs, std::vector<bool>{true});
    // Even the unconfirmed dialog leaves a new project without a name behind; what is missing is
    // its windows.
    ASSERT_NE(project->info, nullptr);
    EXPECT_EQ(project->rule_net_window, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver (ohne Namen)[*]"));

    project_dialog_answer = 1;
    frame->command(CMD_NEW);
    // The tools are opened too, but the rule net has to be the current child at the end, and the
    // installed menu follows it.
    QMdiSubWindow* net = frame->mdi_client()->currentSubWindow();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->windowTitle(), QString::fromUtf8("Regelmengenübersicht"));
    EXPECT_NE(tool_entry(64)->instance, nullptr);
    EXPECT_EQ(frame->installed_menu(), MenuKind::RuleNet);
}

TEST_F(RoutingTest, TitleNamesTheProjectAndMarksChanges) {
    ASSERT_TRUE(project_new(project, "", "", ""));
    text_set(project->info->name, "TANK", 79);
    // Writing the name into the model does not touch the title, so it is refreshed by hand here,
    // unlike the modified mark below.
    frame->update_title();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver (TANK)[*]"));
    EXPECT_FALSE(frame->isWindowModified());
    // An editor marks the project through the model only; the title
    // follows by itself.
    set_modified();
    EXPECT_TRUE(frame->isWindowModified());
    clear_modified();
    EXPECT_FALSE(frame->isWindowModified());
}

TEST_F(RoutingTest, WindowPopupListsTheChildrenAndActivatesThem) {
    open_window("A", MenuKind::LingVar);
    open_window("B", MenuKind::RuleText);
    frame->mdi_client()->setActiveSubWindow(windows["A"]->mdi_frame());
    QMenu* popup = frame->menu(MenuKind::LingVar)->window_popup;
    for (int pass = 0; pass < 2; ++pass) {  // listed afresh, never twice
        emit popup->aboutToShow();
        QStringList items;
        for (QAction* a : popup->actions()) {
            // The popup also has fixed items; those for child windows are recognised by commands
            // from CMD_FIRST_CHILD upwards.
            if (action_command(a) >= CMD_FIRST_CHILD) {
                items << a->text() + (a->isChecked() ? "*" : "");
            }
        }
        EXPECT_EQ(items, (QStringList{"&1 A*", "&2 B"}));
    }
    // The offset counts from zero in the order of the list, so 1 is the second child, B.
    frame->command(CMD_FIRST_CHILD + 1);
    EXPECT_EQ(frame->mdi_client()->currentSubWindow(), windows["B"]->mdi_frame());
    EXPECT_EQ(frame->installed_menu(), MenuKind::RuleText);
    // Each opening was also shown to the active child, as it may adjust
    // its items.
    EXPECT_EQ(log, (std::vector<std::string>{"A:279", "A:279"}));
}

TEST_F(RoutingTest, WindowPopupListsOnlyTheWindowsShown) {
    // A tool window closed by the user stays hidden, and so does one never
    // shown: neither is listed, even when it is still the current one.
    open_window("A", MenuKind::LingVar);
    open_window("B", MenuKind::RuleText);
    open_window("C", MenuKind::RuleText);
    windows["A"]->mdi_frame()->showMinimized();
    frame->mdi_client()->setActiveSubWindow(windows["B"]->mdi_frame());
    windows["B"]->mdi_frame()->hide();
    QMenu* popup = frame->menu(MenuKind::LingVar)->window_popup;
    emit popup->aboutToShow();
    QStringList items;
    for (QAction* a : popup->actions()) {
        if (action_command(a) >= CMD_FIRST_CHILD) {
            items << a->text();
        }
    }
    EXPECT_EQ(items, (QStringList{"&1 A", "&2 C"}));
    frame->command(CMD_FIRST_CHILD + 1);
    EXPECT_EQ(frame->mdi_client()->currentSubWindow(), windows["C"]->mdi_frame());
}

}  // namespace
