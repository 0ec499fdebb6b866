// The rule net by mouse and keys: creating, dragging, copying, connecting,
// opening and editing, deleting, scrolling, and the window that stays.

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "projectfile/project_file.h"
#include "rulenet/net_geometry.h"
#include "rulenet/rule_net_canvas.h"
#include "rulenet/rule_net_window.h"
#include "rulenet/rulenet_register.h"
#include "shell/commands.h"
#include "shell/mdi.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "vareditor/vareditor_register.h"

namespace {

class RuleNetTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        // Registered before the replacements below, so that registering cannot put other entries
        // over them.
        vareditor_register(kinds.kinds());
        rulenet_register(kinds.kinds());
        // A rule set is "R<n>" in the network-plan mode.
        kinds.kinds().new_ruleset_dialog = [this](QWidget*, Project* p) -> RuleSet* {
            // Counted even when the dialog is to act as cancelled. The count also gives the name:
            // the first call makes "R1".
            ++ruleset_dialogs;
            if (!create_rule_sets) {
                return nullptr;
            }
            RuleSet* r = builder::rule_set(p, ("R" + std::to_string(ruleset_dialogs)).c_str());
            return r;
        };
        // Every view logs what it is told.
        for (int mode = 1; mode <= kRuleSetViewCount; ++mode) {
            // Modes count from 1 and the table from 0, so mode 1 goes into slot 0. The loop
            // variable is captured by value, which gives each view its own number.
            kinds.kinds().rule_set_views[mode - 1] = [this, mode](QMdiArea* client, Project*,
                                                                  RuleSet* r) -> OrbWindow* {
                opened_modes.push_back(mode);
                // The view writes through this pointer to `log`, with its mode in its name: a
                // message to the view of mode 2 is logged as "view2:" and the message number.
                auto* view = new LogWindow("view" + std::to_string(mode), &log);
                mdi_create(client, view, ruleset_window_title(r), QSize(200, 150));
                return view;
            };
        }
        frame->resize(1000, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        in = builder::variable(project, "ein", {"klein", "gross"});
        out = builder::variable(project, "aus", {"zu", "auf"});
        place(in, 2 * char_width, char_height);
        place(out, 60 * char_width, 2 * char_height);
        // Setting up must not count as a change: from here on the flag tells what the test itself
        // did.
        clear_modified();
    }
    void TearDown() override {
        // The views hold a pointer to `log`, so they are closed while this fixture's members still
        // exist.
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    static void place(Variable* v, int x, int y) {
        v->net_x = static_cast<std::int16_t>(x);
        v->net_y = static_cast<std::int16_t>(y);
    }
    static void place(RuleSet* r, int x, int y) {
        r->net_x = static_cast<std::int16_t>(x);
        r->net_y = static_cast<std::int16_t>(y);
    }

    RuleNetWindow* open_net() {
        if (!frame->open_project_windows()) {
            return nullptr;
        }
        auto* w = static_cast<RuleNetWindow*>(OrbWindow::from_handle(project->rule_net_window));
        w->mdi_frame()->resize(900, 600);
        frame->mdi_client()->setActiveSubWindow(w->mdi_frame());
        QApplication::processEvents();
        return w;
    }
    RuleNetCanvas* canvas() const {
        return static_cast<RuleNetWindow*>(OrbWindow::from_handle(project->rule_net_window))
            ->canvas();
    }
    QWidget* view() const { return canvas()->viewport(); }
    // A canvas point in the viewport.
    QPoint at(QPoint canvas_point) const { return canvas()->to_viewport(canvas_point); }
    // A point inside a symbol, `dx` characters from its left edge.
    static QPoint inside(const Variable* v, int dx = 2) {
        return {v->net_x + dx * char_width, v->net_y + char_height / 2};
    }
    static QPoint inside(const RuleSet* r, int dx) {
        return {r->net_x + dx * char_width, r->net_y + 2 * char_height};
    }

    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(view(), Qt::LeftButton, keys, at(from));
        // A stop halfway makes the canvas see a movement under way and not just a jump to the
        // target.
        QTest::mouseMove(view(), at((from + to) / 2));
        QTest::mouseMove(view(), at(to));
        QTest::mouseRelease(view(), Qt::LeftButton, keys, at(to));
        // Runs what the release has left in the event queue before the test looks at the result.
        QApplication::processEvents();
    }
    void command(int number) { frame->command(number); }
    QAction* action(int number) const {
        for (QMenu* popup : frame->menu(MenuKind::RuleNet)->popups) {
            if (QAction* a = menu_find_command(popup, number)) {
                return a;
            }
        }
        // Reached when none of the menu's popups has the command; callers that expect an entry use
        // the result directly.
        return nullptr;
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
    std::vector<std::string> log;
    std::vector<int> opened_modes;
    int ruleset_dialogs = 0;
    bool create_rule_sets = true;
    Variable* in = nullptr;
    Variable* out = nullptr;
};

TEST_F(RuleNetTest, ToolsCarryTheCheckMarkAndARightClickGoesToTheNext) {
    ASSERT_NE(open_net(), nullptr);
    EXPECT_EQ(canvas()->tool(), CMD_DRAW_VARIABLE);
    for (int c : {CMD_DRAW_VARIABLE, CMD_DRAW_RULE_SET, CMD_DRAW_CONNECTION}) {
        EXPECT_TRUE(frame->command_available(c)) << c;
    }
    command(CMD_DRAW_RULE_SET);
    EXPECT_EQ(canvas()->tool(), CMD_DRAW_RULE_SET);
    EXPECT_TRUE(action(CMD_DRAW_RULE_SET)->isChecked());
    EXPECT_FALSE(action(CMD_DRAW_VARIABLE)->isChecked());

    // On empty canvas only, and with no key held.
    const QPoint empty = at({30 * char_width, 20 * char_height});
    QTest::mouseClick(view(), Qt::RightButton, {}, empty);
    EXPECT_EQ(canvas()->tool(), CMD_DRAW_CONNECTION);
    EXPECT_TRUE(action(CMD_DRAW_CONNECTION)->isChecked());
    // Neither this click with Ctrl nor the next one on a symbol may change the tool, so it is
    // still the connection tool afterwards. The plain click that follows wraps round to the
    // variable tool.
    QTest::mouseClick(view(), Qt::RightButton, Qt::ControlModifier, empty);
    QTest::mouseClick(view(), Qt::RightButton, {}, at(inside(in)));
    EXPECT_EQ(canvas()->tool(), CMD_DRAW_CONNECTION);
    QTest::mouseClick(view(), Qt::RightButton, {}, empty);
    EXPECT_EQ(canvas()->tool(), CMD_DRAW_VARIABLE);
    EXPECT_FALSE(action(CMD_DRAW_CONNECTION)->isChecked());
    // Choosing a tool is no change to the project.
    EXPECT_FALSE(get_modified());
}

TEST_F(RuleNetTest, AClickOnEmptyCanvasCreatesWithTheTool) {
    ASSERT_NE(open_net(), nullptr);
    // The odd 3 and 5 pixels put the point off the character grid, so a position that had been
    // snapped would differ from it.
    const QPoint where(20 * char_width + 3, 10 * char_height + 5);
    dialogs.then(DialogScript::answer(101, QStringLiteral("neu"), 1));
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(where));
    Variable* made = variable_find(project->variables, "neu");
    ASSERT_NE(made, nullptr);
    // At the cursor, not snapped; the active symbol.
    EXPECT_EQ(QPoint(made->net_x, made->net_y), where);
    // A NetSymbol holds a variable or a rule set, and the other pointer is null.
    EXPECT_EQ(canvas()->active_symbol(), (NetSymbol{made, nullptr}));
    EXPECT_TRUE(get_modified());

    clear_modified();
    command(CMD_DRAW_RULE_SET);
    const QPoint below(20 * char_width, 20 * char_height);
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(below));
    ASSERT_EQ(objlist_count(project->rule_sets), 1);
    auto* r = static_cast<RuleSet*>(objlist_first(project->rule_sets));
    EXPECT_EQ(QPoint(r->net_x, r->net_y), below);
    EXPECT_TRUE(get_modified());

    // Cancelled dialogs leave everything as it was.
    clear_modified();
    create_rule_sets = false;
    QTest::mouseClick(view(), Qt::LeftButton, {}, at({60 * char_width, 30 * char_height}));
    command(CMD_DRAW_VARIABLE);
    dialogs.then(DialogScript::click(2));
    QTest::mouseClick(view(), Qt::LeftButton, {}, at({60 * char_width, 30 * char_height}));
    // One call made the rule set above and one was cancelled. The three variables are the
    // fixture's two and "neu".
    EXPECT_EQ(ruleset_dialogs, 2);
    EXPECT_EQ(objlist_count(project->rule_sets), 1);
    EXPECT_EQ(objlist_count(project->variables), 3);
    EXPECT_FALSE(get_modified());
}

TEST_F(RuleNetTest, TheClickThatActivatesTheRuleNetOnlyActivatesIt) {
    RuleNetWindow* net = open_net();
    ASSERT_NE(net, nullptr);
    // Opening the variable's window takes the activation away from the rule net, which the next
    // check makes sure of.
    ASSERT_TRUE(open_variable_window(in));
    QApplication::processEvents();
    ASSERT_NE(frame->mdi_client()->activeSubWindow(), net->mdi_frame());
    const QPoint empty = at({40 * char_width, 20 * char_height});
    // No answer is queued for this click, since it must not bring up a dialog.
    QTest::mouseClick(view(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(frame->mdi_client()->activeSubWindow(), net->mdi_frame());
    EXPECT_EQ(objlist_count(project->variables), 2);
    QApplication::processEvents();
    // Active, the next click creates.
    dialogs.then(DialogScript::click(2));
    QTest::mouseClick(view(), Qt::LeftButton, {}, empty);
}

// Through the window system, as a user's mouse does: the press reaches the
// canvas by way of the frame's window, focus and activation included; also
// while another top-level window is in front, when the focus the press gives
// comes only with the frame's own activation.
TEST_F(RuleNetTest, ARealClickThatFocusesAnInactiveNetChangesNothing) {
    RuleSet* r = builder::rule_set(project, "R", {in}, {out});
    place(r, 32 * char_width, 0);
    clear_modified();
    struct Case {
        const char* name;
        int tool;
        QPoint where;  // canvas point
    };
    const Case cases[] = {
        {"variable tool on empty canvas", CMD_DRAW_VARIABLE, {40 * char_width, 20 * char_height}},
        {"rule-set tool on empty canvas", CMD_DRAW_RULE_SET, {40 * char_width, 20 * char_height}},
        {"variable tool on a symbol", CMD_DRAW_VARIABLE, inside(in)},
        {"connection tool from a symbol", CMD_DRAW_CONNECTION, inside(in)},
    };
    RuleNetWindow* net = open_net();
    ASSERT_NE(net, nullptr);
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto in_window = [&](QPoint canvas_point) {
        return view()->mapTo(frame.get(), at(canvas_point));
    };
    for (const bool frame_in_front : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (frame_in_front ? "" : ", frame behind"));
            command(c.tool);
            ASSERT_TRUE(open_variable_window(out));
            QApplication::processEvents();
            ASSERT_NE(frame->mdi_client()->activeSubWindow(), net->mdi_frame());
            QWidget other;
            if (!frame_in_front) {
                other.show();
                other.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            }
            const QPoint in_at(in->net_x, in->net_y);
            const NetSymbol before = canvas()->active_symbol();
            // Press, move a little and release, as a hand does.
            const QPoint to = c.where + QPoint(3 * char_width, char_height);
            QTest::mousePress(window, Qt::LeftButton, {}, in_window(c.where));
            QTest::mouseMove(window, in_window(to));
            QTest::mouseRelease(window, Qt::LeftButton, {}, in_window(to));
            QApplication::processEvents();
            if (frame_in_front) {
                EXPECT_EQ(frame->mdi_client()->activeSubWindow(), net->mdi_frame());
            }
            EXPECT_EQ(objlist_count(project->variables), 2);
            EXPECT_EQ(objlist_count(project->rule_sets), 1);
            EXPECT_EQ(ruleset_dialogs, 0);
            EXPECT_EQ(QPoint(in->net_x, in->net_y), in_at);
            EXPECT_EQ(objlist_count(r->inputs), 1);
            EXPECT_EQ(canvas()->active_symbol(), before);
            EXPECT_FALSE(canvas()->connecting());
            EXPECT_FALSE(get_modified());
            EXPECT_TRUE(boxes.empty());
            other.close();
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
            // Past the double-click time: the next case's press is a new click.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
        }
    }
}

TEST_F(RuleNetTest, ADraggedSymbolSnapsWhereItIsDropped) {
    ASSERT_NE(open_net(), nullptr);
    const QPoint start(in->net_x, in->net_y);
    // The grab point lies inside the symbol, not at its corner. The symbol must move by the
    // distance of the drag and not jump to the cursor.
    const QPoint grab = inside(in);
    // A click that leaves it where it was changes nothing.
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(grab));
    EXPECT_EQ(canvas()->active_symbol(), (NetSymbol{in, nullptr}));
    EXPECT_FALSE(get_modified());

    // Chosen to miss the grid on both axes. With characters of 8 by 16 pixels, the start (16, 16)
    // moves by (43, 53) to (59, 69), and neither number is a multiple of 8.
    const QPoint by(5 * char_width + 3, 3 * char_height + char_height / 4 + 1);
    drag(grab, grab + by);
    EXPECT_EQ(QPoint(in->net_x, in->net_y), net_snap(start + by, char_width, char_height));
    EXPECT_EQ(in->net_x % char_width, 0);
    // Vertically the grid is half a character high, so symbols can sit between two text rows.
    EXPECT_EQ(in->net_y % (char_height / 2), 0);
    EXPECT_TRUE(get_modified());
}

TEST_F(RuleNetTest, AShiftCopyCancelledLeavesTheProjectAsItWas) {
    ASSERT_NE(open_net(), nullptr);
    QTemporaryDir tmp;
    // Returns the whole project file as bytes, so comparing two results covers whatever the file
    // stores, positions and order included. A file that cannot be opened gives an empty array.
    auto saved = [&](const char* name) {
        const QString path = tmp.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(project_write(project, path.toUtf8().constData()));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = saved("before.fp");
    QString title;
    dialogs.then([&](QDialog* d) {
        title = d->windowTitle();
        // click(2) returns a step, which is run here on the same dialog after its title has been
        // read.
        DialogScript::click(2)(d);
    });
    drag(inside(in), inside(in) + QPoint(0, 6 * char_height), Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(title, QStringLiteral("Variable kopieren"));
    EXPECT_EQ(objlist_count(project->variables), 2);
    // Neither the active symbol nor the pending copy may still refer to the variable that was
    // dropped.
    EXPECT_FALSE(canvas()->active_symbol());
    EXPECT_FALSE(canvas()->copy_pending());
    EXPECT_EQ(saved("after.fp"), before);
    EXPECT_FALSE(get_modified());

    // Gone as soon as the dialog is cancelled, even when the windows go
    // before the event loop runs again.
    dialogs.then(DialogScript::click(2));
    // Pressed and released by hand, because drag() would run the event loop before the windows are
    // closed.
    QTest::mousePress(view(), Qt::LeftButton, Qt::ShiftModifier, at(inside(in)));
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::ShiftModifier, at(inside(in)));
    frame->close_project_windows();
    QApplication::processEvents();
    EXPECT_EQ(objlist_count(project->variables), 2);
    EXPECT_EQ(saved("closed.fp"), before);
    // The net was closed with the other windows and is needed again for the rest of the test.
    ASSERT_NE(open_net(), nullptr);

    // With a new name the copy stays where it was dropped.
    dialogs.then(DialogScript::answer(101, QStringLiteral("kopie"), 1));
    drag(inside(in), inside(in) + QPoint(0, 6 * char_height), Qt::ShiftModifier);
    Variable* copy = variable_find(project->variables, "kopie");
    ASSERT_NE(copy, nullptr);
    // Six whole rows keep the copy on the grid, so it is expected at exactly that distance from
    // the original.
    EXPECT_EQ(copy->net_y, in->net_y + 6 * char_height);
    EXPECT_EQ(objlist_count(copy->members), 2);
    EXPECT_TRUE(get_modified());

    // A rule set is not copied.
    RuleSet* r = builder::rule_set(project, "R");
    place(r, 30 * char_width, 10 * char_height);
    const int beeps = platform.beeps;
    drag(inside(r, 3), inside(r, 3) + QPoint(0, 2 * char_height), Qt::ShiftModifier);
    // The beep is the only reaction: no dialog is queued and the project still has one rule set.
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_EQ(objlist_count(project->rule_sets), 1);
}

TEST_F(RuleNetTest, LinesConnectByTheHalfOfTheRuleSetAndRemoveWhenDrawnAgain) {
    RuleSet* r = builder::rule_set(project, "R");
    place(r, 32 * char_width, 0);
    Variable* second = builder::variable(project, "zwei", {"x"});
    // Lower than `in`, which stands in row 1, so that the order by height differs from the order
    // of drawing below.
    place(second, 2 * char_width, 8 * char_height);
    ASSERT_NE(open_net(), nullptr);
    command(CMD_DRAW_CONNECTION);

    // A line that ends in the left half makes the variable an input; the one drawn from the right
    // half to `out` makes that an output.
    drag(inside(second), inside(r, 2));
    drag(inside(in), inside(r, 3));
    drag(inside(r, 12), inside(out));
    EXPECT_EQ(in->kind, VAR_INPUT);
    EXPECT_EQ(out->kind, VAR_OUTPUT);
    // The upper one first, whatever the order of drawing.
    EXPECT_EQ(objlist_first(r->inputs), in);
    EXPECT_EQ(objlist_last(r->inputs), second);
    EXPECT_EQ(objlist_first(r->outputs), out);
    EXPECT_TRUE(get_modified());

    // Nothing between two variables or onto empty canvas.
    clear_modified();
    drag(inside(in), inside(out));
    drag(inside(out), {50 * char_width, 30 * char_height});
    EXPECT_FALSE(get_modified());

    // The line of the first input reaches the left edge at a third of 5 ch.
    const QImage picture = view()->grab().toImage();
    // Two inputs divide the left edge into thirds. With rows of 16 pixels the symbol is 80 high
    // and the first line arrives at 80 / 3 = 26. The point is taken two pixels outside the edge,
    // on the line itself.
    const QPoint end = at({r->net_x - 2, r->net_y + 5 * char_height / 3});
    EXPECT_EQ(picture.pixel(end) & 0xFFFFFF, 0u);

    // The same line as before: drawn a second time it removes the connection, and `out` is
    // unconnected again.
    drag(inside(r, 12), inside(out));
    EXPECT_TRUE(objlist_is_empty(r->outputs));
    EXPECT_EQ(out->kind, VAR_UNCONNECTED);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RuleNetTest, DoubleClicksOpenTheEditorsAndRightDoubleClicksEdit) {
    RuleSet* r = builder::rule_set(project, "R", {in}, {out});
    place(r, 32 * char_width, 0);
    RuleNetWindow* net = open_net();
    ASSERT_NE(net, nullptr);
    QTest::mouseDClick(view(), Qt::LeftButton, {}, at(inside(in)));
    ASSERT_NE(in->window, nullptr);
    EXPECT_EQ(OrbWindow::from_handle(in->window)->windowTitle(), QStringLiteral("Variable: ein"));
    QTest::mouseDClick(view(), Qt::LeftButton, {}, at(inside(r, 3)));
    ASSERT_NE(r->window, nullptr);
    // Kept to show at the end that the last view is not this first one.
    const Window plan = r->window;

    // A rename reaches the variable's window and the views that show it.
    frame->mdi_client()->setActiveSubWindow(net->mdi_frame());
    r->edit_mode = EDIT_MATRIX;
    mdi_destroy(r->window);
    // The handle names a window just destroyed. Cleared, it lets the next call open a view in the
    // new mode.
    r->window = nullptr;
    ASSERT_TRUE(open_ruleset_window(r));
    // Drops what the views were told while opening, so the log holds nothing but the effect of the
    // rename.
    log.clear();
    dialogs.then(DialogScript::answer(101, QStringLiteral("Zufluss"), 1));
    QTest::mouseDClick(view(), Qt::RightButton, {}, at(inside(in)));
    EXPECT_EQ(OrbWindow::from_handle(in->window)->windowTitle(),
              QStringLiteral("Variable: Zufluss"));
    EXPECT_EQ(log, std::vector<std::string>{"view2:" + std::to_string(UM_VARIABLE_EDITED)});

    // The rule-set dialog: a new name retitles the view, a new mode
    // replaces it, and the rule net stays in front.
    int mode_after = EDIT_MATRIX;
    // Takes mode_after by reference: setting the variable before a double click decides which mode
    // the dialog returns.
    kinds.kinds().edit_ruleset_dialog = [&](QWidget*, Project*, RuleSet* set) {
        text_set(set->name, "Regeln", kNameChars);
        set->edit_mode = static_cast<std::int16_t>(mode_after);
        return true;
    };
    QTest::mouseDClick(view(), Qt::RightButton, {}, at(inside(r, 3)));
    EXPECT_EQ(OrbWindow::from_handle(r->window)->windowTitle(),
              QStringLiteral("Regelmenge: Regeln"));
    const Window matrix = r->window;
    mode_after = EDIT_TEXT;
    QTest::mouseDClick(view(), Qt::RightButton, {}, at(inside(r, 3)));
    QApplication::processEvents();
    // A handle whose window is gone gives null, which shows that the old view was destroyed and
    // not just hidden.
    EXPECT_EQ(OrbWindow::from_handle(matrix), nullptr);
    ASSERT_NE(OrbWindow::from_handle(r->window), nullptr);
    EXPECT_NE(r->window, plan);
    // Exactly three openings: the rename with the mode unchanged kept the matrix view and opened
    // no other.
    EXPECT_EQ(opened_modes, (std::vector<int>{EDIT_NETWORK, EDIT_MATRIX, EDIT_TEXT}));
    EXPECT_EQ(frame->mdi_client()->activeSubWindow(), net->mdi_frame());
}

TEST_F(RuleNetTest, DeleteRemovesTheActiveSymbol) {
    RuleSet* r = builder::rule_set(project, "R", {in}, {out});
    place(r, 32 * char_width, 0);
    // The kinds follow from the connections the builder made; the icon checked below is drawn for
    // a connected output.
    builder::set_kinds(project);
    ASSERT_NE(open_net(), nullptr);
    // The output's picture: the grey function icon at the left (right of
    // where the name of an unconnected variable ends).
    const QPoint icon = at({out->net_x + 5 * char_width - 3, out->net_y + char_height + 2});
    EXPECT_EQ(view()->grab().toImage().pixel(icon) & 0xFFFFFF, 0xC0C0C0u);

    QTest::mouseClick(view(), Qt::LeftButton, {}, at(inside(r, 3)));
    ASSERT_EQ(canvas()->active_symbol(), (NetSymbol{nullptr, r}));
    // Not while lines are drawn: the symbol is not shown active then.
    command(CMD_DRAW_CONNECTION);
    QTest::keyClick(canvas(), Qt::Key_Delete);
    EXPECT_EQ(objlist_count(project->rule_sets), 1);
    command(CMD_DRAW_VARIABLE);
    QTest::keyClick(canvas(), Qt::Key_Delete);
    EXPECT_TRUE(objlist_is_empty(project->rule_sets));
    EXPECT_FALSE(canvas()->active_symbol());
    // Deleting the rule set must release the variables at both ends, so neither may keep its
    // former kind.
    EXPECT_EQ(out->kind, VAR_UNCONNECTED);
    EXPECT_EQ(in->kind, VAR_UNCONNECTED);
    EXPECT_TRUE(get_modified());
    // The same pixel is white now, so the variable was drawn again without its icon.
    EXPECT_EQ(view()->grab().toImage().pixel(icon) & 0xFFFFFF, 0xFFFFFFu);

    // A variable with its window open.
    ASSERT_TRUE(open_variable_window(out));
    // Kept apart because `out` itself is deleted below and may not be read after that.
    const Window window = out->window;
    // The first click only brings the rule net to the front.
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(inside(out)));
    QApplication::processEvents();
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(inside(out)));
    QTest::keyClick(canvas(), Qt::Key_Delete);
    EXPECT_EQ(variable_find(project->variables, "aus"), nullptr);
    // The variable's window may go through the event queue, so pending events are run before its
    // handle is checked.
    QApplication::processEvents();
    EXPECT_EQ(OrbWindow::from_handle(window), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RuleNetTest, ScrollingMovesTheViewAndNotThePositions) {
    ASSERT_NE(open_net(), nullptr);
    canvas()->horizontalScrollBar()->setValue(10 * char_width);
    canvas()->verticalScrollBar()->setValue(3 * char_height);
    EXPECT_EQ(in->net_x, 2 * char_width);
    EXPECT_EQ(canvas()->scroll_position(), QPoint(10 * char_width, 3 * char_height));
    // The range ends at 8191 on both axes.
    canvas()->horizontalScrollBar()->setValue(100000);
    EXPECT_EQ(canvas()->horizontalScrollBar()->value(), kNetScrollMax);
    canvas()->horizontalScrollBar()->setValue(50 * char_width);

    // What the view shows where: out lies 10 characters further left.
    const QPoint grab = inside(out);
    EXPECT_EQ(at(grab), grab - QPoint(50 * char_width, 3 * char_height));
    drag(grab, grab + QPoint(4 * char_width, 2 * char_height));
    EXPECT_EQ(out->net_x, 64 * char_width);
    EXPECT_EQ(out->net_y, 4 * char_height);

    // The file keeps the unscrolled positions.
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath(QStringLiteral("net.fp")).toUtf8();
    ASSERT_TRUE(project_write(project, path.constData()));
    Project* back = project_create();
    ASSERT_TRUE(project_read(back, path.constData()));
    Variable* again = variable_find(back->variables, "aus");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->net_x, 64 * char_width);
    EXPECT_EQ(again->net_y, 4 * char_height);
    project_free(back);
}

TEST_F(RuleNetTest, TheRuleNetCannotBeClosed) {
    RuleNetWindow* net = open_net();
    ASSERT_NE(net, nullptr);
    QMdiSubWindow* sub = net->mdi_frame();
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    QAction* close_entry = nullptr;
    for (QAction* a : sub->systemMenu()->actions()) {
        // Found by its standard shortcut, which does not depend on the language of the menu's
        // text.
        if (a->shortcuts().contains(QKeySequence(QKeySequence::Close))) {
            close_entry = a;
        }
    }
    ASSERT_NE(close_entry, nullptr);
    EXPECT_FALSE(close_entry->isEnabled());
    // Opened from the title bar, the menu shows it grey.
    bool shown = false;
    bool grey = false;
    // Queued before the menu is shown, to run from the event loop while it is up. It also closes
    // the menu; if no popup is open, `shown` stays false and the test fails.
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = close_entry->isVisible();
            grey = !close_entry->isEnabled();
            popup->close();
        }
    });
    sub->showSystemMenu();
    QApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(grey);
    const int beeps = platform.beeps;
    // close() returns false when the window refuses the request. Ctrl+W below tries the same by
    // key.
    EXPECT_FALSE(sub->close());
    QTest::keyClick(canvas(), Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(OrbWindow::from_handle(project->rule_net_window), net);
    EXPECT_TRUE(sub->isVisible());
    // Two attempts were made, but just one beep is required of them together.
    EXPECT_GE(platform.beeps, beeps + 1);
    // The frame still takes it down with the project.
    frame->close_project_windows();
    // After the frame has closed the net, the project must not keep a handle to it.
    EXPECT_EQ(project->rule_net_window, nullptr);
}

}  // namespace
