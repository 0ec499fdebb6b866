// Undo and redo in the workbench: one edit of every kind, made with the
// mouse and the keyboard in the windows and dialogs a user has, taken back
// one by one with Strg+Z, each time to the project's bytes (and what
// `info --json` reads from them) before the edit, and brought back with
// Strg+Y and Strg+Umschalt+Z; the items of "&Bearbeiten" name what they
// take back. Windows of records an undo removes close.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "analysis/activity_window.h"
#include "analysis/check_window.h"
#include "analysis/surface_window.h"
#include "cli/cli_run.h"
#include "dialog_script.h"
#include "engine/simulator.h"
#include "engine/trace_history.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "ruleeditors/matrix_layout.h"
#include "ruleeditors/plan_area.h"
#include "ruleeditors/rule_matrix_window.h"
#include "ruleeditors/rule_plan_window.h"
#include "ruleeditors/rule_text_window.h"
#include "ruleeditors/ruleeditors_register.h"
#include "rulenet/rule_net_canvas.h"
#include "rulenet/rule_net_window.h"
#include "rulenet/rulenet_register.h"
#include "shell/commands.h"
#include "shell/data_source_dialog.h"
#include "shell/edit_commands.h"
#include "shell/edit_history.h"
#include "shell/project_dialog.h"
#include "shell/settings.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/generator_window.h"
#include "simwindows/recorder_window.h"
#include "simwindows/simwindows_register.h"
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
        rulenet_register(kinds.kinds());
        kinds.kinds().data_source_dialog = edit_data_source;
        edit_commands_register(kinds.kinds());
        frame->resize(1100, 800);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // A step is committed once no button is held: a button an earlier
        // test of the program pressed without releasing is let go.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (QApplication::mouseButtons() & b) {
                QTest::mouseRelease(frame.get(), b);
            }
        }
        // Inputs at the left, the two rule sets in the middle, their outputs
        // at the right of the rule net; "Frei" is connected to nothing.
        Variable* temp = builder::variable(project, "Temp", VAR_INPUT);
        builder::member(temp, "warm", {{0, 0}, {128, 0}, {230, 255}, {255, 255}});
        Variable* pressure = builder::variable(project, "Druck", {"niedrig", "hoch"});
        Variable* spare = builder::variable(project, "Frei", {"eins"});
        Variable* valve = builder::variable(project, "Ventil", VAR_OUTPUT);
        builder::member(valve, "auf", {{0, 0}, {255, 255}});
        Variable* pump = builder::variable(project, "Pumpe", {"aus", "an"});
        RuleSet* text = builder::rule_set(project, "R", {temp}, {valve});
        text->edit_mode = EDIT_TEXT;
        RuleSet* matrix = builder::rule_set(project, "M", {temp, pressure}, {pump});
        matrix->edit_mode = EDIT_MATRIX;
        builder::set_kinds(project);
        place(temp, 2, 0);
        place(pressure, 2, 4);
        place(spare, 2, 8);
        place(text, 34, 0);
        place(matrix, 34, 9);
        place(valve, 56, 1);
        place(pump, 56, 10);
        clear_modified();
        // The project's windows open: its history starts here.
        ASSERT_TRUE(frame->open_project_windows());
    }
    void TearDown() override {
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    // Positions in characters.
    static void place(Variable* v, int x, int y) {
        v->net_x = static_cast<std::int16_t>(x * char_width);
        v->net_y = static_cast<std::int16_t>(y * char_height);
    }
    static void place(RuleSet* r, int x, int y) {
        r->net_x = static_cast<std::int16_t>(x * char_width);
        r->net_y = static_cast<std::int16_t>(y * char_height);
    }

    Variable* var(const char* name) const { return variable_find(project->variables, name); }
    RuleSet* set(const char* name) const {
        for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
            if (std::string(r->name) == name) {
                return r;
            }
        }
        return nullptr;
    }
    Variable* temp() const { return var("Temp"); }
    RuleSet* rules() const { return static_cast<RuleSet*>(objlist_first(project->rule_sets)); }
    VariableWindow* temp_window() const {
        return temp() ? qobject_cast<VariableWindow*>(OrbWindow::from_handle(temp()->window))
                      : nullptr;
    }

    // The rule net, in front, its canvas ready for a click.
    RuleNetCanvas* net() {
        auto* w = static_cast<RuleNetWindow*>(OrbWindow::from_handle(project->rule_net_window));
        if (frame->mdi_client()->activeSubWindow() != w->mdi_frame()) {
            w->mdi_frame()->resize(900, 600);
            frame->mdi_client()->setActiveSubWindow(w->mdi_frame());
            QTest::qWait(1);
        }
        return w->canvas();
    }
    QPoint at(QPoint canvas_point) { return net()->to_viewport(canvas_point); }
    static QPoint inside(const Variable* v) {
        return {v->net_x + 2 * char_width, v->net_y + char_height / 2};
    }
    // `dx` characters from the rule set's left edge: the inputs' half
    // below 7, the outputs' above.
    static QPoint inside(const RuleSet* r, int dx) {
        return {r->net_x + dx * char_width, r->net_y + 2 * char_height};
    }
    // A double click ends with the button's release, as a user's does
    // (the dialog it opens is over by then).
    void net_double_click(Qt::MouseButton button, QPoint canvas_point) {
        QTest::mouseDClick(net()->viewport(), button, {}, at(canvas_point));
        QTest::mouseRelease(net()->viewport(), button, {}, at(canvas_point));
    }
    void net_drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QWidget* view = net()->viewport();
        QTest::mousePress(view, Qt::LeftButton, keys, at(from));
        QTest::mouseMove(view, at((from + to) / 2));
        QTest::mouseMove(view, at(to));
        QTest::mouseRelease(view, Qt::LeftButton, keys, at(to));
    }

    RuleMatrixWindow* matrix_window() {
        RuleSet* m = set("M");
        return m ? dynamic_cast<RuleMatrixWindow*>(OrbWindow::from_handle(m->window)) : nullptr;
    }
    RulePlanWindow* plan_window() {
        RuleSet* m = set("M");
        return m ? dynamic_cast<RulePlanWindow*>(OrbWindow::from_handle(m->window)) : nullptr;
    }
    static const FuzzyOp* attribute_node(const RuleSet* r, const char* variable,
                                         const char* member) {
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if (n->kind == NODE_ATTRIBUTE && n->member && std::string(n->member->name) == member &&
                std::string(n->member->variable->name) == variable) {
                return n;
            }
        }
        return nullptr;
    }
    void matrix_click(int i, int j) {
        RuleMatrixWindow* mw = matrix_window();
        frame->mdi_client()->setActiveSubWindow(mw->mdi_frame());
        QTest::mouseClick(mw, Qt::LeftButton, {},
                          matrix_cell_rect(mw->layout(), i, j).translated(mw->origin()).center());
    }
    void matrix_tool(int tool) {
        frame->mdi_client()->setActiveSubWindow(matrix_window()->mdi_frame());
        frame->command(tool);
    }
    // Types over what a field of a dialog shows, as a user does.
    static void type(QWidget* field, const QString& text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    static DialogScript::Entry type_and_ok(int field, const QString& text) {
        return [field, text](QDialog* d) {
            type(find_control<QLineEdit>(d, field), text);
            QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
        };
    }
    static DialogScript::Entry press(int button) {
        return [button](QDialog* d) {
            QTest::mouseClick(find_control<QAbstractButton>(d, button), Qt::LeftButton);
        };
    }

    // The user's action is over once the events it left are handled.
    void settle() {
        for (int i = 0; i < 40 && frame->history()->core().pending(); ++i) {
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
    // What `info --json` makes of a state.
    std::string json_of(const Bytes& bytes) {
        const QString path = tmp.filePath(QStringLiteral("state.fp"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        f.close();
        const CliResult run = cli_run_program(ORB_CLI_PATH, {"info", "--json", path.toStdString()});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    // The titles of the MDI children shown.
    QStringList titles() const {
        QStringList list;
        for (QMdiSubWindow* sub : frame->mdi_client()->subWindowList()) {
            list << sub->windowTitle();
        }
        return list;
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
    QTemporaryDir tmp;
};

TEST_F(UndoTest, EveryEditIsTakenBackInTurnAndBroughtBackAgain) {
    // The project from its file, through the project dialog: opening starts
    // the history at the file as read, and the dialog's edit is its first
    // step.
    const QString file = tmp.filePath(QStringLiteral("anlage.fp"));
    ASSERT_TRUE(project_write(project, file.toUtf8().constData()));
    frame->project_dialog_hook = [](QWidget* owner, Project* p, bool fresh) {
        return project_dialog(owner, p, fresh);
    };
    const Bytes as_read = [&] {
        Project* copy = project_create();
        EXPECT_TRUE(project_read(copy, file.toUtf8().constData()));
        project_set_file(copy, file.toUtf8().constData());
        Bytes b = bytes_of(copy);
        project_free(copy);
        return b;
    }();
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    EXPECT_FALSE(item_enabled(CMD_REDO));
    EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig\tSTRG+Z"));
    files.push_back(file);
    dialogs.then(type_and_ok(12, QStringLiteral("Meier")));
    ASSERT_EQ(frame->command(CMD_OPEN), 1);
    ASSERT_STREQ(project->info->author, "Meier");
    settle();
    EXPECT_EQ(frame->history()->core().history().steps(), 1u);

    struct Edit {
        const char* label;  // what the items name it
        std::function<void()> make;
    };
    const std::vector<Edit> edits = {
        {"Punkt verschieben",
         [&] {
             // A point dragged: one step however many moves the drag makes.
             ASSERT_TRUE(open_variable_window(temp()));
             VariableWindow* w = temp_window();
             QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                               QPoint(2 * char_width, char_height / 2));
             MemberEditor* editor = w->editor();
             MBPoint* peak = builder::point_at(builder::member_at(temp(), 0)->points, 2);
             QTest::mousePress(editor, Qt::LeftButton, {}, editor->device_point(peak->x, peak->y));
             for (int x = 229; x >= 200; x -= 10) {
                 QTest::mouseMove(editor, editor->device_point(x, 255));
             }
             QTest::mouseRelease(editor, Qt::LeftButton, {}, editor->device_point(200, 255));
         }},
        {"Attribut hinzufügen",
         [&] {
             // Through its dialog, which marks while the name is typed.
             dialogs.then(DialogScript::answer(10, QStringLiteral("kalt"), 1));
             frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
             QTest::mouseClick(temp_window()->list()->viewport(), Qt::LeftButton, {},
                               QPoint(2 * char_width, 3 * char_height + 2));
         }},
        {"Regeln ändern",
         [&] {
             // Typed into the text view and applied with "Übernehmen".
             ASSERT_TRUE(open_ruleset_window(rules()));
             auto* text = qobject_cast<RuleTextWindow*>(OrbWindow::from_handle(rules()->window));
             ASSERT_NE(text, nullptr);
             text->edit()->setFocus();
             text->edit()->selectAll();
             QTest::keyClicks(text->edit(),
                              QStringLiteral("IF (Temp IS kalt) THEN (Ventil IS auf)"));
             QTest::mouseClick(text->apply_button(), Qt::LeftButton);
         }},
        {"Attribut löschen",
         [&] {
             // With the rule that reads it.
             VariableWindow* w = temp_window();
             frame->mdi_client()->setActiveSubWindow(w->mdi_frame());
             QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                               QPoint(2 * char_width, char_height + char_height / 2));
             answers.push_back(IDYES);
             QTest::keyClick(w->list(), Qt::Key_Delete);
         }},
        {"Regelmenge umbenennen",
         [&] {
             // The rule-set dialog from a right double click on its symbol.
             dialogs.then(type_and_ok(100, QStringLiteral("Regeln")));
             net_double_click(Qt::RightButton, inside(set("R"), 3));
         }},
        {"Variable bearbeiten",
         [&] {
             // The variable dialog: a new name and new bounds.
             dialogs.then([](QDialog* d) {
                 type(find_control<QLineEdit>(d, 101), QStringLiteral("Zulauf"));
                 type(find_control<QLineEdit>(d, 103), QStringLiteral("0"));
                 type(find_control<QLineEdit>(d, 104), QStringLiteral("10"));
                 QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
             });
             net_double_click(Qt::RightButton, inside(var("Druck")));
         }},
        {"Defuzzifizierung ändern",
         [&] {
             // The defuzzification dialog, from the variable dialog that is
             // then cancelled: the method stays.
             dialogs.then(press(107));
             dialogs.then([](QDialog* d) {
                 find_control<QRadioButton>(d, 303)->click();
                 QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
             });
             dialogs.then(press(2));
             net_double_click(Qt::RightButton, inside(var("Pumpe")));
         }},
        {"Datenquelle ändern",
         [&] {
             // The data source, likewise.
             dialogs.then(press(106));
             dialogs.then([](QDialog* d) {
                 find_control<QRadioButton>(d, 107)->click();
                 QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
             });
             dialogs.then(press(2));
             net_double_click(Qt::RightButton, inside(var("Frei")));
         }},
        {"Regeln ändern",
         [&] {
             // Matrix cells: a rule set in one, ...
             net_double_click(Qt::LeftButton, inside(set("M"), 3));
             ASSERT_NE(matrix_window(), nullptr);
             matrix_click(0, 0);
         }},
        {"Regeln ändern", [&] { matrix_click(1, 0); }},
        {"Regeln ändern",
         [&] {
             // ... weighted in its dialog, ...
             matrix_tool(CMD_DRAW_WEIGHTING);
             dialogs.then(type_and_ok(101, QStringLiteral("0.5")));
             matrix_click(0, 0);
         }},
        {"Regeln ändern",
         [&] {
             // ... a gamma operator with its value, ...
             matrix_tool(CMD_DRAW_GAMMA);
             dialogs.then(type_and_ok(101, QStringLiteral("0.3")));
             matrix_click(1, 0);
         }},
        {"Regeln ändern",
         [&] {
             // ... and cleared again with the same tool.
             matrix_click(1, 0);
         }},
        {"Regelmenge bearbeiten",
         [&] {
             // The rule-set dialog gives the matrix's rules the network
             // plan, ...
             dialogs.then([](QDialog* d) {
                 find_control<QRadioButton>(d, 101)->click();
                 QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
             });
             net_double_click(Qt::RightButton, inside(set("M"), 3));
             ASSERT_NE(plan_window(), nullptr);
         }},
        {"Regeln ändern",
         [&] {
             // ... whose nodes are placed with "Pla&zieren", ...
             frame->mdi_client()->setActiveSubWindow(plan_window()->mdi_frame());
             frame->command(CMD_DRAW_PLACE);
         }},
        {"Regeln ändern",
         [&] {
             // ... an operator put below them, ...
             plan_window()->mdi_frame()->resize(800, 600);
             frame->mdi_client()->setActiveSubWindow(plan_window()->mdi_frame());
             frame->command(CMD_DRAW_OR);
             PlanArea* plan = plan_window()->plan();
             QTest::mouseClick(plan->viewport(), Qt::LeftButton, {},
                               plan->to_viewport({30 * char_width, 20 * char_height}));
             ASSERT_NE(plan->selected(), nullptr);
             ASSERT_EQ(plan->selected()->op_type, OP_OR);
         }},
        {"Regeln ändern",
         [&] {
             // ... and a line drawn from an attribute into it.
             PlanArea* plan = plan_window()->plan();
             const FuzzyOp* from = attribute_node(set("M"), "Temp", "warm");
             const FuzzyOp* to = plan->selected();
             ASSERT_NE(from, nullptr);
             frame->command(CMD_DRAW_CONNECTION);
             const QPoint a = plan->to_viewport(
                 {from->col + from->box_width - 2, from->row + from->box_height - 6});
             const QPoint b = plan->to_viewport({to->col + 2, to->row + to->box_height - 6});
             QTest::mousePress(plan->viewport(), Qt::LeftButton, {}, a);
             QTest::mouseMove(plan->viewport(), (a + b) / 2);
             QTest::mouseMove(plan->viewport(), b);
             QTest::mouseRelease(plan->viewport(), Qt::LeftButton, {}, b);
             ASSERT_EQ(objlist_first(to->inputs), from);
         }},
        {"Symbol verschieben",
         [&] {
             // A symbol moved in the rule net.
             net_drag(inside(var("Ventil")),
                      inside(var("Ventil")) + QPoint(4 * char_width, 6 * char_height));
         }},
        {"Verbindung ändern",
         [&] {
             // A line drawn: "Frei" becomes an input of the rule set.
             net();
             frame->command(CMD_DRAW_CONNECTION);
             net_drag(inside(var("Frei")), inside(set("Regeln"), 2));
             frame->command(CMD_DRAW_VARIABLE);
         }},
        {"Variable anlegen",
         [&] {
             // A copy, dragged out with Umschalt and named in its dialog; its
             // window is opened.
             dialogs.then(type_and_ok(101, QStringLiteral("Kopie")));
             net_drag(inside(var("Frei")), inside(var("Frei")) + QPoint(0, 6 * char_height),
                      Qt::ShiftModifier);
             ASSERT_NE(var("Kopie"), nullptr);
             ASSERT_TRUE(open_variable_window(var("Kopie")));
         }},
        {"Variable anlegen",
         [&] {
             // A variable and a rule set made with the rule net's tools, the
             // rule set deleted again with Entf.
             dialogs.then(type_and_ok(101, QStringLiteral("Neu")));
             net();
             frame->command(CMD_DRAW_VARIABLE);
             QTest::mouseClick(net()->viewport(), Qt::LeftButton, {},
                               at({2 * char_width, 24 * char_height}));
             ASSERT_NE(var("Neu"), nullptr);
         }},
        {"Regelmenge anlegen",
         [&] {
             dialogs.then(type_and_ok(100, QStringLiteral("N")));
             frame->command(CMD_DRAW_RULE_SET);
             QTest::mouseClick(net()->viewport(), Qt::LeftButton, {},
                               at({34 * char_width, 24 * char_height}));
             ASSERT_NE(set("N"), nullptr);
         }},
        {"Regelmenge löschen",
         [&] {
             frame->command(CMD_DRAW_VARIABLE);
             QTest::mouseClick(net()->viewport(), Qt::LeftButton, {}, at(inside(set("N"), 3)));
             QTest::keyClick(net(), Qt::Key_Delete);
             ASSERT_EQ(set("N"), nullptr);
         }},
        {"Attribut bearbeiten",
         [&] {
             // An attribute renamed in its dialog ("&Bearbeiten...").
             VariableWindow* w = temp_window();
             frame->mdi_client()->setActiveSubWindow(w->mdi_frame());
             QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                               QPoint(2 * char_width, char_height / 2));
             dialogs.then(DialogScript::answer(10, QStringLiteral("heiss"), 1));
             frame->command(CMD_EDIT_MEMBER);
             ASSERT_NE(member_find(temp(), "heiss"), nullptr);
         }},
        {"Punkt einfügen",
         [&] {
             // A point put into its curve by a click beside the marks, and
             // taken out again with Entf.
             MemberEditor* editor = temp_window()->editor();
             QTest::mouseClick(editor, Qt::LeftButton, {}, editor->device_point(64, 100));
             ASSERT_EQ(objlist_count(member_find(temp(), "heiss")->points), 5);
         }},
        {"Punkt löschen",
         [&] {
             QTest::keyClick(temp_window()->editor(), Qt::Key_Delete);
             ASSERT_EQ(objlist_count(member_find(temp(), "heiss")->points), 4);
         }},
        {"Attribut bearbeiten",
         [&] {
             // The points typed as numbers in "&Punkte...", applied as one.
             dialogs.then([](QDialog* d) {
                 auto* table = find_control<QTableWidget>(d, 300);
                 table->item(1, 1)->setText(QStringLiteral("0,5"));
                 QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
             });
             frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
             frame->command(CMD_MEMBER_POINTS);
         }},
        {"Variable löschen",
         [&] {
             // A variable that rules use, deleted in the rule net with its
             // rules.
             QTest::mouseClick(net()->viewport(), Qt::LeftButton, {}, at(inside(var("Zulauf"))));
             QTest::keyClick(net(), Qt::Key_Delete);
             ASSERT_EQ(var("Zulauf"), nullptr);
         }},
    };

    std::vector<Bytes> before;
    std::vector<std::string> before_json;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.label);
        before.push_back(bytes_of(project));
        before_json.push_back(json_of(before.back()));
        edit.make();
        settle();
        ASSERT_NE(bytes_of(project), before.back()) << "nothing changed";
        EXPECT_EQ(frame->history()->core().history().steps(), before.size() + 1);
        EXPECT_EQ(item_text(CMD_UNDO),
                  QStringLiteral("&Rückgängig: %1\tSTRG+Z").arg(QString::fromUtf8(edit.label)));
    }
    const Bytes end = bytes_of(project);
    const std::string end_json = json_of(end);
    ASSERT_TRUE(titles().contains(QStringLiteral("Variable: Kopie")));

    std::size_t copy = 0;
    while (std::string(edits[copy].label) != "Variable anlegen") {
        ++copy;
    }

    // Back through every edit with Strg+Z, the project dialog's last.
    frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
    for (std::size_t i = edits.size(); i-- > 0;) {
        SCOPED_TRACE(edits[i].label);
        EXPECT_EQ(item_text(CMD_UNDO),
                  QStringLiteral("&Rückgängig: %1\tSTRG+Z").arg(QString::fromUtf8(edits[i].label)));
        keys(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(bytes_of(project), before[i]) << "undo " << i;
        EXPECT_EQ(json_of(bytes_of(project)), before_json[i]) << "undo " << i;
        // The variable's window is there again, on the record now in the
        // project; the copy's window goes with the copy.
        ASSERT_NE(temp_window(), nullptr);
        EXPECT_EQ(temp_window()->variable(), temp());
        EXPECT_EQ(titles().contains(QStringLiteral("Variable: Kopie")), var("Kopie") != nullptr);
        EXPECT_EQ(var("Kopie") != nullptr, i > copy) << "undo " << i;
    }
    ASSERT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig: Projekt bearbeiten\tSTRG+Z"));
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), as_read);
    EXPECT_STREQ(project->info->author, "");
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    EXPECT_EQ(get_modified(), 0);  // back at the file as it was opened

    // Forward again, with both keys of redo.
    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_STREQ(project->info->author, "Meier");
    EXPECT_EQ(bytes_of(project), before[0]);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].label);
        EXPECT_EQ(
            item_text(CMD_REDO),
            QStringLiteral("&Wiederherstellen: %1\tSTRG+Y").arg(QString::fromUtf8(edits[i].label)));
        if (i % 2 == 0) {
            keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            keys(Qt::Key_Y, Qt::ControlModifier);
        }
        EXPECT_EQ(bytes_of(project), i + 1 < edits.size() ? before[i + 1] : end) << "redo " << i;
    }
    EXPECT_FALSE(item_enabled(CMD_REDO));
    EXPECT_EQ(bytes_of(project), end);
    EXPECT_EQ(json_of(end), end_json);
    EXPECT_EQ(get_modified(), 1);
}

}  // namespace

namespace {

// While a run lasts the run holds the records: a step that would replace
// them (an attribute added) is greyed, still named, and Strg+Z leaves it;
// once the run is over it is taken back as before.
TEST_F(UndoTest, AStepTheRunHoldsBackWaitsForTheEndOfTheRun) {
    ASSERT_TRUE(open_variable_window(temp()));
    const Bytes start = bytes_of(project);
    dialogs.then(DialogScript::answer(10, QStringLiteral("kalt"), 1));
    QTest::mouseClick(temp_window()->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, 3 * char_height + 2));
    settle();
    EXPECT_TRUE(item_enabled(CMD_UNDO));
    send_message(frame->handle(), UM_SIM_STARTED, 0, 0);
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig: Attribut hinzufügen\tSTRG+Z"));
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objlist_count(temp()->members), 2);
    send_message(frame->handle(), UM_SIM_STOPPED, 0, 0);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), start);
}

}  // namespace

namespace {

void write_settings(const char* undo_steps_line) {
    QFile f(settings_file_path());
    QDir().mkpath(QFileInfo(f).absolutePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[ORB]\n");
    if (undo_steps_line) {
        f.write(undo_steps_line);
        f.write("\n");
    }
}

void forget_settings() {
    QFile::remove(settings_file_path());
    undo_steps = kUndoStepsDefault;
    objlist_destroy_all(dll_registry);
    dll_registry = nullptr;
}

const QSize kScreen(1920, 1080);

// How many steps a frame's history keeps: "UndoSteps" of "[ORB]" in the
// settings file, read at the start as the workbench reads it; what is no
// positive number leaves the default.
TEST(UndoSteps, TheSettingsFileSetsTheLengthOfTheHistory) {
    const struct Case {
        const char* line;
        std::size_t steps;
    } cases[] = {
        {"UndoSteps=3", 3},        {"UndoSteps= 12 ", 12},   {"UndoSteps=0", 200},
        {"UndoSteps=-4", 200},     {"UndoSteps=viele", 200}, {"UndoSteps=", 200},
        {"Window=1 2 3 4 0", 200},
    };
    Project* project = project_create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write_settings(c.line);
        settings_read(kScreen);
        Frame frame(project);
        EXPECT_EQ(frame.history()->core().history().limit(), c.steps);
    }
    forget_settings();
    project_free(project);
}

class UndoLimitTest : public UndoTest {
  protected:
    void SetUp() override {
        write_settings("UndoSteps=3");
        settings_read(kScreen);
        UndoTest::SetUp();
    }
    void TearDown() override {
        UndoTest::TearDown();
        forget_settings();
    }
};

// With three steps kept, the oldest edits go as new ones come: undo goes
// back three edits and no further; redo comes forward to the end again.
TEST_F(UndoLimitTest, OnlyTheLastStepsAreKept) {
    ASSERT_TRUE(open_variable_window(temp()));
    frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
    std::vector<Bytes> after;
    for (const char* name : {"a1", "a2", "a3", "a4", "a5"}) {
        dialogs.then(DialogScript::answer(10, QString::fromLatin1(name), 1));
        frame->command(CMD_NEW_MEMBER);
        settle();
        after.push_back(bytes_of(project));
        EXPECT_LE(frame->history()->core().history().steps(), 3u);
    }
    ASSERT_EQ(objlist_count(temp()->members), 6);
    EXPECT_EQ(frame->history()->core().history().steps(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(item_enabled(CMD_UNDO)) << i;
        keys(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(bytes_of(project), after[1]);
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    // The state the history started from is gone with its steps: this one
    // is not the saved state.
    EXPECT_EQ(get_modified(), 1);
    for (int i = 0; i < 3; ++i) {
        keys(Qt::Key_Y, Qt::ControlModifier);
    }
    EXPECT_EQ(bytes_of(project), after[4]);
    EXPECT_FALSE(item_enabled(CMD_REDO));
}

}  // namespace

namespace {

// The windows that show the whole project ("Prüfen", "Kennfeld",
// "Regelaktivität") stay open across an undo and show the restored records
// at once, whatever they drew before.
TEST_F(UndoTest, TheProjectsOtherWindowsFollowAnUndo) {
    ActivityWindow* activity = open_activity_window();
    SurfaceWindow* surface = open_surface_window();
    CheckWindow* check = open_check_window();
    ASSERT_NE(activity, nullptr);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(check, nullptr);
    QTest::qWait(20);
    ASSERT_TRUE(open_variable_window(temp()));
    const Bytes start = bytes_of(project);
    dialogs.then(DialogScript::answer(10, QStringLiteral("kalt"), 1));
    frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
    frame->command(CMD_NEW_MEMBER);
    settle();
    QTest::qWait(20);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), start);
    // Painted before anything else runs.
    for (QWidget* w : std::initializer_list<QWidget*>{activity, surface, check}) {
        EXPECT_FALSE(w->grab().isNull());
    }
    QTest::qWait(20);
    keys(Qt::Key_Y, Qt::ControlModifier);
    for (QWidget* w : std::initializer_list<QWidget*>{activity, surface, check}) {
        EXPECT_FALSE(w->grab().isNull());
    }
}

}  // namespace

namespace {

// With the data generator and recorder.
class UndoToolsTest : public UndoTest {
  protected:
    void SetUp() override {
        simwindows_register(kinds.kinds());
        tools_init();
        UndoTest::SetUp();
        simulator_init(project);
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        simulator_shutdown(project);
        UndoTest::TearDown();
    }
    GeneratorWindow* generator() const {
        return qobject_cast<GeneratorWindow*>(
            OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
    }
    RecorderWindow* recorder() const {
        return qobject_cast<RecorderWindow*>(
            OrbWindow::from_handle(tool_entry(CMD_RECORDER)->instance));
    }
    // The recorder's traces as "name:samples", and whether each one's
    // variable is the project's record of that name.
    std::vector<std::string> traces() const {
        std::vector<std::string> out;
        for (const Trace& t : recorder()->model().history().traces) {
            const std::string name = t.variable->name;
            EXPECT_EQ(t.variable, var(name.c_str())) << name;
            out.push_back(name + ":" + std::to_string(trace_size(t)));
        }
        return out;
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < generator()->row_count(); ++i) {
            Variable* v = generator()->row_variable(i);
            EXPECT_EQ(v, var(v->name)) << v->name;
            out.push_back(std::string(v->name) + ":" +
                          generator()->from_edit(i)->text().toStdString());
        }
        return out;
    }
};

// An undo keeps the generator and the recorder with what they hold: the
// recorded samples, the selection, the typed texts; only a variable the
// restored state no longer records or feeds loses its trace or row.
TEST_F(UndoToolsTest, TheGeneratorAndTheRecorderStayWithWhatTheyHold) {
    frame->command(CMD_GENERATOR);
    frame->command(CMD_RECORDER);
    ASSERT_NE(generator(), nullptr);
    ASSERT_TRUE(generator()->shown());
    ASSERT_TRUE(recorder()->shown());
    GeneratorWindow* g = generator();
    RecorderWindow* r = recorder();
    g->count_edit()->setText(QStringLiteral("5"));
    g->start_button()->setEnabled(true);
    QTest::mouseClick(g->start_button(), Qt::LeftButton);
    // The start is posted; five steps are six samples (steps 0 to 5).
    QApplication::processEvents();
    QApplication::processEvents();
    for (int i = 0; i < 400 && (project->sim_running || g->own_run()); ++i) {
        QTest::qWait(5);
    }
    ASSERT_FALSE(project->sim_running);
    const std::vector<std::string> recorded = {"Temp:6", "Druck:6", "Ventil:6", "Pumpe:6"};
    ASSERT_EQ(traces(), recorded);
    r->list()->item(1)->setSelected(true);
    g->from_edit(1)->setText(QStringLiteral("0,5"));

    // "Frei" drawn into the rule set becomes an input: a trace and a row.
    net();
    frame->command(CMD_DRAW_CONNECTION);
    net_drag(inside(var("Frei")), inside(set("R"), 2));
    settle();
    ASSERT_EQ(var("Frei")->kind, VAR_INPUT);
    EXPECT_EQ(traces().back(), "Frei:0");
    EXPECT_EQ(rows().size(), 3u);

    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(var("Frei")->kind, VAR_UNCONNECTED);
    EXPECT_EQ(generator(), g);
    EXPECT_EQ(recorder(), r);
    EXPECT_EQ(traces(), recorded);
    EXPECT_TRUE(r->list()->item(1)->isSelected());
    EXPECT_EQ(r->model().selected_count(), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Temp:", "Druck:0,5"}));

    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(recorder(), r);
    std::vector<std::string> again = recorded;
    again.push_back("Frei:0");
    EXPECT_EQ(traces(), again);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Temp:", "Druck:0,5", "Frei:"}));
}

// A run tuned while it steps: a point dragged during the run is taken back
// with Strg+Z and brought again with Strg+Y in the records the run holds,
// the project then writing the state's bytes exactly, and the run goes on;
// so is an attribute's new name.
// A step of a kind the run's locks forbid (an attribute added before the
// run, a bound changed) stays greyed, named, until the run is over.
TEST_F(UndoToolsTest, DuringARunADraggedPointIsTakenBackAndTheRunGoesOn) {
    const Bytes start = bytes_of(project);
    ASSERT_TRUE(open_variable_window(temp()));
    frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
    dialogs.then(DialogScript::answer(10, QStringLiteral("kalt"), 1));
    frame->command(CMD_NEW_MEMBER);
    settle();
    const Bytes with_cold = bytes_of(project);
    // The bounds as the variable dialog changes them.
    Variable* valve = var("Ventil");
    VariableEdit bound{nullptr, nullptr, nullptr, "2", nullptr};
    ASSERT_EQ(variable_edit_apply(project->variables, valve, bound), 0);
    announce(project, change::VariableRenamed{valve});
    settle();
    const Bytes with_bound = bytes_of(project);

    frame->command(CMD_GENERATOR);
    GeneratorWindow* g = generator();
    ASSERT_NE(g, nullptr);
    g->count_edit()->setText(QStringLiteral("1000000"));
    g->click_start();
    const auto steps_beyond = [&](std::int64_t n) {
        for (int i = 0; i < 400 && g->run().step_index() <= n; ++i) {
            QTest::qWait(5);
        }
        return g->run().step_index() > n;
    };
    ASSERT_TRUE(steps_beyond(2));
    ASSERT_EQ(project->sim_running, 1);
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig: Variable bearbeiten\tSTRG+Z"));
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(valve->upper_bound, 2.0);

    // The peak of "warm" dragged from 230 to 200 while the run steps.
    frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
    VariableWindow* w = temp_window();
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, char_height / 2));
    MemberEditor* editor = w->editor();
    Member* warm = builder::member_at(temp(), 0);
    MBPoint* peak = builder::point_at(warm->points, 2);
    QTest::mousePress(editor, Qt::LeftButton, {}, editor->device_point(peak->x, peak->y));
    for (int x = 229; x >= 200; x -= 10) {
        QTest::mouseMove(editor, editor->device_point(x, 255));
    }
    QTest::mouseRelease(editor, Qt::LeftButton, {}, editor->device_point(200, 255));
    settle();
    ASSERT_EQ(peak->x, 200);
    const Bytes dragged = bytes_of(project);
    EXPECT_TRUE(item_enabled(CMD_UNDO));
    EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig: Punkt verschieben\tSTRG+Z"));
    ASSERT_TRUE(steps_beyond(g->run().step_index() + 1));

    // Taken back into the same records: the variable window stays open,
    // the run with it.
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), with_bound);
    EXPECT_EQ(builder::member_at(temp(), 0), warm);
    EXPECT_EQ(builder::point_at(warm->points, 2), peak);
    EXPECT_EQ(peak->x, 230);
    EXPECT_EQ(temp_window(), w);
    EXPECT_EQ(project->sim_running, 1);
    EXPECT_FALSE(item_enabled(CMD_UNDO));
    EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig: Variable bearbeiten\tSTRG+Z"));
    EXPECT_TRUE(item_enabled(CMD_REDO));
    EXPECT_EQ(item_text(CMD_REDO), QStringLiteral("&Wiederherstellen: Punkt verschieben\tSTRG+Y"));
    ASSERT_TRUE(steps_beyond(g->run().step_index() + 2));
    EXPECT_TRUE(g->own_run());
    // The run computes with the points taken back: at 215 the slope to the
    // peak at 230 is not yet full, and the compiled plan gives what a walk
    // through the nodes gives.
    for (const auto& step : {simulation_step, simulation_step_walk}) {
        temp()->value_index = 215;
        ASSERT_TRUE(step(project));
        EXPECT_GT(warm->grade, 200);
        EXPECT_LT(warm->grade, 255);
    }
    const Grade walked = warm->grade;
    temp()->value_index = 215;
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(warm->grade, walked);

    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), dragged);
    EXPECT_EQ(peak->x, 200);
    ASSERT_TRUE(steps_beyond(g->run().step_index() + 1));

    // The attribute renamed in its dialog, and the name taken back.
    dialogs.then(DialogScript::answer(10, QStringLiteral("heiss"), 1));
    frame->mdi_client()->setActiveSubWindow(temp_window()->mdi_frame());
    frame->command(CMD_EDIT_MEMBER);
    settle();
    ASSERT_STREQ(warm->name, "heiss");
    EXPECT_EQ(item_text(CMD_UNDO), QStringLiteral("&Rückgängig: Attribut bearbeiten\tSTRG+Z"));
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_STREQ(warm->name, "warm");
    EXPECT_EQ(bytes_of(project), dragged);
    EXPECT_EQ(project->sim_running, 1);
    ASSERT_TRUE(steps_beyond(g->run().step_index() + 1));

    // Over, every step is there again.
    frame->command(CMD_SIM_STOP);
    ASSERT_EQ(project->sim_running, 0);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), with_bound);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), with_cold);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes_of(project), start);
}

}  // namespace
