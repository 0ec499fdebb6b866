// The rule-set dialog and the weight and gamma dialogs, typed into with
// real key events: what they show, what they grey, what OK writes, which
// values they refuse, and that "Abbrechen" leaves the model alone.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "ruleeditors/ruleset_dialog.h"
#include "ruleeditors/weight_dialog.h"
#include "support/project_builder.h"

namespace {

// Types a text key by key; letters beyond ASCII come as the text of a key
// without a key code, as a keyboard layout sends them.
void type_text(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        // 'ü' is U+00FC and takes the other branch; keyClick with a char is meant for ASCII.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(w, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

// Replaces the edit's text by typing, as a user does after selecting it all.
void type_into(QDialog* d, int id, const QString& text) {
    auto* edit = find_control<QLineEdit>(d, id);
    edit->setFocus();
    edit->selectAll();
    // On an edit that is already empty this does nothing. With an empty text the edit stays empty
    // afterwards, which is how a test clears it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    type_text(edit, text);
}

// A click on a radio button's mark (its middle may lie beyond the label).
void choose(QDialog* d, int id) {
    auto* b = find_control<QRadioButton>(d, id);
    // The mark is about as wide as the button is high. For a button of 200 by 20 pixels the click
    // goes to (10, 10), not to the middle at (100, 10).
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->height() / 2, b->height() / 2));
}

void press(QDialog* d, int id) {
    // A disabled button ignores the click. The dialog then stays open, so a script must press a
    // button that is enabled to end it.
    QTest::mouseClick(find_control<QPushButton>(d, id), Qt::LeftButton);
}

// Each test starts with a rule set without rules, x going in and z coming out, and with a project
// that counts as unchanged.
class RuleSetDialogTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        x = builder::variable(project, "x", {"x1", "x2"});
        z = builder::variable(project, "z", {"z1"});
        rules = builder::rule_set(project, "Regeln", {x}, {z});
        // Building the project may mark it as modified. Cleared here, the mark later tells what
        // the dialog did and nothing else.
        clear_modified();
    }

    // The four mode buttons: 'X' checked, 'o' enabled, '-' greyed.
    static std::string modes(QDialog* d) {
        std::string s;
        // The ids follow the order network, matrix, text, table, so "oXoo" means that the matrix
        // is chosen and the other three can be.
        for (int id = 101; id <= 104; ++id) {
            auto* b = find_control<QRadioButton>(d, id);
            // Checked is looked at first: an 'X' does not tell whether that button is enabled.
            s += b->isChecked() ? 'X' : (b->isEnabled() ? 'o' : '-');
        }
        return s;
    }

    DialogScript dialogs;
    Variable* x = nullptr;
    Variable* z = nullptr;
    RuleSet* rules = nullptr;
};

TEST_F(RuleSetDialogTest, NewRuleSetNeedsANameAndStartsAsMatrix) {
    std::string shown;
    // Starts as true so that the check below fails if the script never ran.
    bool ok_without_name = true;
    dialogs.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Neue Regelmenge"));
        EXPECT_TRUE(find_control<QLineEdit>(d, 100)->text().isEmpty());
        ok_without_name = find_control<QPushButton>(d, 1)->isEnabled();
        // Read before the script clicks a button itself, so it holds the state the dialog opened
        // with.
        shown = modes(d);
        // 20 characters typed, 14 kept.
        type_into(d, 100, QStringLiteral("Füllstandsregelung12"));
        choose(d, 103);
        press(d, 1);
    });
    const int before = objlist_count(project->rule_sets);
    RuleSet* made = new_ruleset_dialog(frame.get(), project);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(ok_without_name);
    EXPECT_EQ(shown, "oXoo");
    // The limit counts characters, not bytes: these 14 characters take 15 bytes in UTF-8, because
    // 'ü' needs two.
    EXPECT_STREQ(made->name, "Füllstandsrege");
    EXPECT_EQ(made->edit_mode, EDIT_TEXT);
    EXPECT_EQ(objlist_count(project->rule_sets), before + 1);
    EXPECT_EQ(objlist_last(project->rule_sets), made);
    EXPECT_TRUE(get_modified());

    // Cancelled: nothing is added, nothing marked.
    clear_modified();
    dialogs.then([&](QDialog* d) {
        type_into(d, 100, QStringLiteral("Weg"));
        press(d, 2);
    });
    EXPECT_EQ(new_ruleset_dialog(frame.get(), project), nullptr);
    // The one more is the rule set made in the first half; the cancelled one must not have been
    // added.
    EXPECT_EQ(objlist_count(project->rule_sets), before + 1);
    EXPECT_FALSE(get_modified());
}

// Matrix and table are greyed for rules they cannot show; a mode the rules
// cannot be shown in becomes the network plan before the dialog opens.
TEST_F(RuleSetDialogTest, EditGreysTheViewsThatCannotShowTheRules) {
    FuzzyOp* x1 = builder::node(rules, x, "x1");
    FuzzyOp* z1 = builder::node(rules, z, "z1");
    const struct {
        const char* what;
        bool direct_rule;  // x1 -> z1 without an operator
        std::int16_t mode;
        const char* shown;
        std::int16_t mode_on_cancel;
    } cases[] = {
        {"matrix", false, EDIT_MATRIX, "oXoo", EDIT_MATRIX},
        {"table", false, EDIT_TABLE, "oooX", EDIT_TABLE},
        {"text", false, EDIT_TEXT, "ooXo", EDIT_TEXT},
        {"direct rule in a matrix", true, EDIT_MATRIX, "X-o-", EDIT_NETWORK},
        {"direct rule in a table", true, EDIT_TABLE, "X-o-", EDIT_NETWORK},
        {"direct rule as text", true, EDIT_TEXT, "o-X-", EDIT_TEXT},
    };
    // A greyed view says why.
    const QString direct = QStringLiteral("Eine Regel hat nur eine Bedingung");
    for (const auto& c : cases) {
        if (c.direct_rule) {
            ASSERT_EQ(node_link(z1, x1), MODEL_OK);
        }
        rules->edit_mode = c.mode;
        std::string shown;
        dialogs.then([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Regelmenge bearbeiten"));
            EXPECT_EQ(find_control<QLineEdit>(d, 100)->text(), QStringLiteral("Regeln"));
            shown = modes(d);
            for (int id : {102, 104}) {
                EXPECT_EQ(find_control<QRadioButton>(d, id)->toolTip(),
                          c.direct_rule ? direct : QString())
                    << c.what;
            }
            press(d, 2);
        });
        EXPECT_FALSE(edit_ruleset_dialog(frame.get(), project, rules)) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(rules->edit_mode, c.mode_on_cancel) << c.what;
        EXPECT_FALSE(get_modified()) << c.what;
        if (c.direct_rule) {
            ASSERT_EQ(node_unlink(z1, x1), MODEL_OK);
        }
    }
}

TEST_F(RuleSetDialogTest, EditMarksTheProjectOnlyWhenSomethingChanged) {
    const struct {
        const char* what;
        const char* name;  // null: left as shown
        int button;        // 0: left as shown
        const char* name_after;
        std::int16_t mode_after;
        bool modified;
    } cases[] = {
        {"unchanged", nullptr, 0, "Regeln", EDIT_NETWORK, false},
        {"renamed", "Neu", 0, "Neu", EDIT_NETWORK, true},
        {"other view", nullptr, 102, "Regeln", EDIT_MATRIX, true},
    };
    for (const auto& c : cases) {
        // Name, mode and mark are set again for each case; otherwise "Neu" from the second case
        // would reach the third.
        text_set(rules->name, "Regeln", kNameChars);
        rules->edit_mode = EDIT_NETWORK;
        clear_modified();
        dialogs.then([&](QDialog* d) {
            if (c.name) {
                type_into(d, 100, QString::fromUtf8(c.name));
            }
            if (c.button) {
                choose(d, c.button);
            }
            press(d, 1);
        });
        // The result says that OK was pressed, not that something changed: the unchanged case
        // gives true as well.
        EXPECT_TRUE(edit_ruleset_dialog(frame.get(), project, rules)) << c.what;
        EXPECT_STREQ(rules->name, c.name_after) << c.what;
        EXPECT_EQ(rules->edit_mode, c.mode_after) << c.what;
        // The mark is compared with 0 first, so that a bool meets a bool.
        EXPECT_EQ(get_modified() != 0, c.modified) << c.what;
    }
    // A name of the whole 15 characters, as a file may hold it, survives an
    // unchanged OK.
    text_set(rules->name, "Außentemperatur", kNameChars);
    dialogs.then([&](QDialog* d) { press(d, 1); });
    EXPECT_TRUE(edit_ruleset_dialog(frame.get(), project, rules));
    // Typing stops at 14 characters. If that limit also cut the name when the dialog loads it, OK
    // would write back "Außentemperatu".
    EXPECT_STREQ(rules->name, "Außentemperatur");
}

// Runs the same tests on both dialogs, which share their control ids: 101 for the value, 1 for OK
// and 2 for cancelling. Title, message and operator type are picked by the parameter.
class ParamDialogTest : public RuleSetDialogTest,
                        public ::testing::WithParamInterface<bool /* gamma */> {
  protected:
    bool run(FuzzyOp* op) {
        return GetParam() ? gamma_dialog(frame.get(), op) : weight_dialog(frame.get(), op);
    }
    const char* range_error() const {
        return GetParam() ? "Gamma muß zwischen 0.0 und 1.0 liegen."
                          : "Der Gewichtungsfaktor muß zwischen 0.0 und 1.0 liegen.";
    }
};

TEST_P(ParamDialogTest, AcceptsZeroToOneWithAPointOrAComma) {
    FuzzyOp* op = ruleset_add_operator(rules, GetParam() ? OP_GAMMA : OP_WEIGHT, 0.5);
    ASSERT_NE(op, nullptr);
    const struct {
        const char* typed;
        double param;
    } cases[] = {
        {"0", 0.0}, {"1", 1.0}, {"0.25", 0.25}, {"0,5", 0.5}, {"1.0", 1.0}, {" .5", 0.5},
    };
    for (const auto& c : cases) {
        op->param = 0.75;
        clear_modified();
        dialogs.then([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), GetParam() ? QStringLiteral("Gamma Operator")
                                                   : QStringLiteral("Gewichtungsfaktor"));
            auto* edit = find_control<QLineEdit>(d, 101);
            EXPECT_EQ(edit->text(), QStringLiteral("0.750"));
            EXPECT_EQ(edit->selectedText(), QStringLiteral("0.750"));
            // Typing replaces the selected value.
            type_text(edit, QString::fromUtf8(c.typed));
            press(d, 1);
        });
        EXPECT_TRUE(run(op)) << c.typed;
        EXPECT_EQ(op->param, c.param) << c.typed;
        EXPECT_EQ(get_modified() != 0, c.param != 0.75) << c.typed;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_P(ParamDialogTest, RefusesValuesOutsideTheRangeAndCancelKeepsTheNode) {
    FuzzyOp* op = ruleset_add_operator(rules, GetParam() ? OP_GAMMA : OP_WEIGHT, 0.5);
    ASSERT_NE(op, nullptr);
    // What is no number gets the range's message too, instead of being 0.
    for (const char* typed : {"1.0005", "-0.001", "2", "1e999", "abc", "0,5x"}) {
        boxes.clear();
        clear_modified();
        bool still_open = false;
        QString kept;
        dialogs.then([&](QDialog* d) {
            type_into(d, 101, QString::fromUtf8(typed));
            press(d, 1);
            still_open = d->isVisible();
            kept = find_control<QLineEdit>(d, 101)->text();
            press(d, 2);
        });
        EXPECT_FALSE(run(op)) << typed;
        EXPECT_TRUE(still_open) << typed;
        EXPECT_EQ(kept, QString::fromUtf8(typed));
        EXPECT_EQ(box_texts(), std::vector<std::string>{range_error()}) << typed;
        EXPECT_EQ(op->param, 0.5) << typed;
        EXPECT_FALSE(get_modified()) << typed;
    }

    // An empty edit greys OK.
    bool ok_enabled = true;
    dialogs.then([&](QDialog* d) {
        type_into(d, 101, QString());
        ok_enabled = find_control<QPushButton>(d, 1)->isEnabled();
        type_into(d, 101, QStringLiteral("0.3"));
        EXPECT_TRUE(find_control<QPushButton>(d, 1)->isEnabled());
        press(d, 2);
    });
    EXPECT_FALSE(run(op));
    EXPECT_FALSE(ok_enabled);
    EXPECT_EQ(op->param, 0.5);
    EXPECT_FALSE(run(nullptr));
}

// Bool() yields false and then true, false being the weight dialog.
INSTANTIATE_TEST_SUITE_P(WeightAndGamma, ParamDialogTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Gamma" : "Weight"; });

}  // namespace
