// The variable, attribute and defuzzification dialogs: their fields and
// greyed controls, the order of the variable dialog's refusals (each
// leaving the variable untouched), the copy's new name, the method written
// at once, and what the attribute dialog accepts.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialog_script.h"
#include "foundation/memory.h"
#include "frame_fixture.h"
#include "platform/messages.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "vareditor/defuzzy_dialog.h"
#include "vareditor/member_dialog.h"
#include "vareditor/variable_dialog.h"

namespace {

using builder::Points;

class DialogTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        // Needed for its name: the refusal test types "Druck" to run into a name already taken.
        builder::variable(project, "Druck", VAR_INPUT);
        variable = builder::variable(project, "Temp", VAR_INPUT, 256, -10.0, 50.5);
        text_set(variable->unit, "K", kNameChars);
        // Not zero, so that a reset to 0 after a new resolution can be told from a value left
        // alone.
        variable->value_index = 77;
        // Two vertices 2 grid steps apart: a grid of 10 merges them.
        builder::member(variable, "kalt", {{0, 255}, {100, 255}, {102, 0}, {255, 0}});
        // The second attribute makes "warm" a used name, which the attribute dialog has to refuse
        // for "kalt" and for a new one.
        builder::member(variable, "warm");
        // The tests read the modified flag to see whether a dialog wrote something, so it has to
        // start cleared.
        clear_modified();
    }

    // Fills the five fields of the variable dialog (null: left as shown).
    static DialogScript::Entry fields(const char* name, const char* lower, const char* upper,
                                      const char* resolution) {
        return [=](QDialog* d) {
            const std::pair<int, const char*> texts[] = {
                {101, name}, {103, lower}, {104, upper}, {105, resolution}};
            // Typed as the user types: select what is there, type over it.
            for (const auto& [id, text] : texts) {
                if (text) {
                    auto* edit = find_control<QLineEdit>(d, id);
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(edit, Qt::Key_Backspace);
                    QTest::keyClicks(edit, QString::fromUtf8(text));
                }
            }
        };
    }

    // The variable's fields and points, to check that a refusal left it as
    // it was.
    std::string snapshot(const Variable* v) const {
        // std::to_string writes six decimals, so a bound of 50.5 reads 50.500000 here and a
        // smaller change than that would not show.
        std::string s = std::string(v->name) + "|" + v->unit + "|" +
                        std::to_string(v->lower_bound) + "|" + std::to_string(v->upper_bound) +
                        "|" + std::to_string(v->resolution) + "|" + std::to_string(v->step) + "|" +
                        std::to_string(v->value_index);
        // Attributes and points are written in list order, so a changed order shows up as well as
        // a changed value.
        for (Member* m : objlist_items<Member>(v->members)) {
            s += std::string("|") + m->name;
            for (MBPoint* p : objlist_items<MBPoint>(m->points)) {
                s += " " + std::to_string(p->x) + "," + std::to_string(p->y);
            }
        }
        return s;
    }

    // Steps run in the order they were queued, and each receives the dialog it has to act on. A
    // step may answer a dialog opened by the step before it.
    DialogScript dialogs;
    // Points into the project's list; the tests change it but do not free it.
    Variable* variable = nullptr;
};

TEST_F(DialogTest, VariableDialogShowsTheVariable) {
    QString caption;
    std::vector<QString> texts;
    // Starts as true so that the test fails if the step never runs, since false is expected.
    bool ok_enabled = true;
    dialogs.then([&](QDialog* d) {
        caption = d->windowTitle();
        for (int id = 101; id <= 105; ++id) {
            texts.push_back(find_control<QLineEdit>(d, id)->text());
        }
        // Without a name (or any of the numbers) OK is greyed; the unit may
        // stay empty.
        find_control<QLineEdit>(d, 102)->clear();
        // Both name and unit are empty now. Filling in the name alone turns OK on again, which
        // shows that the empty unit was not what held it back.
        find_control<QLineEdit>(d, 101)->clear();
        ok_enabled = find_control<QPushButton>(d, 1)->isEnabled();
        find_control<QLineEdit>(d, 101)->setText(QStringLiteral("Temp"));
        EXPECT_TRUE(find_control<QPushButton>(d, 1)->isEnabled());
        // The name is back, so the empty resolution alone must grey OK.
        find_control<QLineEdit>(d, 105)->clear();
        EXPECT_FALSE(find_control<QPushButton>(d, 1)->isEnabled());
        // No data-source dialog is registered.
        EXPECT_FALSE(find_control<QPushButton>(d, 106)->isEnabled());
        DialogScript::click(2)(d);
    });
    EXPECT_FALSE(edit_variable(frame.get(), project, variable));
    EXPECT_EQ(caption, QStringLiteral("Variable bearbeiten"));
    EXPECT_EQ(texts, (std::vector<QString>{"Temp", "K", "-10", "50.5", "256"}));
    EXPECT_FALSE(ok_enabled);
    // The unit field was emptied before Cancel, so "K" shows that edits stay in the dialog until
    // OK.
    EXPECT_STREQ(variable->unit, "K");
}

TEST_F(DialogTest, VariableDialogRefusesInItsOrderAndLeavesTheVariableAlone) {
    struct Case {
        const char* name;
        const char* lower;
        const char* upper;
        const char* resolution;
        const char* message;
    } cases[] = {
        // All three wrong: the name comes first, then the bounds, then the
        // resolution.
        {"Druck", "5", "5", "1", "Es existiert bereits eine Variable mit diesem Namen."},
        {"Neu", "5", "5", "1", "Die untere Intervallgrenze muß\nunter der oberen liegen."},
        {"Neu", "9", "1", "40000", "Die untere Intervallgrenze muß\nunter der oberen liegen."},
        {"Neu", "0", "1", "1", "Die Auflösung muß im Bereich von 2 bis 32767 liegen."},
        {"Neu", nullptr, nullptr, "0", "Die Auflösung muß im Bereich von 2 bis 32767 liegen."},
        {"Neu", nullptr, nullptr, "40000", "Die Auflösung muß im Bereich von 2 bis 32767 liegen."},
        {"Neu", "0", "1", "10",
         "Die Zugehörigkeitsfunktion \"kalt\"\nkann nicht an die neue Auflösung angepaßt "
         "werden.\nVermutlich ist die Auflösung zu gering."},
        // What is no number is refused, not read as 0.
        {"Neu", "abc", nullptr, "1", "Die Intervallgrenzen müssen Zahlen sein."},
        {"Neu", nullptr, "9,5 kg", nullptr, "Die Intervallgrenzen müssen Zahlen sein."},
    };
    const std::string before = snapshot(variable);
    for (const Case& c : cases) {
        boxes.clear();
        bool still_open = false;
        dialogs.then([&](QDialog* d) {
            fields(c.name, c.lower, c.upper, c.resolution)(d);
            find_control<QPushButton>(d, 1)->click();
            still_open = d->isVisible();
            DialogScript::click(2)(d);
        });
        EXPECT_FALSE(edit_variable(frame.get(), project, variable));
        EXPECT_TRUE(still_open) << c.message;
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(snapshot(variable), before) << c.message;
        EXPECT_FALSE(get_modified()) << c.message;
    }
}

TEST_F(DialogTest, VariableDialogWritesWhatChanged) {
    struct Case {
        const char* what;
        const char* name;
        const char* lower;
        const char* upper;
        const char* resolution;
        const char* expected;  // name|lower|upper|resolution|value index|first curve
    } cases[] = {
        // Only the name: no rescaling, the value stays.
        {"name", "Innen", nullptr, nullptr, nullptr, "Innen|-10|50.5|256|77|0 100 102 255"},
        // The whole 15 characters of a name are taken.
        {"long name", "Außentemperatur", nullptr, nullptr, nullptr,
         "Außentemperatur|-10|50.5|256|77|0 100 102 255"},
        // Only the resolution: points scaled by 511/255, the value back to 0.
        {"resolution", nullptr, nullptr, nullptr, "512", "Temp|-10|50.5|512|0|0 200 204 511"},
        {"bounds", nullptr, "0", "100", nullptr, "Temp|0|100|256|77|0 100 102 255"},
        // A decimal comma, as a German keyboard gives it.
        {"comma", nullptr, "-0,5", "9,5", nullptr, "Temp|-0.5|9.5|256|77|0 100 102 255"},
        {"smallest grid", nullptr, nullptr, nullptr, "2", ""},
        {"largest grid", nullptr, nullptr, nullptr, "32767",
         "Temp|-10|50.5|32767|0|0 12849 13106 32766"},
    };
    for (const Case& c : cases) {
        Variable* v = builder::variable(project, "Temp2", VAR_INPUT, 256, -10.0, 50.5);
        text_set(v->name, "Temp", kNameChars);  // the same name as the fixture's: unchanged
        v->value_index = 77;
        const bool tiny = std::string(c.what) == "smallest grid";
        builder::member(
            v, "kalt",
            tiny ? Points{{0, 255}, {255, 0}} : Points{{0, 255}, {100, 255}, {102, 0}, {255, 0}});
        clear_modified();
        dialogs.then([&](QDialog* d) {
            fields(c.name, c.lower, c.upper, c.resolution)(d);
            DialogScript::click(1)(d);
        });
        ASSERT_TRUE(edit_variable(frame.get(), project, v)) << c.what << ": " << box_texts()[0];
        std::string got = std::string(v->name) + "|" + bound_text(v->lower_bound) + "|" +
                          bound_text(v->upper_bound) + "|" + std::to_string(v->resolution) + "|" +
                          std::to_string(v->value_index) + "|";
        std::string curve;
        for (MBPoint* p : objlist_items<MBPoint>(builder::member_at(v, 0)->points)) {
            curve += (curve.empty() ? "" : " ") + std::to_string(p->x);
        }
        got += curve;
        if (!tiny) {
            EXPECT_EQ(got, c.expected) << c.what;
        } else {
            EXPECT_EQ(v->resolution, 2);
            EXPECT_EQ(curve, "0 1");
        }
        EXPECT_DOUBLE_EQ(v->step, (v->upper_bound - v->lower_bound) / (v->resolution - 1))
            << c.what;
        EXPECT_TRUE(get_modified()) << c.what;
        objlist_remove(project->variables, v);
        variable_free(v);
    }
    EXPECT_TRUE(boxes.empty());
}

// The same bounds, 5 and 5, are refused when typed in. Here only the name is edited, so the check
// does not run and a variable already in this state can still be renamed.
TEST_F(DialogTest, UnchangedEqualBoundsAreNotChecked) {
    variable->lower_bound = 5.0;
    variable->upper_bound = 5.0;
    dialogs.then(DialogScript::answer(101, QStringLiteral("Gleich"), 1));
    EXPECT_TRUE(edit_variable(frame.get(), project, variable));
    EXPECT_STREQ(variable->name, "Gleich");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DialogTest, ACopyNeedsANewName) {
    Variable* copy = variable_copy(variable);
    ASSERT_NE(copy, nullptr);
    // The copy is in the list, still with its source's name, before the dialog opens.
    ASSERT_TRUE(objlist_append(project->variables, copy));
    QString caption;
    QString shown;
    bool still_open = false;
    dialogs.then([&](QDialog* d) {
        caption = d->windowTitle();
        shown = find_control<QLineEdit>(d, 101)->text();
        // OK with the name as shown: edit_variable would accept an unedited name, but a copy is
        // refused until its name differs. The dialog stays open, so the same step goes on to
        // answer it again.
        DialogScript::click(1)(d);
        still_open = d->isVisible();
        DialogScript::answer(101, QStringLiteral("Temp 2"), 1)(d);
    });
    EXPECT_TRUE(copy_variable(frame.get(), project, copy));
    EXPECT_EQ(caption, QStringLiteral("Variable kopieren"));
    EXPECT_EQ(shown, QStringLiteral("Temp"));
    EXPECT_TRUE(still_open);
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"Es existiert bereits eine Variable mit diesem Namen."});
    EXPECT_STREQ(copy->name, "Temp 2");
    EXPECT_STREQ(variable->name, "Temp");
}

TEST_F(DialogTest, TheMethodStaysWhenTheVariableDialogIsCancelled) {
    variable->defuzzify_method = DEFUZZ_COG;
    std::vector<bool> checked;
    // Three steps for two nested dialogs: this one opens the method dialog from the variable
    // dialog, the next answers it, and the last cancels the variable dialog, which is in front
    // again.
    dialogs.then(DialogScript::click(107));
    dialogs.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Defuzzifizierung"));
        for (int id : {301, 302, 303}) {
            checked.push_back(find_control<QRadioButton>(d, id)->isChecked());
        }
        find_control<QRadioButton>(d, 303)->click();
        DialogScript::click(1)(d);
    });
    dialogs.then(DialogScript::click(2));
    EXPECT_FALSE(edit_variable(frame.get(), project, variable));
    EXPECT_EQ(checked, (std::vector<bool>{true, false, false}));
    // OK in the inner dialog has already written the method, and the outer Cancel does not take it
    // back. So false from edit_variable does not mean that the variable is unchanged.
    EXPECT_EQ(variable->defuzzify_method, DEFUZZ_MAX_RIGHT);
    EXPECT_TRUE(get_modified());
}

// Buttons 301, 302 and 303 stand for DEFUZZ_COG, DEFUZZ_MAX_LEFT and DEFUZZ_MAX_RIGHT. The cases
// check both directions: the method decides which button is on, and OK writes the method of the
// chosen one.
TEST_F(DialogTest, DefuzzyDialogMapsItsButtons) {
    struct Case {
        std::int16_t before;
        int click;  // 0: OK with what is shown
        std::int16_t after;
    } cases[] = {
        {DEFUZZ_MAX_LEFT, 0, DEFUZZ_MAX_LEFT},
        {DEFUZZ_MAX_RIGHT, 301, DEFUZZ_COG},
        {DEFUZZ_COG, 302, DEFUZZ_MAX_LEFT},
        // An unknown method turns no button on; OK then means left priority.
        {7, 0, DEFUZZ_MAX_LEFT},
    };
    for (const Case& c : cases) {
        variable->defuzzify_method = c.before;
        dialogs.then([&](QDialog* d) {
            if (c.before == 7) {
                for (int id : {301, 302, 303}) {
                    EXPECT_FALSE(find_control<QRadioButton>(d, id)->isChecked());
                }
            }
            if (c.click) {
                find_control<QRadioButton>(d, c.click)->click();
            }
            DialogScript::click(1)(d);
        });
        EXPECT_EQ(defuzzify_dialog(frame.get(), variable), 1);
        EXPECT_EQ(variable->defuzzify_method, c.after) << c.before << " " << c.click;
    }
    // "Abbrechen" writes nothing.
    dialogs.then([](QDialog* d) {
        find_control<QRadioButton>(d, 301)->click();
        DialogScript::click(2)(d);
    });
    // The last case left DEFUZZ_MAX_LEFT and button 301 would give DEFUZZ_COG, so a choice written
    // in spite of Cancel would show.
    EXPECT_EQ(defuzzify_dialog(frame.get(), variable), 0);
    EXPECT_EQ(variable->defuzzify_method, DEFUZZ_MAX_LEFT);
}

TEST_F(DialogTest, ANewVariableIsAddedOnlyOnOk) {
    const int count = objlist_count(project->variables);
    // Memory is counted along with the list: after Cancel, whatever was allocated for the new
    // variable must have been released.
    const std::int32_t blocks = mem_stats().used_blocks;
    std::vector<QString> texts;
    dialogs.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Neue Variable"));
        for (int id = 101; id <= 105; ++id) {
            texts.push_back(find_control<QLineEdit>(d, id)->text());
        }
        EXPECT_FALSE(find_control<QPushButton>(d, 1)->isEnabled());
        // A valid name is typed before Cancel, so it is the button and not an empty name that
        // keeps the variable out.
        DialogScript::answer(101, QStringLiteral("Neu"), 2)(d);
    });
    EXPECT_EQ(new_variable(frame.get(), project), nullptr);
    EXPECT_EQ(texts, (std::vector<QString>{"", "", "0", "100", "256"}));
    EXPECT_EQ(objlist_count(project->variables), count);
    EXPECT_EQ(mem_stats().used_blocks, blocks);

    dialogs.then(DialogScript::answer(101, QStringLiteral("Neu"), 1));
    Variable* made = new_variable(frame.get(), project);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(objlist_last(project->variables), made);
    EXPECT_STREQ(made->name, "Neu");
    EXPECT_EQ(made->resolution, 256);
    EXPECT_DOUBLE_EQ(made->step, 100.0 / 255);
}

TEST_F(DialogTest, TheWindowIsToldWhatItShowsChanged) {
    std::vector<std::string> log;
    auto* window = new LogWindow("V", &log);
    // The variable dialog finds the window to notify through this handle.
    variable->window = window->handle();
    // The order matters: 256 equals the fixture's resolution, and only the second case changes it.
    // 300 is fine enough to keep the points at 100 and 102 apart, at 117.3 and 119.6 before
    // rounding, so it is accepted.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"256", {}},  // nothing changed
        {"300", {"V:" + std::to_string(UM_VARIABLE_REDRAW)}},
    };
    for (const auto& [resolution, expected] : cases) {
        log.clear();
        dialogs.then([&](QDialog* d) {
            fields(nullptr, nullptr, nullptr, resolution)(d);
            DialogScript::click(1)(d);
        });
        EXPECT_TRUE(edit_variable(frame.get(), project, variable));
        // The whole log is compared, so a second redraw message would fail too.
        EXPECT_EQ(log, expected) << resolution;
    }
    // Cleared before the window is deleted, so that the variable does not keep a handle to a
    // window that is gone.
    variable->window = nullptr;
    delete window;
}

TEST_F(DialogTest, LockedFieldsAndTheDataSourceButtonAreGreyed) {
    int sources = 0;
    ScopedWindowKinds kinds;
    kinds.kinds().data_source_dialog = [&](QWidget*, Variable* v) {
        EXPECT_EQ(v, variable);
        ++sources;
        return 1;
    };
    struct Case {
        const char* what;
        std::uint8_t own_locks;
        bool running;
        std::vector<int> greyed;
    } cases[] = {
        {"free", 0, false, {}},
        // A run locks the bounds and the resolution and takes the data
        // source; names and the method stay editable.
        {"running", 0, true, {103, 104, 105, 106}},
        {"own bits", VAR_LOCK_NAME | VAR_LOCK_UNIT | VAR_LOCK_DEFUZZ, false, {101, 102, 107}},
    };
    for (const Case& c : cases) {
        variable->lock_flags = c.own_locks;
        set_sim_locks(c.running);
        project->sim_running = c.running;
        std::vector<int> greyed;
        dialogs.then([&](QDialog* d) {
            for (int id : {101, 102, 103, 104, 105, 106, 107}) {
                if (!find_control<QWidget>(d, id)->isEnabled()) {
                    greyed.push_back(id);
                }
            }
            if (find_control<QPushButton>(d, 106)->isEnabled()) {
                DialogScript::click(106)(d);
            }
            DialogScript::click(2)(d);
        });
        edit_variable(frame.get(), project, variable);
        EXPECT_EQ(greyed, c.greyed) << c.what;
    }
    EXPECT_EQ(sources, 2);
    set_sim_locks(false);
    project->sim_running = 0;
    variable->lock_flags = 0;
}

TEST_F(DialogTest, AttributeNamesMustDifferFromTheOthers) {
    Member* kalt = builder::member_at(variable, 0);
    // The own name is fine.
    dialogs.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Attribut bearbeiten"));
        EXPECT_EQ(find_control<QLineEdit>(d, 10)->text(), QStringLiteral("kalt"));
        DialogScript::click(1)(d);
    });
    EXPECT_TRUE(edit_member_dialog(frame.get(), kalt));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(get_modified());  // nothing typed

    // Another attribute's name: a beep, error 51, the dialog stays.
    const int beeps = platform.beeps;
    bool still_open = false;
    dialogs.then([&](QDialog* d) {
        DialogScript::answer(10, QStringLiteral("warm"), 1)(d);
        still_open = d->isVisible();
        DialogScript::answer(10, QStringLiteral("eisig kalt 1234"), 1)(d);
    });
    EXPECT_TRUE(edit_member_dialog(frame.get(), kalt));
    EXPECT_TRUE(still_open);
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_EQ(box_texts(), std::vector<std::string>{
                               "Es existiert bereits eine Zugehörigkeitsfunktion\nmit diesem "
                               "Namen."});
    EXPECT_STREQ(kalt->name, "eisig kalt 1234");  // all 15 characters
    EXPECT_TRUE(get_modified());

    // A new one may not take a used name either; its curve lies flat.
    boxes.clear();
    // The first answer is refused and leaves the dialog open, so the second can follow in the same
    // step. That makes one box in all.
    dialogs.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Neues Attribut"));
        EXPECT_FALSE(find_control<QPushButton>(d, 1)->isEnabled());
        DialogScript::answer(10, QStringLiteral("warm"), 1)(d);
        DialogScript::answer(10, QStringLiteral("lau"), 1)(d);
    });
    Member* made = new_member_dialog(frame.get(), variable);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_STREQ(made->name, "lau");
    EXPECT_EQ(made->colour_index, 3);
    // The flat curve runs from the first to the last grid index, 0 to 255 for a resolution of 256,
    // at height 0.
    const Points expected{{0, 0}, {255, 0}};
    Points got;
    for (MBPoint* p : objlist_items<MBPoint>(made->points)) {
        got.emplace_back(p->x, p->y);
    }
    EXPECT_EQ(got, expected);
    // The new attribute is handed to the caller and not added to the variable, so this test has to
    // free it.
    member_free(made);

    // Cancelled: nothing.
    dialogs.then(DialogScript::answer(10, QStringLiteral("lau"), 2));
    EXPECT_EQ(new_member_dialog(frame.get(), variable), nullptr);
}

TEST_F(DialogTest, ALockedAttributeNameIsGreyed) {
    Member* kalt = builder::member_at(variable, 0);
    kalt->lock_flags = MEMBER_LOCK_NAME;
    // Starts as true, so a step that never runs cannot pass for a greyed field.
    bool enabled = true;
    dialogs.then([&](QDialog* d) {
        enabled = find_control<QLineEdit>(d, 10)->isEnabled();
        DialogScript::click(2)(d);
    });
    edit_member_dialog(frame.get(), kalt);
    EXPECT_FALSE(enabled);
    kalt->lock_flags = 0;
}

}  // namespace
