// The rule matrix window driven with real mouse events: its controls, the
// cells the tools act on, the weight dialog, the tool cycle with the menu's
// check mark, and how it follows the notifications about its attributes.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <string>

#include "engine/simulator.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "rule_views_fixture.h"
#include "ruleeditors/activity_feed.h"
#include "ruleeditors/rule_matrix_window.h"
#include "shell/commands.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/tool_registry.h"
#include "simwindows/generator_window.h"
#include "simwindows/simwindows_register.h"
#include "surface/rule_activity.h"
#include "widgets/member_palette.h"

namespace {

class RuleMatrixWindowTest : public RuleViewsFixture {
  protected:
    RuleMatrixWindow* open_matrix() { return open<RuleMatrixWindow>(EDIT_MATRIX); }
    void click(RuleMatrixWindow* mw, int i, int j, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(mw, button, {}, matrix_cell_rect(mw->layout(), i, j).center());
    }
    // White pixels in the top four rows of the pattern at a cell's top left
    // (clear of the symbol in the middle): 32 when all white.
    static int white_in_corner(RuleMatrixWindow* mw, int i, int j) {
        const QImage image = mw->grab().toImage();
        const QRect c = matrix_cell_rect(mw->layout(), i, j);
        int white = 0;
        for (int dy = 0; dy < 4; ++dy) {
            for (int dx = 0; dx < 8; ++dx) {
                white += (image.pixel(c.left() + dx, c.top() + dy) & 0xFFFFFF) == 0xFFFFFF;
            }
        }
        return white;
    }
    bool tool_checked(int tool) {
        for (QMenu* popup : frame->menu(MenuKind::RuleMat)->popups) {
            if (QAction* a = menu_find_command(popup, tool)) {
                return a->isChecked();
            }
        }
        return false;
    }
    static QString names(const QComboBox* combo) {
        QStringList list;
        for (int k = 0; k < combo->count(); ++k) {
            list << combo->itemText(k);
        }
        return list.join(QLatin1Char(' '));
    }
    void type_factor(const QString& text) {
        dialogs.then([text](QDialog* d) {
            auto* edit = find_control<QLineEdit>(d, 101);
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::mouseClick(find_control<QPushButton>(d, 1), Qt::LeftButton);
        });
    }
};

TEST_F(RuleMatrixWindowTest, OpensWithAxesOutputAndSelectors) {
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->mdi_frame()->windowTitle(), QStringLiteral("Regelmenge: R"));
    EXPECT_EQ(frame->installed_menu(), MenuKind::RuleMat);
    for (int tool = CMD_DRAW_AND; tool <= CMD_DRAW_WEIGHTING; ++tool) {
        EXPECT_TRUE(frame->command_available(tool)) << tool;
    }
    EXPECT_FALSE(frame->command_available(CMD_DRAW_CONNECTION));
    EXPECT_EQ(mw->size(), mw->layout().client);
    EXPECT_EQ(names(mw->col_combo()), QStringLiteral("x y w"));
    EXPECT_EQ(mw->col_combo()->currentText(), QStringLiteral("x"));
    EXPECT_EQ(mw->row_combo()->currentText(), QStringLiteral("y"));
    EXPECT_EQ(mw->out_combo()->currentText(), QStringLiteral("z"));
    ASSERT_EQ(mw->out_list()->count(), 2);
    EXPECT_TRUE(mw->out_list()->item(0)->isSelected());
    EXPECT_EQ(mw->model().output(), m(z, 0));
    // The axis variables' selectors are greyed and show nothing; w's offers
    // "nicht beachten" and its attributes.
    ASSERT_NE(mw->selector(2), nullptr);
    EXPECT_EQ(mw->selector(0)->objectName(), QStringLiteral("id104"));
    EXPECT_FALSE(mw->selector(0)->isEnabled());
    EXPECT_EQ(mw->selector(0)->currentIndex(), -1);
    EXPECT_FALSE(mw->selector(1)->isEnabled());
    EXPECT_TRUE(mw->selector(2)->isEnabled());
    EXPECT_EQ(names(mw->selector(2)), QStringLiteral("nicht beachten w1 w2"));
    EXPECT_EQ(mw->selector(2)->currentText(), QStringLiteral("nicht beachten"));
    EXPECT_TRUE(tool_checked(CMD_DRAW_AND));
}

// Two inputs of 49 attributes: a matrix many times its window, which is
// reached by clicking the scroll bars' page areas.
TEST_F(RuleMatrixWindowTest, ALargeMatrixScrollsToItsLastCell) {
    std::vector<std::string> names;
    for (int k = 0; k < 49; ++k) {
        names.push_back("a" + std::to_string(k));
    }
    std::vector<const char*> pointers;
    for (const std::string& n : names) {
        pointers.push_back(n.c_str());
    }
    Variable* u = builder::variable(project, "u", pointers);
    Variable* v = builder::variable(project, "v", pointers);
    r = builder::rule_set(project, "Gross", {u, v}, {z});
    builder::set_kinds(project);
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    ASSERT_EQ(mw->model().size(), 49);
    // The window keeps within the MDI area and shows both bars.
    EXPECT_LT(mw->height(), mw->layout().client.height());
    QScrollBar* bars[] = {mw->vertical_bar(), mw->horizontal_bar()};
    for (QScrollBar* bar : bars) {
        ASSERT_TRUE(bar->isVisible());
        EXPECT_TRUE(mw->rect().contains(bar->geometry()));
        // Clicks just before the bar's far arrow page on to the end.
        const QPoint far = bar->orientation() == Qt::Vertical
                               ? QPoint(bar->width() / 2, bar->height() - bar->width() - 4)
                               : QPoint(bar->width() - bar->height() - 4, bar->height() / 2);
        for (int k = 0; k < 100 && bar->value() < bar->maximum(); ++k) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, far);
        }
        EXPECT_EQ(bar->value(), bar->maximum());
    }
    // The last cell is in sight, clear of the bars, and takes a rule.
    const QRect last = matrix_cell_rect(mw->layout(), 48, 48).translated(mw->origin());
    const QRect view(0, 0, bars[0]->geometry().left(), bars[1]->geometry().top());
    EXPECT_TRUE(view.contains(last)) << last.x() << "," << last.y();
    QTest::mouseClick(mw, Qt::LeftButton, {}, last.center());
    ASSERT_EQ(operators(), 1);
    EXPECT_EQ(mw->model().cell(48, 48).op != nullptr, true);
    // The wheel goes back up.
    const int before = bars[0]->value();
    QWheelEvent wheel(QPointF(view.center()), QPointF(mw->mapToGlobal(view.center())), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(mw, &wheel);
    EXPECT_LT(bars[0]->value(), before);
}

TEST_F(RuleMatrixWindowTest, ClicksMakeAndRemoveRulesAndBeepOutsideTheUsedCells) {
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    ASSERT_EQ(mw->model().size(), 3);
    // Rows are y's two attributes: the third row is empty.
    for (int j = 0; j < 3; ++j) {
        click(mw, 2, j);
    }
    EXPECT_EQ(platform.beeps, 3);
    EXPECT_EQ(operators(), 0);
    EXPECT_EQ(white_in_corner(mw, 1, 2), 0);

    click(mw, 1, 2);
    ASSERT_EQ(operators(), 1);
    EXPECT_TRUE(get_modified());
    const FuzzyOp* op = mw->model().cell(1, 2).op;
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->op_type, OP_AND);
    EXPECT_EQ(white_in_corner(mw, 1, 2), 32);
    // A click beside the cells does nothing.
    QTest::mouseClick(mw, Qt::LeftButton, {}, mw->layout().row_head_area.center());
    EXPECT_EQ(operators(), 1);
    EXPECT_EQ(platform.beeps, 3);
    // The same tool again removes the rule.
    click(mw, 1, 2);
    EXPECT_EQ(operators(), 0);
}

TEST_F(RuleMatrixWindowTest, AWeightOfAHalfFillsHalfTheCellAndOneRemovesIt) {
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    click(mw, 0, 0);
    send_message(mw->handle(), WM_COMMAND, CMD_DRAW_WEIGHTING, 0);
    type_factor(QStringLiteral("0.5"));
    click(mw, 0, 0);
    const MatrixCell& c = mw->model().cell(0, 0);
    ASSERT_NE(c.weight, nullptr);
    EXPECT_EQ(c.weight->param, 0.5);
    EXPECT_EQ(white_in_corner(mw, 0, 0), 16);
    EXPECT_EQ(operators(), 2);

    type_factor(QStringLiteral("1.0"));
    click(mw, 0, 0);
    EXPECT_EQ(mw->model().cell(0, 0).weight, nullptr);
    EXPECT_EQ(operators(), 1);
    EXPECT_EQ(white_in_corner(mw, 0, 0), 32);
}

TEST_F(RuleMatrixWindowTest, RightClicksCycleTheToolsAndTheCheckMarkFollows) {
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    const int expected[] = {44, 45, 46, 47, 48, 49, 43};
    for (int tool : expected) {
        click(mw, 0, 0, Qt::RightButton);
        EXPECT_EQ(mw->tool(), tool);
        EXPECT_TRUE(tool_checked(tool));
        EXPECT_FALSE(tool_checked(tool == 43 ? 49 : tool - 1));
    }
    EXPECT_EQ(operators(), 0);
    // The menu command sets the tool as well.
    frame->command(CMD_DRAW_SUM);
    EXPECT_EQ(mw->tool(), CMD_DRAW_SUM);
    EXPECT_TRUE(tool_checked(CMD_DRAW_SUM));
}

TEST_F(RuleMatrixWindowTest, AxesAndSelectorsChooseTheCells) {
    builder::rule(r, OP_AND, {m(x, 0), m(y, 0), m(w, 1)}, m(z, 0));
    builder::rule(r, OP_OR, {m(x, 0), m(x, 2)}, m(z, 0));
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->model().cell(0, 0).op, nullptr);
    mw->selector(2)->setCurrentIndex(2);  // w2
    ASSERT_NE(mw->model().cell(0, 0).op, nullptr);
    EXPECT_EQ(mw->model().cell(0, 0).op->op_type, OP_AND);

    // x on both axes: only the diagonal and above; w2 falls out of the
    // rules because it is still chosen.
    mw->selector(2)->setCurrentIndex(0);
    mw->row_combo()->setCurrentIndex(0);
    EXPECT_FALSE(mw->selector(0)->isEnabled());
    EXPECT_TRUE(mw->selector(1)->isEnabled());
    ASSERT_NE(mw->model().cell(0, 2).op, nullptr);
    EXPECT_EQ(mw->model().cell(0, 2).op->op_type, OP_OR);
    const int beeps = platform.beeps;
    click(mw, 2, 0);
    EXPECT_EQ(platform.beeps, beeps + 1);
    click(mw, 1, 1);
    ASSERT_NE(mw->model().cell(1, 1).op, nullptr);
    EXPECT_EQ(objlist_count(mw->model().cell(1, 1).op->inputs), 1);
}

TEST_F(RuleMatrixWindowTest, ALockedRuleSetShowsErrorFiftyTwo) {
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    r->lock_flags = RS_LOCK_RULES;
    click(mw, 0, 0);
    EXPECT_EQ(operators(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), std::string(error_message(kErrRulesInUse)));
    EXPECT_FALSE(get_modified());
}

TEST_F(RuleMatrixWindowTest, FollowsAddedAndDeletedAttributes) {
    builder::rule(r, OP_AND, {m(x, 1), m(y, 0)}, m(z, 1));
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    const QSize before = mw->size();
    // x gets a fourth attribute: a 4 × 4 matrix in a larger window.
    Member* x4 = builder::member(x, "x4");
    send_message(r->window, UM_MEMBER_ADDED, 0, to_lparam(x4));
    EXPECT_EQ(mw->model().size(), 4);
    EXPECT_EQ(mw->layout().n, 4);
    EXPECT_GT(mw->size().width(), before.width());
    EXPECT_TRUE(mw->model().cell(0, 3).complete());

    // The output shown is z2; deleting z1 keeps it.
    QTest::mouseClick(mw->out_list()->viewport(), Qt::LeftButton, {},
                      mw->out_list()->visualItemRect(mw->out_list()->item(1)).center());
    ASSERT_EQ(mw->model().output(), m(z, 1));
    ASSERT_NE(mw->model().cell(0, 1).op, nullptr);
    delete_member(m(z, 0));
    ASSERT_EQ(mw->out_list()->count(), 1);
    EXPECT_EQ(member_of(mw->out_list()->model()->index(0, 0)), m(z, 0));
    EXPECT_EQ(mw->model().output(), m(z, 0));
    ASSERT_NE(mw->model().cell(0, 1).op, nullptr);

    // Deleting the chosen attribute of w puts its selector back on
    // "nicht beachten"; deleting x4 shrinks the matrix again.
    mw->selector(2)->setCurrentIndex(1);
    delete_member(m(w, 0));
    EXPECT_EQ(mw->selector(2)->currentText(), QStringLiteral("nicht beachten"));
    EXPECT_EQ(mw->selector(2)->count(), 2);
    delete_member(x4);
    EXPECT_EQ(mw->model().size(), 3);
    EXPECT_EQ(mw->size(), mw->layout().client);
}

TEST_F(RuleMatrixWindowTest, ADeletedInputLosesItsSelectorAndAxis) {
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    // The rule net deletes y, the row variable.
    send_message(r->window, UM_VARIABLE_DELETING, 0, to_lparam(y));
    ASSERT_EQ(variable_delete(project, y), MODEL_OK);
    send_message(r->window, UM_VARIABLE_DELETED, 0, to_lparam(y));
    EXPECT_EQ(names(mw->col_combo()), QStringLiteral("x w"));
    EXPECT_EQ(mw->col_combo()->currentText(), QStringLiteral("x"));
    // The neighbour of the variable gone takes its place.
    EXPECT_EQ(mw->row_combo()->currentText(), QStringLiteral("w"));
    EXPECT_EQ(mw->model().selectors().size(), 2u);
    EXPECT_EQ(mw->selector(2), nullptr);
    click(mw, 0, 0);
    EXPECT_EQ(operators(), 1);
}

TEST_F(RuleMatrixWindowTest, ANewInputGetsASelectorAndARenameIsShown) {
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    Variable* v = builder::variable(project, "v", {"v1", "v2", "v3", "v4"});
    send_message(frame->handle(), UM_VARIABLE_CHANGING, 0, to_lparam(v));
    ASSERT_EQ(connect_input(v, r), MODEL_OK);
    send_message(frame->handle(), UM_VARIABLE_CHANGED, 0, to_lparam(v));
    EXPECT_EQ(names(mw->col_combo()), QStringLiteral("x y w v"));
    EXPECT_EQ(mw->col_combo()->currentText(), QStringLiteral("x"));
    EXPECT_EQ(mw->row_combo()->currentText(), QStringLiteral("y"));
    ASSERT_NE(mw->selector(3), nullptr);
    EXPECT_EQ(names(mw->selector(3)), QStringLiteral("nicht beachten v1 v2 v3 v4"));
    // v has four attributes: the matrix grows with it.
    EXPECT_EQ(mw->model().size(), 4);
    EXPECT_EQ(mw->size(), mw->layout().client);
    click(mw, 0, 0);
    EXPECT_EQ(operators(), 1);

    text_set(x->name, "Winkel", kNameChars);
    send_message(r->window, UM_VARIABLE_EDITED, 0, to_lparam(x));
    EXPECT_EQ(mw->col_combo()->currentText(), QStringLiteral("Winkel"));
}

// The tank's matrix, three attributes a side: its column and row lists, and
// the output's list and its attributes, stand clear of each other and of
// the cells at every width of the window, scrolled or not.
TEST_F(RuleMatrixWindowTest, TheTanksListsNeverOverlapAtAnyWidth) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("tank.fp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank.fp"), copy));
    ASSERT_TRUE(frame->open_project_file(copy));
    r = static_cast<RuleSet*>(objlist_first(frame->project()->rule_sets));
    RuleMatrixWindow* mw = open_matrix();
    ASSERT_NE(mw, nullptr);
    ASSERT_EQ(mw->model().size(), 3);
    const QRect cells = mw->layout().cell_area;
    for (int width :
         {mw->layout().client.width() + 40, mw->layout().client.width(), 400, 250, 120}) {
        QMdiSubWindow* sub = mw->mdi_frame();
        sub->resize(sub->size() - mw->size() + QSize(width, mw->layout().client.height()));
        QApplication::processEvents();
        const QRect col = mw->col_combo()->geometry();
        const QRect row = mw->row_combo()->geometry();
        const QRect out = mw->out_combo()->geometry();
        const QRect shown_cells = cells.translated(mw->origin());
        EXPECT_FALSE(col.intersects(row)) << width;
        EXPECT_FALSE(row.intersects(shown_cells)) << width;
        EXPECT_FALSE(col.intersects(shown_cells)) << width;
        EXPECT_FALSE(out.intersects(mw->out_list()->geometry())) << width;
        EXPECT_LT(row.bottom(), shown_cells.top()) << width;
    }
}

// The tank's matrix beside the data generator: the firing grades of its
// rules at the present inputs shade its cells.
class RuleMatrixActivityTest : public RuleMatrixWindowTest {
  protected:
    void SetUp() override {
        RuleMatrixWindowTest::SetUp();
        ActivityFeed::instance().set_choice(ActivityFeed::Choice::WhileRunning);
        simulator_init(project);
        simwindows_register(kinds.kinds());
        tools_init();
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank.fp"), copy));
        ASSERT_TRUE(frame->open_project_file(copy));
        r = static_cast<RuleSet*>(objlist_first(frame->project()->rule_sets));
        mw = open_matrix();
        ASSERT_NE(mw, nullptr);
        // The output attribute with the most rules.
        int best = -1;
        int most = -1;
        for (int row = 0; row < mw->out_list()->count(); ++row) {
            mw->out_list()->setCurrentRow(row);
            if (rules_shown() > most) {
                most = rules_shown();
                best = row;
            }
        }
        mw->out_list()->setCurrentRow(best);
        ASSERT_GT(rules_shown(), 0);
        level = variable_find(frame->project()->variables, "level");
        rate = variable_find(frame->project()->variables, "rate");
        ASSERT_TRUE(level && rate);
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        simulator_shutdown(project);
        ActivityFeed::instance().set_choice(ActivityFeed::Choice::WhileRunning);
        RuleMatrixWindowTest::TearDown();
    }
    int rules_shown() const {
        int k = 0;
        for (int i = 0; i < mw->model().size(); ++i) {
            for (int j = 0; j < mw->model().size(); ++j) {
                k += mw->model().cell(i, j).op != nullptr;
            }
        }
        return k;
    }
    // Every cell's pixel just inside its top left corner, clear of the
    // sign, as the window shows it now (repaints done).
    std::vector<QRgb> corners() {
        QApplication::processEvents();
        const QImage image = mw->grab().toImage();
        std::vector<QRgb> v;
        for (int i = 0; i < mw->model().size(); ++i) {
            for (int j = 0; j < mw->model().size(); ++j) {
                const QRect c = matrix_cell_rect(mw->layout(), i, j).translated(mw->origin());
                v.push_back(image.pixel(c.left() + 1, c.top() + 1));
            }
        }
        return v;
    }
    // Puts the inputs where the attributes of cell (i, j) are highest: its
    // rule fires fully.
    void fire_cell(int i, int j) {
        const MatrixCell& c = mw->model().cell(i, j);
        for (const FuzzyOp* n : {c.row_node, c.col_node}) {
            const MBPoint* top = nullptr;
            for (const MBPoint* pt : objlist_items<MBPoint>(n->member->points)) {
                if (!top || pt->y > top->y) {
                    top = pt;
                }
            }
            n->member->variable->value_index = static_cast<std::uint16_t>(top->x);
        }
    }
    // The cells with a rule, row by row.
    std::vector<CellIndex> rule_cells() const {
        std::vector<CellIndex> cells;
        for (int i = 0; i < mw->model().size(); ++i) {
            for (int j = 0; j < mw->model().size(); ++j) {
                if (mw->model().cell(i, j).op) {
                    cells.push_back({i, j});
                }
            }
        }
        return cells;
    }
    // Waits for the corners to be other than `than`, up to two seconds.
    std::vector<QRgb> corners_other_than(const std::vector<QRgb>& than) {
        QElapsedTimer clock;
        clock.start();
        std::vector<QRgb> now = corners();
        while (now == than && clock.elapsed() < 2000) {
            QTest::qWait(10);
            now = corners();
        }
        return now;
    }
    // The cells whose corner differs between two pictures; only cells with
    // a rule ever do.
    std::vector<int> differing(const std::vector<QRgb>& a, const std::vector<QRgb>& b) const {
        std::vector<int> cells;
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k] != b[k]) {
                const int n = mw->model().size();
                EXPECT_NE(mw->model().cell(static_cast<int>(k) / n, static_cast<int>(k) % n).op,
                          nullptr)
                    << k;
                cells.push_back(static_cast<int>(k));
            }
        }
        return cells;
    }
    QMenu* simulator_popup() { return frame->menu(MenuKind::RuleMat)->simulator_popup; }
    QAction* show_item() { return menu_find_command(simulator_popup(), CMD_SHOW_ACTIVITY); }

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("tank.fp"));
    RuleMatrixWindow* mw = nullptr;
    Variable* level = nullptr;
    Variable* rate = nullptr;
};

// Outside a run the matrix looks as it always has; "Aktivität zeigen"
// shades the cells of the rules that fire, follows an input moved without
// any notification, and takes the shading away again. The project stays
// unmodified.
TEST_F(RuleMatrixActivityTest, TheMenuItemShowsTheShadingAndItFollowsAnInput) {
    const std::vector<CellIndex> cells = rule_cells();
    ASSERT_GE(cells.size(), 2u);
    fire_cell(cells.front().row, cells.front().col);
    const std::vector<QRgb> plain = corners();
    ASSERT_EQ(frame->installed_menu(), MenuKind::RuleMat);
    QAction* item = show_item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Aktivität &zeigen"));
    emit simulator_popup()->aboutToShow();
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_EQ(ActivityFeed::instance().choice(), ActivityFeed::Choice::Always);
    emit simulator_popup()->aboutToShow();
    EXPECT_TRUE(item->isChecked());
    const std::vector<QRgb> shaded = corners_other_than(plain);
    const std::vector<int> fired = differing(plain, shaded);
    EXPECT_FALSE(fired.empty());
    // The cell's grade as a number under the mouse.
    const QuietResult* result = mw->activity();
    ASSERT_NE(result, nullptr);
    const CellIndex first = cells.front();
    QTest::mouseMove(mw, matrix_cell_rect(mw->layout(), first.row, first.col).center());
    EXPECT_EQ(mw->toolTip(),
              QStringLiteral("Grad: %1")
                  .arg(rule_firing(*result, mw->model().cell(first.row, first.col).op)));
    EXPECT_NE(rule_firing(*result, mw->model().cell(first.row, first.col).op), 0);

    fire_cell(cells.back().row, cells.back().col);
    const std::vector<QRgb> moved = corners_other_than(shaded);
    EXPECT_FALSE(differing(shaded, moved).empty());
    EXPECT_FALSE(get_modified());

    item->trigger();
    EXPECT_EQ(ActivityFeed::instance().choice(), ActivityFeed::Choice::Never);
    EXPECT_EQ(corners_other_than(moved), plain);
}

// The choice of the menu item holds across sessions: written with the
// settings at the end and read again at the next start. A start without a
// choice in the file marks the grades only while a run lasts.
TEST_F(RuleMatrixActivityTest, TheMenuItemsChoiceIsKeptInTheSettingsForTheNextStart) {
    QAction* item = show_item();
    ASSERT_NE(item, nullptr);
    QFile::remove(settings_file_path());
    const QSize screen(1920, 1080);
    // A session: the settings read at its start, the item chosen, the
    // settings written at its end; then the next start.
    const auto next_start = [&](int toggles) {
        settings_read(screen);
        for (int i = 0; i < toggles; ++i) {
            item->trigger();
        }
        EXPECT_TRUE(settings_write());
        show_activity = kShowActivityUnset;
        settings_read(screen);
        emit simulator_popup()->aboutToShow();
        return ActivityFeed::instance().choice();
    };
    EXPECT_EQ(next_start(0), ActivityFeed::Choice::WhileRunning);
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(next_start(1), ActivityFeed::Choice::Always);
    EXPECT_TRUE(item->isChecked());
    // Kept when the next session chooses nothing.
    EXPECT_EQ(next_start(0), ActivityFeed::Choice::Always);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(next_start(1), ActivityFeed::Choice::Never);
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(next_start(2), ActivityFeed::Choice::Never);
    QFile f(settings_file_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("ShowActivity=0\n"));
    f.close();
    QFile::remove(settings_file_path());
    settings_read(screen);
    EXPECT_EQ(ActivityFeed::instance().choice(), ActivityFeed::Choice::WhileRunning);
    objlist_destroy_all(dll_registry);
    dll_registry = nullptr;
}

// A run of the data generator, started with its button: while it runs the
// shading follows the ramped inputs step by step; when it ends the matrix
// is plain again.
TEST_F(RuleMatrixActivityTest, DuringARunTheShadingFollowsTheSteps) {
    const std::vector<QRgb> plain = corners();
    frame->command(CMD_GENERATOR);
    auto* generator =
        qobject_cast<GeneratorWindow*>(OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
    ASSERT_NE(generator, nullptr);
    const char* from[] = {"-0.9", "0.08"};
    const char* to[] = {"0.9", "-0.08"};
    for (int row = 0; row < generator->row_count() && row < 2; ++row) {
        generator->from_edit(row)->setText(QString::fromUtf8(from[row]));
        generator->to_edit(row)->setText(QString::fromUtf8(to[row]));
    }
    generator->count_edit()->setText(QStringLiteral("60"));
    generator->start_button()->setEnabled(true);
    QTest::mouseClick(generator->start_button(), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (!frame->project()->sim_running && clock.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_NE(frame->project()->sim_running, 0);
    const std::vector<QRgb> first = corners_other_than(plain);
    EXPECT_FALSE(differing(plain, first).empty());
    std::vector<QRgb> later = first;
    while (later == first && frame->project()->sim_running && clock.elapsed() < 20000) {
        QTest::qWait(10);
        later = corners();
    }
    EXPECT_FALSE(differing(first, later).empty());
    while (frame->project()->sim_running && clock.elapsed() < 40000) {
        QTest::qWait(10);
    }
    ASSERT_EQ(frame->project()->sim_running, 0);
    EXPECT_EQ(corners_other_than(later), plain);
    EXPECT_FALSE(get_modified());
}

}  // namespace
