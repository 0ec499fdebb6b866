// The variable window: opening through the registry, the list's mouse and
// key rules, the attribute commands with their notifications to the
// rule-set windows, the layout, the relays and the activation.

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "dialog_script.h"
#include "foundation/memory.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "rulenet/rule_net_canvas.h"
#include "rulenet/rule_net_window.h"
#include "rulenet/rulenet_register.h"
#include "shell/mdi.h"
#include "shell/window_kinds.h"
#include "support/memory_fill.h"
#include "support/project_builder.h"
#include "vareditor/coordinate_bar.h"
#include "vareditor/lingvar_layout.h"
#include "vareditor/member_editor.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"
#include "widgets/member_palette.h"

namespace {

using builder::Points;

// These hold the message numbers as decimal text, the form they have in a log entry once
// rule_messages() has cut off the window's prefix. A test can so compare whole sequences of
// strings, order included.
const std::string kAdded = std::to_string(UM_MEMBER_ADDED);
const std::string kDeleting = std::to_string(UM_MEMBER_DELETING);
const std::string kChanged = std::to_string(UM_MEMBERS_CHANGED);
const std::string kEdited = std::to_string(UM_MEMBER_EDITED);
const std::string kReordered = std::to_string(UM_MEMBERS_REORDERED);

// The tests share one project: the input "Temp" with two attributes, and a rule set that reads it
// and whose window writes what it receives into `log`. A test opens the variable's window, drives
// it by mouse, key, command or message, and then compares the model, the list, the editor and the
// log, which must agree with one another.
class VariableWindowTest : public FrameFixture {
  protected:
    // The window kinds are registered before a test opens a window, because open_variable_window()
    // goes through that registry. The frame must be shown and active before the mouse and key
    // events of the tests are sent. The modified flag is cleared last, so that get_modified()
    // later reports what the test did and not the building of the model.
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        vareditor_register(kinds.kinds());
        rulenet_register(kinds.kinds());
        frame->resize(1000, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        variable = builder::variable(project, "Temp", VAR_INPUT);
        text_set(variable->unit, "°C", kNameChars);
        // Listed right of centre first, so sorting swaps them.
        right = builder::member(variable, "warm", {{0, 0}, {200, 0}, {230, 255}, {255, 255}});
        left = builder::member(variable, "kalt", {{0, 255}, {30, 255}, {60, 0}, {255, 0}});
        // A rule set reads the variable; its window logs what it is told
        // (and is closed with the project's windows).
        rule_set = builder::rule_set(project, "R", {variable});
        rule_set->window = (new LogWindow("R", &log))->handle();
        clear_modified();
    }
    // The project's windows are closed before the base class tears down, while `log` and `kinds`,
    // which belong to this object, still exist.
    void TearDown() override {
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    // Opens the window, or finds the one already open, and resolves the handle stored in the
    // variable. It returns null when the opening fails. The cast is unchecked, so it relies on
    // v->window belonging to a VariableWindow.
    VariableWindow* open(Variable* v) {
        if (!open_variable_window(v)) {
            return nullptr;
        }
        return static_cast<VariableWindow*>(OrbWindow::from_handle(v->window));
    }
    // The attribute is read from the list's model index and not from the variable, so a test can
    // compare the order of the rows with the order of the members.
    static Member* row_member(VariableWindow* w, int row) {
        return member_of(w->list()->model()->index(row, 0));
    }
    // The middle of a row in viewport coordinates, for rows one char_height tall and a list that
    // is not scrolled. Row 1 gives y = char_height + char_height / 2. The x of two characters also
    // lies on the colour swatch.
    static QPoint row_point(int row) {
        return QPoint(2 * char_width, row * char_height + char_height / 2);
    }
    // Two pixels under the lower edge of the last row: with two rows, y = 2 * char_height + 2. The
    // point depends on the current count, so it must be asked for again after a row is added or
    // removed.
    static QPoint below_rows(VariableWindow* w) {
        return QPoint(2 * char_width, w->list()->count() * char_height + 2);
    }
    // A real click takes the path through the list's own mouse rules, which setting the current
    // row from code would bypass. The window has to be the active one, since a click into an
    // inactive window leaves its selection as it was.
    void select(VariableWindow* w, int row) {
        QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, row_point(row));
    }
    // The key goes straight to the list, whatever has the focus. With the focus on the window
    // itself, Delete means something else, as KeysOfTheWindowGoToTheEditor shows.
    void press_delete(VariableWindow* w) { QTest::keyClick(w->list(), Qt::Key_Delete); }
    // Cuts the two characters "R:" from the front of the entries and keeps their order. An entry
    // shorter than two characters would make substr throw.
    std::vector<std::string> rule_messages() const {
        std::vector<std::string> got;
        for (const std::string& entry : log) {
            got.push_back(entry.substr(2));
        }
        return got;
    }

    ScopedWindowKinds kinds;
    // A reply is queued with then() before the action that brings up the dialog. In answer(10,
    // text, 1) the text goes into control 10 and button 1 accepts; button 2 cancels.
    DialogScript dialogs;
    // Entries pile up over a whole test. A test that checks a second action by itself has to clear
    // the log first, otherwise the earlier messages are part of the comparison.
    std::vector<std::string> log;
    Variable* variable = nullptr;
    // `right` and `left` tell where the attributes lie on the axis, not where they are listed:
    // `right` starts in row 0 and `left` in row 1, until a sort swaps them.
    Member* right = nullptr;
    Member* left = nullptr;
    RuleSet* rule_set = nullptr;
};

TEST_F(VariableWindowTest, OpensOnceWithItsTitleSizeMenuAndRows) {
    VariableWindow* w = open(variable);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mdi_frame()->windowTitle(), QStringLiteral("Variable: Temp (°C)"));
    EXPECT_EQ(w->size(), QSize(60 * char_width, 17 * char_height));
    EXPECT_EQ(frame->installed_menu(), MenuKind::LingVar);
    for (int cmd : {CMD_NEW_MEMBER, CMD_EDIT_MEMBER, CMD_SORT_MEMBERS}) {
        EXPECT_TRUE(frame->command_available(cmd)) << cmd;
    }
    ASSERT_EQ(w->list()->count(), 2);
    EXPECT_EQ(row_member(w, 0), right);
    EXPECT_EQ(row_member(w, 1), left);
    EXPECT_EQ(w->list()->objectName(), QStringLiteral("id100"));

    const Window first = variable->window;
    EXPECT_TRUE(open_variable_window(variable));
    EXPECT_EQ(variable->window, first);
    EXPECT_EQ(frame->mdi_client()->subWindowList().size(), 1);
    // Closed by the user, it lets go of the variable and opens anew.
    w->mdi_frame()->close();
    EXPECT_EQ(variable->window, nullptr);
    ASSERT_NE(open(variable), nullptr);
    EXPECT_NE(variable->window, first);
    frame->close_project_windows();
    EXPECT_EQ(variable->window, nullptr);

    // This variable is given no unit, so the title ends after the name, without the parentheses
    // that "Temp (°C)" has.
    Variable* plain = builder::variable(project, "Druck", VAR_OUTPUT);
    VariableWindow* second = open(plain);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mdi_frame()->windowTitle(), QStringLiteral("Variable: Druck"));
}

TEST_F(VariableWindowTest, OpensFromTheRuleNetAndFollowsARename) {
    // The position is set before the rule net opens. The double-click at (104, 64) then lands 4
    // pixels right of and below the variable's corner at (100, 60).
    variable->net_x = 100;
    variable->net_y = 60;
    ASSERT_TRUE(frame->open_project_windows());
    auto* net = static_cast<RuleNetWindow*>(OrbWindow::from_handle(project->rule_net_window));
    ASSERT_NE(net, nullptr);
    QTest::mouseDClick(net->canvas()->viewport(), Qt::LeftButton, {}, QPoint(104, 64));
    ASSERT_NE(variable->window, nullptr);
    // The double-click has already opened the window, so this call just fetches it.
    VariableWindow* w = open(variable);

    dialogs.then(DialogScript::answer(101, QStringLiteral("Raum"), 1));
    ASSERT_TRUE(window_kinds().edit_variable(frame.get(), project, variable));
    EXPECT_EQ(w->mdi_frame()->windowTitle(), QStringLiteral("Variable: Raum (°C)"));
}

TEST_F(VariableWindowTest, RowsShowTheirColourAndTheEditorASunkenFrame) {
    VariableWindow* w = open(variable);
    // Selecting row 1 leaves row 0 unselected, so one picture shows both backgrounds: the
    // highlight at y = 1.5 rows and white at y = 0.5 rows.
    select(w, 1);
    const QImage list = w->list()->viewport()->grab().toImage();
    const int swatch_x = 2 * char_width;
    // The mask drops the alpha byte, so that the comparison is between red, green and blue alone.
    // The expected colours are masked in the same way.
    auto pixel = [&](const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    // The swatch in the attribute's colour, the row's background beside it.
    EXPECT_EQ(pixel(list, swatch_x, char_height / 2),
              member_colour(right->colour_index) & 0xFFFFFF);
    EXPECT_EQ(pixel(list, swatch_x, char_height + char_height / 2),
              member_colour(left->colour_index) & 0xFFFFFF);
    EXPECT_EQ(pixel(list, char_width / 2, char_height + char_height / 2),
              w->list()->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
    EXPECT_EQ(pixel(list, char_width / 2, char_height / 2), 0xFFFFFFu);

    // Around the editor: shadow above and left, white right and below.
    const QImage window = w->grab().toImage();
    // QRect::right() and bottom() name the last pixel inside the rectangle, so adding 2 reaches
    // the second pixel outside, just as left() - 2 does on the other side. The frame is painted by
    // the window around the editor, which is why the whole window is grabbed.
    const QRect e = w->editor()->geometry();
    const QRgb shadow = QPalette().color(QPalette::Dark).rgb() & 0xFFFFFF;
    EXPECT_EQ(pixel(window, e.left() - 1, e.center().y()), shadow);
    EXPECT_EQ(pixel(window, e.left() - 2, e.center().y()), shadow);
    EXPECT_EQ(pixel(window, e.center().x(), e.top() - 2), shadow);
    EXPECT_EQ(pixel(window, e.right() + 2, e.center().y()), 0xFFFFFFu);
    EXPECT_EQ(pixel(window, e.center().x(), e.bottom() + 2), 0xFFFFFFu);
}

TEST_F(VariableWindowTest, AClickBelowTheRowsStartsANewAttribute) {
    VariableWindow* w = open(variable);
    QString title;
    // The title is read before the answer runs, because the answer closes the dialog.
    // DialogScript::answer() returns a callable, which is applied here to the dialog at hand.
    dialogs.then([&](QDialog* d) {
        title = d->windowTitle();
        DialogScript::answer(10, QStringLiteral("mittel"), 1)(d);
    });
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, below_rows(w));
    EXPECT_EQ(title, QStringLiteral("Neues Attribut"));
    ASSERT_EQ(objlist_count(variable->members), 3);
    Member* added = builder::member_at(variable, 2);
    EXPECT_STREQ(added->name, "mittel");
    EXPECT_EQ(added->variable, variable);
    // The new attribute's colour index is its place in the list counted from 1: two attributes
    // exist, so the third gets 3.
    EXPECT_EQ(added->colour_index, 3);
    // The rule set got its attribute node, its window the news; the new row
    // is selected and shown in the editor.
    EXPECT_NE(builder::node(rule_set, added), nullptr);
    EXPECT_EQ(rule_messages(), std::vector<std::string>{kAdded});
    ASSERT_EQ(w->list()->count(), 3);
    EXPECT_EQ(row_member(w, 2), added);
    EXPECT_TRUE(w->list()->item(2)->isSelected());
    EXPECT_EQ(w->editor()->selected(), added);

    // Cancelled, nothing is added; an empty list is all "below the rows".
    Variable* empty = builder::variable(project, "Leer", VAR_INPUT);
    VariableWindow* e = open(empty);
    // The added "!" tells this dialog's title from the one still stored in `title`. Without it the
    // check below would pass even if no second dialog had appeared.
    dialogs.then([&](QDialog* d) {
        title = d->windowTitle() + QStringLiteral("!");
        DialogScript::click(2)(d);
    });
    QTest::mouseClick(e->list()->viewport(), Qt::LeftButton, {}, QPoint(5, 1));
    EXPECT_EQ(title, QStringLiteral("Neues Attribut!"));
    EXPECT_TRUE(objlist_is_empty(empty->members));
    EXPECT_EQ(e->list()->count(), 0);
}

// The command is repeated under a different memory fill in each round until the attribute gets in.
// After a failed round the block count, the list, the rule set and the log must be as they were,
// so a half-finished addition has to be undone wherever it stopped.
TEST_F(VariableWindowTest, AnAttributeTheModelCannotTakeChangesNothing) {
    VariableWindow* w = open(variable);
    int failures = 0;
    for (int step = 0; objlist_count(variable->members) == 2; ++step) {
        // Bounds the loop, which would otherwise run on for ever if the addition never succeeded.
        ASSERT_LT(step, 200);
        MemoryFill fill(step + 1);
        for (int i = 0; i < step; ++i) {
            fill.grow();
        }
        // Taken after the fill is set up, so the fill's own blocks are in both counts and the
        // difference is what the command left behind.
        const std::int32_t blocks = mem_stats().used_blocks;
        dialogs.then(DialogScript::answer(10, QStringLiteral("neu"), 1));
        frame->command(CMD_NEW_MEMBER);
        if (objlist_count(variable->members) == 2) {
            ++failures;
            EXPECT_EQ(mem_stats().used_blocks, blocks) << "step " << step;
            EXPECT_EQ(w->list()->count(), 2);
            EXPECT_TRUE(log.empty());
            // The node is looked up by name, since a failed addition leaves no Member to search
            // for.
            EXPECT_EQ(builder::node(rule_set, variable, "neu"), nullptr);
        }
    }
    // At least two rounds must have failed; a first round that succeeded would have tested
    // nothing.
    EXPECT_GT(failures, 1);
    EXPECT_EQ(w->list()->count(), 3);
    EXPECT_EQ(rule_messages(), std::vector<std::string>{kAdded});
}

// The index is stored as it is counted, and the wrap happens in member_colour(): after six
// attributes the next has index 7, whose colour is that of index 1.
TEST_F(VariableWindowTest, TheSeventhAttributeIsBlueAgain) {
    Variable* v = builder::variable(project, "Bunt", {"a", "b", "c", "d", "e", "f"});
    VariableWindow* w = open(v);
    dialogs.then(DialogScript::answer(10, QStringLiteral("g"), 1));
    frame->command(CMD_NEW_MEMBER);
    Member* seventh = builder::member_at(v, 6);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(seventh->colour_index, 7);
    EXPECT_EQ(member_colour(seventh->colour_index), member_colour(1));
    EXPECT_EQ(member_colour(seventh->colour_index), qRgb(0, 0, 255));
    EXPECT_EQ(w->list()->count(), 7);
}

TEST_F(VariableWindowTest, ARightDoubleClickEditsTheRowAndBeepsBelowIt) {
    VariableWindow* w = open(variable);
    QString shown;
    dialogs.then([&](QDialog* d) {
        shown = d->windowTitle() + QStringLiteral(":") + find_control<QLineEdit>(d, 10)->text();
        DialogScript::answer(10, QStringLiteral("heiß"), 1)(d);
    });
    QTest::mouseDClick(w->list()->viewport(), Qt::RightButton, {}, row_point(1));
    EXPECT_EQ(shown, QStringLiteral("Attribut bearbeiten:kalt"));
    EXPECT_TRUE(w->list()->item(1)->isSelected());
    EXPECT_STREQ(left->name, "heiß");
    EXPECT_EQ(rule_messages(), std::vector<std::string>{kEdited});

    // "Abbrechen" writes nothing but the rule sets are told all the same.
    log.clear();
    dialogs.then(DialogScript::answer(10, QStringLiteral("nie"), 2));
    // The command works on the selected row, and row 1 is still selected from the double-click
    // above.
    frame->command(CMD_EDIT_MEMBER);
    EXPECT_STREQ(left->name, "heiß");
    EXPECT_EQ(rule_messages(), std::vector<std::string>{kEdited});

    const int beeps = platform.beeps;
    // No reply is queued for this double-click, because it must beep and not bring up a dialog.
    QTest::mouseDClick(w->list()->viewport(), Qt::RightButton, {}, below_rows(w));
    EXPECT_EQ(platform.beeps, beeps + 1);
}

TEST_F(VariableWindowTest, EditingWithoutASelectedRowAsksForOne) {
    open(variable);
    frame->command(CMD_EDIT_MEMBER);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Bitte wählen Sie erst ein Attribut aus."});
    EXPECT_TRUE(log.empty());
}

TEST_F(VariableWindowTest, DeleteRemovesTheSelectedAttribute) {
    VariableWindow* w = open(variable);
    // Nothing selected: nothing happens.
    press_delete(w);
    EXPECT_EQ(objlist_count(variable->members), 2);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(get_modified());

    // An unconnected attribute goes without a question.
    select(w, 0);
    EXPECT_EQ(w->editor()->selected(), right);
    press_delete(w);
    EXPECT_TRUE(boxes.empty());
    // The order is part of the check: the deletion is announced first, and the change is reported
    // after it. From here on `right` stands for a removed attribute, so the checks go by `left`
    // and by counts.
    EXPECT_EQ(rule_messages(), (std::vector<std::string>{kDeleting, kChanged}));
    EXPECT_EQ(objlist_count(variable->members), 1);
    EXPECT_EQ(builder::member_at(variable, 0), left);
    EXPECT_EQ(w->list()->count(), 1);
    EXPECT_TRUE(w->list()->selectedItems().isEmpty());
    // The editor must let go of the attribute too, or it would keep pointing to one that is no
    // longer in the variable.
    EXPECT_EQ(w->editor()->selected(), nullptr);
    EXPECT_TRUE(get_modified());
}

TEST_F(VariableWindowTest, AConnectedAttributeGoesOnlyOnYes) {
    Variable* out = builder::variable(project, "Ventil", {"zu"});
    connect_output(rule_set, out);
    // This rule uses "kalt" as its condition, which makes the attribute connected. The output is
    // joined to the rule set first, so that its attribute "zu" can serve as the conclusion.
    builder::rule(rule_set, OP_AND, {left}, builder::member_at(out, 0));
    VariableWindow* w = open(variable);
    select(w, 1);

    answers = {IDNO};
    press_delete(w);
    ASSERT_EQ(box_texts(), std::vector<std::string>{
                               "Das Attribut 'kalt' ist noch verbunden. Trotzdem das Attribut "
                               "löschen?"});
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(objlist_count(variable->members), 2);
    // After "No" the log is still empty, so the question comes before any window is told of a
    // deletion.
    EXPECT_TRUE(log.empty());

    answers = {IDYES};
    press_delete(w);
    EXPECT_EQ(objlist_count(variable->members), 1);
    EXPECT_EQ(builder::node(rule_set, variable, "kalt"), nullptr);
    EXPECT_EQ(rule_messages(), (std::vector<std::string>{kDeleting, kChanged}));
    EXPECT_EQ(w->editor()->selected(), nullptr);
}

TEST_F(VariableWindowTest, AttributesCannotBeDeletedWhileASimulationRuns) {
    VariableWindow* w = open(variable);
    select(w, 0);
    // No simulation runs here; the message to the frame is enough to put the variable window into
    // the running state.
    send_message(frame->handle(), UM_SIM_STARTED, 0, 0);
    press_delete(w);
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"Die Zugehörigkeitsfunktion wird in den\nlaufenden "
                                       "Berechnungen noch benötigt.\nEin Löschen ist daher leider "
                                       "nicht möglich."});
    EXPECT_EQ(objlist_count(variable->members), 2);
    send_message(frame->handle(), UM_SIM_STOPPED, 0, 0);
    // The refusal left row 0 selected, so the same key now deletes it without another click.
    press_delete(w);
    EXPECT_EQ(objlist_count(variable->members), 1);
}

// The selection belongs to the attribute and not to the row number. "warm" is selected in row 0,
// sorting moves "kalt" ahead of it, and the selection follows "warm" to row 1.
TEST_F(VariableWindowTest, SortingKeepsTheSelectedAttributeSelected) {
    VariableWindow* w = open(variable);
    select(w, 0);
    ASSERT_EQ(w->editor()->selected(), right);
    frame->command(CMD_SORT_MEMBERS);
    EXPECT_EQ(builder::member_at(variable, 0), left);
    EXPECT_EQ(row_member(w, 0), left);
    EXPECT_EQ(row_member(w, 1), right);
    ASSERT_EQ(w->list()->selectedItems().size(), 1);
    EXPECT_EQ(w->list()->row(w->list()->selectedItems().front()), 1);
    EXPECT_EQ(w->editor()->selected(), right);
    EXPECT_EQ(rule_messages(), std::vector<std::string>{kReordered});
    EXPECT_TRUE(get_modified());
}

TEST_F(VariableWindowTest, ChildrenFollowTheLayoutAlsoInASmallWindow) {
    VariableWindow* w = open(variable);
    const QSize sizes[] = {{800, 500}, {20 * char_width, 6 * char_height}};
    for (const QSize& client : sizes) {
        QMdiSubWindow* sub = w->mdi_frame();
        // sub->size() - w->size() is what the frame adds around the client area, so adding the
        // wanted client size gives the outer size that leaves exactly `client` inside.
        sub->resize(sub->size() - w->size() + client);
        ASSERT_EQ(w->size(), client);
        const LingVarLayout expected = lingvar_layout(client, char_width, char_height);
        EXPECT_EQ(w->editor()->geometry(), expected.editor);
        EXPECT_EQ(w->list()->geometry(), expected.list);
        EXPECT_EQ(w->bar()->geometry(), expected.bar);
    }
    // The small one keeps a 15 × 4 character editor and a 9 character list.
    EXPECT_EQ(w->editor()->size(), QSize(15 * char_width, 4 * char_height));
    // These fixed sizes rely on the loop ending with the small window. They also check
    // lingvar_layout() itself, which the loop uses on the expected side: the list keeps 9 rows in
    // a window just 6 characters high.
    EXPECT_EQ(w->list()->height(), 9 * char_height);
}

TEST_F(VariableWindowTest, TheBarIsMadeAgainAndPlacedAfterAChange) {
    VariableWindow* w = open(variable);
    QMdiSubWindow* sub = w->mdi_frame();
    sub->resize(sub->size() - w->size() + QSize(700, 400));
    // The message before the change takes the bar away, and the one after it builds a new one. A
    // pointer to the old bar must not be kept across the pair, so w->bar() is asked again each
    // time.
    send_message(frame->handle(), UM_VARIABLE_CHANGING, 0, to_lparam(variable));
    EXPECT_EQ(w->bar(), nullptr);
    send_message(frame->handle(), UM_VARIABLE_CHANGED, 0, to_lparam(variable));
    ASSERT_NE(w->bar(), nullptr);
    EXPECT_EQ(w->bar()->geometry(), lingvar_layout(QSize(700, 400), char_width, char_height).bar);
    // Qt leaves a child hidden when it is created after its parent was shown, so the new bar needs
    // to be shown explicitly.
    EXPECT_TRUE(w->bar()->isVisible());
}

TEST_F(VariableWindowTest, ARunStartOrStopSelectsTheListedAttributeAgainAndReachesTheBar) {
    VariableWindow* w = open(variable);
    auto* value_edit = find_control<QLineEdit>(w->bar(), 14);
    ASSERT_NE(value_edit, nullptr);
    select(w, 1);
    // This clears the selection in the editor alone, while the list keeps row 1. The editor can
    // therefore only get "kalt" back from the list, which the start and the stop must both bring
    // about.
    w->editor()->on_message(UM_SELECT_MEMBER, 0, 0);
    send_message(frame->handle(), UM_SIM_STARTED, 0, 0);
    EXPECT_EQ(w->editor()->selected(), left);
    EXPECT_FALSE(value_edit->isEnabled());
    w->editor()->on_message(UM_SELECT_MEMBER, 0, 0);
    send_message(frame->handle(), UM_SIM_STOPPED, 0, 0);
    EXPECT_EQ(w->editor()->selected(), left);
    EXPECT_TRUE(value_edit->isEnabled());
}

TEST_F(VariableWindowTest, KeysOfTheWindowGoToTheEditor) {
    VariableWindow* w = open(variable);
    select(w, 0);
    // Activated again, the focus is the window's: Delete is the editor's
    // (no point active: a beep), not the list's.
    Variable* other = builder::variable(project, "Druck", {"hoch"});
    // Opening a second window takes the activation away, so that the next line really activates
    // the first one again and moves the focus.
    open(other);
    frame->mdi_client()->setActiveSubWindow(w->mdi_frame());
    EXPECT_EQ(QApplication::focusWidget(), w);
    const int beeps = platform.beeps;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_EQ(objlist_count(variable->members), 2);
}

TEST_F(VariableWindowTest, OnlyTheActiveWindowTakesInput) {
    VariableWindow* first = open(variable);
    select(first, 1);
    Variable* other = builder::variable(project, "Druck", {"hoch"});
    VariableWindow* second = open(other);
    EXPECT_EQ(frame->mdi_client()->currentSubWindow(), second->mdi_frame());
    EXPECT_TRUE(second->list()->isEnabled());
    EXPECT_FALSE(first->list()->isEnabled());
    EXPECT_FALSE(first->editor()->isEnabled());
    EXPECT_FALSE(first->bar()->isEnabled());
    // A click into the inactive window's list only activates the window.
    QTest::mouseClick(first->list()->viewport(), Qt::LeftButton, {}, row_point(0));
    EXPECT_EQ(frame->mdi_client()->currentSubWindow(), first->mdi_frame());
    // The click was aimed at row 0, yet row 1 stays selected: the click was used up by the
    // activation.
    EXPECT_EQ(first->list()->selectedItems(), QList<QListWidgetItem*>{first->list()->item(1)});
    EXPECT_TRUE(first->list()->isEnabled());

    // So does one into its editor: no point is inserted, until the next.
    ASSERT_EQ(first->editor()->selected(), left);
    const QPoint inside = first->editor()->rect().center();
    frame->mdi_client()->setActiveSubWindow(second->mdi_frame());
    QTest::mouseClick(first->editor(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(frame->mdi_client()->currentSubWindow(), first->mdi_frame());
    // Both attributes were built with four points, so 4 + 4 = 8 means that neither gained one. The
    // second click, into the now active window, makes it 5 for the selected "kalt".
    EXPECT_EQ(objlist_count(left->points) + objlist_count(right->points), 8);
    QTest::mouseClick(first->editor(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(objlist_count(left->points), 5);

    // And one on the bar's ">" of an input steps nothing.
    first->editor()->on_message(UM_SELECT_MEMBER, 0, 0);
    frame->mdi_client()->setActiveSubWindow(second->mdi_frame());
    auto* inc = find_control<QPushButton>(first->bar(), 13);
    ASSERT_NE(inc, nullptr);
    // The value is kept before the click for comparison, as "Temp" is an input and ">" could step
    // it.
    const std::uint16_t value = variable->value_index;
    QTest::mouseClick(inc, Qt::LeftButton);
    EXPECT_EQ(variable->value_index, value);
    EXPECT_EQ(frame->mdi_client()->currentSubWindow(), first->mdi_frame());
    EXPECT_TRUE(first->editor()->isEnabled());
    EXPECT_TRUE(first->bar()->isEnabled());
    EXPECT_FALSE(second->list()->isEnabled());
    EXPECT_EQ(frame->installed_menu(), MenuKind::LingVar);
}

}  // namespace
