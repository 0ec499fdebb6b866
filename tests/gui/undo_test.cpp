// Undo and redo in the workbench: edits of several kinds made with the
// mouse and the keyboard, taken back one by one with Strg+Z, each time to
// the project's bytes before the edit, and brought back with Strg+Y and
// Strg+Umschalt+Z; the items of "&Bearbeiten" name what they take back.

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "ruleeditors/rule_text_window.h"
#include "ruleeditors/ruleeditors_register.h"
#include "shell/commands.h"
#include "shell/edit_commands.h"
#include "shell/edit_history.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "support/project_bytes.h"
#include "vareditor/member_editor.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class UndoTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        vareditor_register(kinds.kinds());
        ruleeditors_register(kinds.kinds());
        edit_commands_register(kinds.kinds());
        frame->resize(1100, 800);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        Variable* temp = builder::variable(project, "Temp", VAR_INPUT);
        builder::member(temp, "warm", {{0, 0}, {128, 0}, {230, 255}, {255, 255}});
        Variable* valve = builder::variable(project, "Ventil", VAR_OUTPUT);
        builder::member(valve, "auf", {{0, 0}, {255, 255}});
        RuleSet* rules = builder::rule_set(project, "R", {temp}, {valve});
        rules->edit_mode = EDIT_TEXT;
        builder::set_kinds(project);
        clear_modified();
        // The project's windows open: its history starts here.
        ASSERT_TRUE(frame->open_project_windows());
    }
    void TearDown() override {
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    Variable* temp() const { return variable_find(project->variables, "Temp"); }
    RuleSet* rules() const { return static_cast<RuleSet*>(objlist_first(project->rule_sets)); }
    VariableWindow* temp_window() const {
        return temp() ? qobject_cast<VariableWindow*>(OrbWindow::from_handle(temp()->window))
                      : nullptr;
    }
    // The user's action is over once the events it left are handled.
    void settle() {
        for (int i = 0; i < 20 && frame->history()->core().pending(); ++i) {
            QTest::qWait(10);
        }
        ASSERT_FALSE(frame->history()->core().pending());
    }
    // The keys go to whatever has the focus in the frame, as a user's do.
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(frame.get());
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : static_cast<QWidget*>(frame->mdi_client());
        QTest::keyClick(target, key, modifiers);
    }
    QString item_text(int command) {
        frame->update_command_states();
        QAction* action = menu_find_command(frame->menu(MenuKind::LingVar)->popups[1], command);
        return action ? action->text() : QString();
    }
    bool item_enabled(int command) {
        frame->update_command_states();
        QAction* action = menu_find_command(frame->menu(MenuKind::LingVar)->popups[1], command);
        return action && action->isEnabled();
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
};

TEST_F(UndoTest, EveryEditIsTakenBackInTurnAndBroughtBackAgain) {
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    EXPECT_FALSE(item_enabled(CMD_REDO));
    EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig\tSTRG+Z"));

    std::vector<Bytes> before;
    std::vector<QString> labels;
    ASSERT_TRUE(open_variable_window(temp()));
    VariableWindow* w = temp_window();
    ASSERT_NE(w, nullptr);

    // A point dragged: one step however many moves the drag makes.
    before.push_back(bytes_of(project));
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, char_height / 2));
    MemberEditor* editor = w->editor();
    MBPoint* peak = builder::point_at(builder::member_at(temp(), 0)->points, 2);
    QTest::mousePress(editor, Qt::LeftButton, {}, editor->device_point(peak->x, peak->y));
    for (int x = 229; x >= 200; x -= 10) {
        QTest::mouseMove(editor, editor->device_point(x, 255));
    }
    QTest::mouseRelease(editor, Qt::LeftButton, {}, editor->device_point(200, 255));
    settle();
    ASSERT_NE(bytes_of(project), before.back());
    labels.push_back(QStringLiteral("Punkt verschieben"));
    EXPECT_EQ(frame->history()->core().history().steps(), 1u);

    // An attribute added through its dialog (marked while the name is typed).
    before.push_back(bytes_of(project));
    dialogs.then(DialogScript::answer(10, QStringLiteral("kalt"), 1));
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, 3 * char_height + 2));
    settle();
    ASSERT_EQ(objlist_count(temp()->members), 2);
    labels.push_back(QStringLiteral("Attribut hinzufügen"));

    // Rules typed into the text view and applied with "Übernehmen".
    before.push_back(bytes_of(project));
    ASSERT_TRUE(open_ruleset_window(rules()));
    auto* text = qobject_cast<RuleTextWindow*>(OrbWindow::from_handle(rules()->window));
    ASSERT_NE(text, nullptr);
    text->edit()->setFocus();
    text->edit()->selectAll();
    QTest::keyClicks(text->edit(), QStringLiteral("IF (Temp IS kalt) THEN (Ventil IS auf)"));
    QTest::mouseClick(text->apply_button(), Qt::LeftButton);
    settle();
    labels.push_back(QStringLiteral("Regeln ändern"));

    // The attribute deleted with the rule that reads it.
    before.push_back(bytes_of(project));
    frame->mdi_client()->setActiveSubWindow(w->mdi_frame());
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, char_height + char_height / 2));
    answers.push_back(IDYES);
    QTest::keyClick(w->list(), Qt::Key_Delete);
    settle();
    ASSERT_EQ(objlist_count(temp()->members), 1);
    labels.push_back(QStringLiteral("Attribut löschen"));

    // The rule set renamed in its dialog.
    before.push_back(bytes_of(project));
    dialogs.then(DialogScript::answer(100, QStringLiteral("Regeln"), 1));
    ASSERT_TRUE(window_kinds().edit_ruleset_dialog(frame.get(), project, rules()));
    settle();
    labels.push_back(QStringLiteral("Regelmenge umbenennen"));
    const Bytes end = bytes_of(project);

    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NE(i + 1 < before.size() ? before[i + 1] : end, before[i]) << "edit " << i;
    }

    // Back through every edit with Strg+Z.
    frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
    for (std::size_t i = before.size(); i-- > 0;) {
        EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig: %1\tSTRG+Z").arg(labels[i]));
        keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(bytes_of(project), before[i]) << "undo of " << labels[i].toStdString();
        // The variable's window is there again, on the record now in the project.
        ASSERT_NE(temp_window(), nullptr);
        EXPECT_EQ(temp_window()->variable(), temp());
    }
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    EXPECT_EQ(get_modified(), 0);  // back at the state the history started from

    // Forward again, with both keys of redo.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(item_text(CMD_REDO),
                  QStringLiteral("&Wiederherstellen: %1\tSTRG+Y").arg(labels[i]));
        if (i % 2 == 0) {
            keys(Qt::Key_Y, Qt::ControlModifier);
        } else {
            keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        EXPECT_EQ(bytes_of(project), i + 1 < before.size() ? before[i + 1] : end)
            << "redo of " << labels[i].toStdString();
    }
    EXPECT_FALSE(item_enabled(CMD_REDO));
    EXPECT_EQ(bytes_of(project), end);
}

}  // namespace

namespace {

// While a run lasts the run holds the records: nothing is taken back,
// the items are greyed, and afterwards the step is there as before.
TEST_F(UndoTest, NothingIsTakenBackWhileARunLasts) {
    ASSERT_TRUE(open_variable_window(temp()));
    const Bytes start = bytes_of(project);
    dialogs.then(DialogScript::answer(10, QStringLiteral("kalt"), 1));
    QTest::mouseClick(temp_window()->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, 3 * char_height + 2));
    settle();
    EXPECT_TRUE(item_enabled(CMD_UNDO));
    send_message(frame->handle(), UM_SIM_STARTED, 0, 0);
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objlist_count(temp()->members), 2);
    send_message(frame->handle(), UM_SIM_STOPPED, 0, 0);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), start);
}

}  // namespace
