// The rule text window and the rule table, driven with real key and mouse
// events: the text and its button, the font, the run lock; the table's rows,
// scrolling past fifteen rules, repainting after a rename and closing on a
// deletion.

#include <QApplication>
#include <QFontInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <set>

#include "engine/operators.h"
#include "engine/quiet_eval.h"
#include "rule_views_fixture.h"
#include "ruleeditors/activity_feed.h"
#include "ruleeditors/activity_marks.h"
#include "ruleeditors/rule_table_window.h"
#include "ruleeditors/rule_text_window.h"
#include "ruletext/ruletext_apply.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace {

class RuleTextWindowTest : public RuleViewsFixture {
  protected:
    // Gives null when the window does not open or is of another type, so the tests assert the
    // result before they use it.
    RuleTextWindow* open_text() { return open<RuleTextWindow>(EDIT_TEXT); }
    void click_apply(RuleTextWindow* tw) { QTest::mouseClick(tw->apply_button(), Qt::LeftButton); }
    // Replaces the whole text by typing.
    static void retype(RuleTextWindow* tw, const QString& text) {
        tw->edit()->setFocus();
        tw->edit()->selectAll();
        QTest::keyClick(tw->edit(), Qt::Key_Delete);
        for (const QChar c : text) {
            if (c == QLatin1Char('\n')) {
                QTest::keyClick(tw->edit(), Qt::Key_Return);
            } else if (c == QLatin1Char('\t')) {
                QTest::keyClick(tw->edit(), Qt::Key_Tab);
            } else {
                // toLatin1 gives 0 for a character outside Latin-1, so the texts passed in must do
                // without such letters.
                QTest::keyClick(tw->edit(), c.toLatin1());
            }
        }
    }
};

TEST_F(RuleTextWindowTest, AnEmptyRuleSetOpensEmptyAndTheTextIsFixedWidth) {
    RuleTextWindow* tw = open_text();
    ASSERT_NE(tw, nullptr);
    EXPECT_EQ(frame->installed_menu(), MenuKind::RuleText);
    EXPECT_TRUE(frame->command_available(CMD_FONT));
    EXPECT_TRUE(tw->edit()->toPlainText().isEmpty());
    EXPECT_EQ(tw->edit()->objectName(), QStringLiteral("id100"));
    EXPECT_EQ(tw->apply_button()->text(), QStringLiteral("Übernehmen"));
    EXPECT_FALSE(tw->apply_button()->isEnabled());
    EXPECT_TRUE(QFontInfo(tw->edit()->font()).fixedPitch());
    // Activated, the text has the focus.
    EXPECT_TRUE(tw->edit()->hasFocus());
    // A long paste goes in whole.
    tw->edit()->insertPlainText(QString(100005, QLatin1Char('a')));
    EXPECT_EQ(tw->edit()->toPlainText().size(), 100005);
    EXPECT_EQ(platform.beeps, 0);
}

// Four inputs of seven attributes and all 2 401 rules over them: a text
// of about 200 000 characters.
TEST_F(RuleTextWindowTest, AllRulesOfALargeSetAreShownAndAppliedWhole) {
    const std::vector<const char*> names = {"a", "b", "c", "d", "e", "f", "g"};
    std::vector<Variable*> in;
    for (const char* name : {"p", "q", "s", "t"}) {
        in.push_back(builder::variable(project, name, names));
    }
    r = builder::rule_set(project, "Gross", {in[0], in[1], in[2], in[3]}, {z});
    for (int k = 0; k < 2401; ++k) {
        builder::rule(
            r, OP_AND,
            {m(in[0], k % 7), m(in[1], k / 7 % 7), m(in[2], k / 49 % 7), m(in[3], k / 343)},
            m(z, k % 2));
    }
    builder::set_kinds(project);
    RuleTextWindow* tw = open_text();
    ASSERT_NE(tw, nullptr);
    const QString text = tw->edit()->toPlainText();
    EXPECT_EQ(text.count(QStringLiteral("WENN ")), 2401);
    EXPECT_EQ(text.count(QStringLiteral("DANN ")), 2401);

    // A blank typed and taken back leaves the text as generated; applied,
    // every rule comes back, and none stands in the plan's corner.
    tw->edit()->setFocus();
    tw->edit()->moveCursor(QTextCursor::End);
    QTest::keyClick(tw->edit(), Qt::Key_Space);
    ASSERT_TRUE(tw->apply_button()->isEnabled());
    click_apply(tw);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(operators(), 2401);
    int in_corner = 0;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        in_corner += n->col == 0 && n->row == 0 ? 1 : 0;
    }
    EXPECT_EQ(in_corner, 0);
    // Made again, the text says the same rules; the conditions may come
    // in another order, which follows the places in the plan.
    frame->close_project_windows();
    tw = open_text();
    ASSERT_NE(tw, nullptr);
    const auto rules = [](const QString& t) {
        QStringList list;
        for (const QString& rule : t.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            const QStringList parts = rule.split(QStringLiteral("\n\tDANN "));
            QStringList conditions = parts.front().mid(5).split(QStringLiteral(" UND "));
            conditions.sort();
            list << conditions.join(QLatin1Char(' ')) + QStringLiteral(" -> ") + parts.back();
        }
        list.sort();
        return list;
    };
    EXPECT_EQ(rules(tw->edit()->toPlainText()), rules(text));
}

TEST_F(RuleTextWindowTest, TheButtonFollowsEditsAndApplyRebuildsTheRules) {
    builder::rule(r, OP_AND, {m(x, 0), m(y, 1)}, m(z, 0));
    RuleTextWindow* tw = open_text();
    ASSERT_NE(tw, nullptr);
    const QString generated = tw->edit()->toPlainText();
    ASSERT_TRUE(generated.startsWith(QStringLiteral("WENN ")));
    // A key typed enables the button, taking it back disables it again.
    tw->edit()->setFocus();
    tw->edit()->moveCursor(QTextCursor::End);
    QTest::keyClick(tw->edit(), Qt::Key_Space);
    EXPECT_TRUE(tw->apply_button()->isEnabled());
    QTest::keyClick(tw->edit(), Qt::Key_Backspace);
    EXPECT_FALSE(tw->apply_button()->isEnabled());

    // Text the parser refuses: the message, the text and the rules stay.
    retype(tw, QStringLiteral("WENN x IST gross DANN z IST z1"));
    ASSERT_TRUE(tw->apply_button()->isEnabled());
    click_apply(tw);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8(kRuleTextRefused)));
    EXPECT_EQ(tw->edit()->toPlainText(), QStringLiteral("WENN x IST gross DANN z IST z1"));
    EXPECT_EQ(operators(), 1);
    EXPECT_FALSE(get_modified());
    EXPECT_TRUE(tw->apply_button()->isEnabled());

    // Two rules understood: rebuilt, marked modified, the button off.
    const QString two = QStringLiteral(
        "WENN (x IST x2) UND (w IST w1)\n\tDANN (z IST z2)\n\nWENN (y IST y1) ODER (x IST "
        "x3)\n\tDANN (z IST z1)\n");
    retype(tw, two);
    click_apply(tw);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(operators(), 2);
    EXPECT_TRUE(get_modified());
    EXPECT_FALSE(tw->apply_button()->isEnabled());
    EXPECT_EQ(tw->edit()->toPlainText(), two);
}

TEST_F(RuleTextWindowTest, ARefusedTextNamesAndSelectsThePlace) {
    RuleTextWindow* tw = open_text();
    ASSERT_NE(tw, nullptr);
    struct Case {
        const char* text;
        const char* place;     // what the message adds
        const char* selected;  // what the text has selected
    };
    const Case cases[] = {
        {"WENN (x IST x2)\n\tDANN (z IST gross)", "Zeile 2, Spalte 14", "gross"},
        {"WENN (x IST x2) DANN (z IST z1) UND", "Zeile 1, Spalte 33", "UND"},
        {"WENN (x IST gross)\nDANN (z IST z1)", "Zeile 1, Spalte 13", "gross"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.clear();
        retype(tw, QString::fromUtf8(c.text));
        click_apply(tw);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.toStdString(), std::string(kRuleTextRefused) + "\n" + c.place);
        EXPECT_EQ(tw->edit()->textCursor().selectedText().toStdString(), c.selected);
    }
}

TEST_F(RuleTextWindowTest, ARunMakesTheTextReadOnly) {
    builder::rule(r, OP_AND, {m(x, 0)}, m(z, 0));
    RuleTextWindow* tw = open_text();
    ASSERT_NE(tw, nullptr);
    const QString text = tw->edit()->toPlainText();
    tw->edit()->setFocus();
    QTest::keyClick(tw->edit(), Qt::Key_A);
    ASSERT_TRUE(tw->apply_button()->isEnabled());
    send_message(frame->handle(), UM_SIM_STARTED, 0, 0);
    ASSERT_EQ(project->sim_running, 1);
    EXPECT_TRUE(tw->edit()->isReadOnly());
    EXPECT_FALSE(tw->apply_button()->isEnabled());
    QTest::keyClick(tw->edit(), Qt::Key_B);
    EXPECT_FALSE(tw->edit()->toPlainText().contains(QLatin1Char('b')));

    send_message(frame->handle(), UM_SIM_STOPPED, 0, 0);
    EXPECT_FALSE(tw->edit()->isReadOnly());
    EXPECT_TRUE(tw->apply_button()->isEnabled());
    QTest::keyClick(tw->edit(), Qt::Key_B);
    EXPECT_TRUE(tw->edit()->toPlainText().contains(QLatin1Char('b')));
}

TEST_F(RuleTextWindowTest, TheFontDialogChangesTheLookButNotTheText) {
    builder::rule(r, OP_OR, {m(x, 2), m(y, 0)}, m(z, 1));
    RuleTextWindow* tw = open_text();
    ASSERT_NE(tw, nullptr);
    const QString text = tw->edit()->toPlainText();
    const QFont before = tw->edit()->font();
    const QString face = tw->face();
    // Picks a face and a size in the dialog by clicking their rows.
    const auto choose = [this](const QString& face_name, const QString& size) {
        // The steps are queued first, because the command that opens the dialog returns after the
        // dialog has closed.
        dialogs.then([face_name, size](QDialog* d) {
            for (const auto& [id, text] : {std::pair{101, face_name}, std::pair{103, size}}) {
                auto* list = find_control<QListWidget>(d, id);
                const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
                ASSERT_FALSE(found.isEmpty()) << text.toStdString();
                // The rectangle of a row outside the viewport lies outside it too, and a click
                // there would miss the row.
                list->scrollToItem(found.front());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(found.front()).center());
            }
            QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
        });
    };
    // A larger size of the same face: a larger font, the same text.
    choose(face, QStringLiteral("20"));
    frame->command(CMD_FONT);
    EXPECT_EQ(tw->face(), face);
    EXPECT_EQ(tw->font_size(), 20);
    // pixelSize is -1 for a font set in points, so this comparison needs a view that sets its font
    // in pixels.
    EXPECT_GT(tw->edit()->font().pixelSize(), before.pixelSize());
    EXPECT_EQ(tw->edit()->font().family(), before.family());
    EXPECT_EQ(tw->edit()->toPlainText(), text);
}

class RuleTableWindowTest : public RuleViewsFixture {
  protected:
    RuleTableWindow* open_table() { return open<RuleTableWindow>(EDIT_TABLE); }
};

TEST_F(RuleTableWindowTest, FifteenRowsAndAScrollBarForTheRest) {
    // The divisions run through 3 * 2 * 2 = 12 combinations of conditions: k = 7 gives x 1, y 0, w
    // 1 and the conclusion z 1. From k = 12 on they repeat, so rule 12 equals rule 0, and such
    // duplicates still count as rows of their own.
    for (int k = 0; k < 20; ++k) {
        builder::rule(r, OP_AND, {m(x, k % 3), m(y, k / 3 % 2), m(w, k / 6 % 2)}, m(z, k % 2));
    }
    RuleTableWindow* tw = open_table();
    ASSERT_NE(tw, nullptr);
    EXPECT_EQ(frame->installed_menu(), MenuKind::RuleTable);
    QScrollBar* bar = tw->scroll_bar();
    ASSERT_TRUE(bar->isVisible());
    // The bar's value is the index of the top rule: 20 rules less 15 visible rows leave 5 as the
    // last position.
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(tw->first_rule(), 0);
    // The whole table and its scroll bar fit the window.
    EXPECT_TRUE(tw->rect().contains(bar->geometry()));
    const QImage top = tw->grab().toImage();
    // Three pixels above the lower edge the click meets the bar's arrow, which moves by one rule.
    // In the groove it would move by a page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
    EXPECT_EQ(tw->first_rule(), 1);
    bar->setValue(bar->maximum());
    EXPECT_EQ(tw->first_rule(), 5);
    EXPECT_NE(tw->grab().toImage(), top);

    // With fifteen rules or fewer there is nothing to scroll.
    frame->close_project_windows();
    // The view is closed before its rules are cleared. The old tw must not be used again until the
    // next line but one gives it the new window.
    ruleset_clear_network(r);
    builder::rule(r, OP_AND, {m(x, 0)}, m(z, 0));
    tw = open_table();
    ASSERT_NE(tw, nullptr);
    EXPECT_FALSE(tw->scroll_bar()->isVisible());
}

// The rows follow the window's height; keys and the wheel move by pages.
TEST_F(RuleTableWindowTest, TheWindowsHeightSetsTheRowsKeysAndWheelPage) {
    // All twelve rules over x, y, w, each with either conclusion: 24.
    for (int k = 0; k < 24; ++k) {
        builder::rule(r, OP_AND, {m(x, k % 3), m(y, k / 3 % 2), m(w, k / 6 % 2)}, m(z, k / 12));
    }
    RuleTableWindow* tw = open_table();
    ASSERT_NE(tw, nullptr);
    ASSERT_EQ(tw->visible_rows(), 15);
    QMdiSubWindow* sub = tw->mdi_frame();
    sub->resize(sub->width(), sub->height() - 5 * tw->metrics().row_h);
    QTest::qWait(1);
    EXPECT_EQ(tw->visible_rows(), 10);
    QScrollBar* bar = tw->scroll_bar();
    EXPECT_EQ(bar->maximum(), 14);
    EXPECT_TRUE(tw->rect().contains(bar->geometry()));

    tw->setFocus();
    const struct {
        Qt::Key key;
        int first;
    } keys[] = {{Qt::Key_PageDown, 10}, {Qt::Key_PageDown, 14}, {Qt::Key_PageUp, 4},
                {Qt::Key_Down, 5},      {Qt::Key_Home, 0},      {Qt::Key_End, 14},
                {Qt::Key_Up, 13}};
    for (const auto& k : keys) {
        QTest::keyClick(tw, k.key);
        EXPECT_EQ(tw->first_rule(), k.first) << k.key;
    }
    const auto wheel = [tw](int delta) {
        const QPoint at = tw->rect().center();
        QWheelEvent event(QPointF(at), QPointF(tw->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tw, &event);
    };
    QTest::keyClick(tw, Qt::Key_Home);
    wheel(-120);
    EXPECT_EQ(tw->first_rule(), 10);
    wheel(120);
    EXPECT_EQ(tw->first_rule(), 0);

    // Taller than the rules need: every rule shows, nothing scrolls.
    sub->resize(sub->width(), sub->height() + 20 * tw->metrics().row_h);
    QTest::qWait(1);
    EXPECT_GE(tw->visible_rows(), 24);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(RuleTableWindowTest, ARenameRepaintsADeletionCloses) {
    builder::rule(r, OP_AND, {m(x, 0), m(y, 1)}, m(z, 0));
    RuleTableWindow* tw = open_table();
    ASSERT_NE(tw, nullptr);
    const QImage before = tw->grab().toImage();
    // text_set changes the model and tells no window. The message after it is what makes the table
    // paint the new name.
    text_set(m(x, 0)->name, "winzig", kNameChars);
    send_message(r->window, UM_MEMBER_EDITED, 0, to_lparam(m(x, 0)));
    EXPECT_NE(tw->grab().toImage(), before);

    // The deletion destroys the view, so tw cannot be asked afterwards. Looking up the saved
    // handle shows that the window is gone without touching it.
    const Window handle = tw->handle();
    delete_member(m(y, 1));
    // Gives the event loop a turn for whatever the closing has left to it.
    QTest::qWait(1);
    EXPECT_EQ(r->window, nullptr);
    EXPECT_EQ(OrbWindow::from_handle(handle), nullptr);
}

// "Aktivität zeigen" brings the column "Grad" right of the table, the
// window grows to hold it and the scroll bar moves beside it; each row's
// cell is filled as strongly as its rule fires. Taken away again, the
// table is as it was.
TEST_F(RuleTableWindowTest, TheGradeColumnFillsEachRowByItsRulesGrade) {
    for (Variable* v : {x, y, w}) {
        const int n = objlist_count(v->members);
        for (int k = 0; k < n; ++k) {
            // Ramps of different slopes: every rule fires, each its own.
            builder::set_points(m(v, k), {{0, 255 - 60 * k}, {255, 60 * k}});
        }
        v->value_index = 100;
    }
    for (int k = 0; k < 20; ++k) {
        builder::rule(r, OP_AND, {m(x, k % 3), m(y, k / 3 % 2), m(w, k / 6 % 2)}, m(z, k % 2));
    }
    ActivityFeed::instance().set_choice(ActivityFeed::Choice::WhileRunning);
    RuleTableWindow* tw = open_table();
    ASSERT_NE(tw, nullptr);
    EXPECT_FALSE(tw->grade_column());
    const QImage before = tw->grab().toImage();
    const int narrow = tw->width();
    const int bar_left = tw->scroll_bar()->geometry().left();

    frame->command(CMD_SHOW_ACTIVITY);
    QApplication::processEvents();
    ASSERT_TRUE(tw->grade_column());
    const int column = kRuleTableGradeChars * tw->metrics().char_w;
    EXPECT_EQ(tw->width(), narrow + column);
    EXPECT_EQ(tw->scroll_bar()->geometry().left(), bar_left + column);
    const QImage image = tw->grab().toImage();
    const QuietResult* result = tw->activity();
    ASSERT_NE(result, nullptr);
    const std::vector<RuleTableRow> rows = rule_table_rows(r);
    const std::vector<Grade> grades = rule_table_grades(rows, *result);
    const RuleTableLayout l = rule_table_layout(3, 1, tw->metrics(), tw->visible_rows());
    std::set<Grade> seen;
    for (int row = 0; row < tw->visible_rows(); ++row) {
        const QRect cell =
            rule_table_grade_cell(l, l.body.top() + row * l.row_h).translated(tw->table_origin());
        const QColor got = image.pixelColor(cell.left() + 2, cell.top() + 2);
        const Grade grade = row < static_cast<int>(grades.size()) ? grades[row] : 0;
        // The fill over the cell's white.
        const QColor fill = activity_fill(grade, engine_full_scale());
        const double a = fill.alphaF();
        const auto over_white = [a](int c) {
            return static_cast<int>(c * a + 255 * (1 - a) + 0.5);
        };
        EXPECT_NEAR(got.red(), over_white(fill.red()), 2) << row;
        EXPECT_NEAR(got.green(), over_white(fill.green()), 2) << row;
        EXPECT_NEAR(got.blue(), over_white(fill.blue()), 2) << row;
        seen.insert(grade);
    }
    EXPECT_GE(seen.size(), 3u);  // rules of their own grades, shown so
    EXPECT_FALSE(get_modified());

    frame->command(CMD_SHOW_ACTIVITY);
    QApplication::processEvents();
    EXPECT_FALSE(tw->grade_column());
    EXPECT_EQ(tw->scroll_bar()->geometry().left(), bar_left);
    tw->mdi_frame()->resize(tw->mdi_frame()->size() - QSize(column, 0));
    QApplication::processEvents();
    EXPECT_EQ(tw->grab().toImage(), before);
    ActivityFeed::instance().set_choice(ActivityFeed::Choice::WhileRunning);
}

}  // namespace
