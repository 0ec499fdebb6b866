// The network plan window, driven with real mouse and key events: opening
// through the registry, placing, dragging and deleting operators, lines
// that make and remove edges, the tool cycle of the right button with its
// check mark, the weight dialog on a double click, automatic placement,
// locks, scrolling and the notifications of the variable editor.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "analysis/activity_window.h"
#include "dialog_script.h"
#include "engine/quiet_eval.h"
#include "frame_fixture.h"
#include "layout/placement.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "ruleeditors/activity_feed.h"
#include "ruleeditors/activity_marks.h"
#include "ruleeditors/plan_area.h"
#include "ruleeditors/plan_geometry.h"
#include "ruleeditors/rule_plan_window.h"
#include "ruleeditors/ruleeditors_register.h"
#include "shell/commands.h"
#include "shell/mdi.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "surface/rule_activity.h"

namespace {

class RulePlanTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        ruleeditors_register(kinds.kinds());
        frame->resize(1200, 900);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        x = builder::variable(project, "x", {"x1", "x2"});
        y = builder::variable(project, "y", {"y1"});
        z = builder::variable(project, "z", {"z1"});
        rules = builder::rule_set(project, "Regeln", {x, y}, {z});
        rules->edit_mode = EDIT_NETWORK;
        x1 = builder::node(rules, x, "x1");
        y1 = builder::node(rules, y, "y1");
        z1 = builder::node(rules, z, "z1");
        // Three attribute nodes apart from each other at the left and right.
        const std::pair<FuzzyOp*, QPoint> places[] = {{x1, {10, 10}},
                                                      {builder::node(rules, x, "x2"), {10, 80}},
                                                      {y1, {10, 150}},
                                                      {z1, {600, 80}}};
        for (const auto& [node, at] : places) {
            node->col = static_cast<std::int16_t>(at.x());
            node->row = static_cast<std::int16_t>(at.y());
        }
        window = open();
        ASSERT_NE(window, nullptr);
        window->mdi_frame()->resize(900, 700);
        plan = window->plan();
        clear_modified();
    }
    void TearDown() override {
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    RulePlanWindow* open() {
        if (!open_ruleset_window(rules)) {
            return nullptr;
        }
        QApplication::processEvents();
        return static_cast<RulePlanWindow*>(OrbWindow::from_handle(rules->window));
    }
    QWidget* view() const { return plan->viewport(); }

    // Points of a node's box in the visible area: left half, middle, right
    // half, a little below its top (below an attribute's frame edge).
    QPoint left(const FuzzyOp* n) const {
        return plan->to_viewport({n->col + 2, n->row + n->box_height - 6});
    }
    QPoint middle(const FuzzyOp* n) const {
        return plan->to_viewport({n->col + n->box_width / 2, n->row + n->box_height - 6});
    }
    QPoint right(const FuzzyOp* n) const {
        return plan->to_viewport({n->col + n->box_width - 2, n->row + n->box_height - 6});
    }

    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(view(), button, {}, at);
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), (from + to) / 2);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
    }
    // As the window system sends a double click: press, release, the
    // double click in place of the second press, release.
    void double_click(QPoint at) {
        QTest::mouseClick(view(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, at);
    }
    void command(int cmd) { frame->command(cmd); }

    // A new operator placed with a tool by a click on the background.
    FuzzyOp* place(int tool, QPoint at) {
        command(tool);
        click(at);
        return plan->selected();
    }

    // The commands of the tools whose menu item carries the check mark.
    std::vector<int> checked_tools() {
        std::vector<int> checked;
        for (QMenu* popup : frame->menu(MenuKind::Rule)->popups) {
            for (QAction* a : popup->actions()) {
                const int cmd = action_command(a);
                if (cmd >= CMD_DRAW_CONNECTION && cmd <= CMD_DRAW_WEIGHTING && a->isChecked()) {
                    checked.push_back(cmd);
                }
            }
        }
        return checked;
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
    Variable *x = nullptr, *y = nullptr, *z = nullptr;
    RuleSet* rules = nullptr;
    FuzzyOp *x1 = nullptr, *y1 = nullptr, *z1 = nullptr;
    RulePlanWindow* window = nullptr;
    PlanArea* plan = nullptr;
};

TEST_F(RulePlanTest, OpensOnceWithTheTitleAndTheAndTool) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Regelmenge: Regeln"));
    EXPECT_EQ(plan->tool(), CMD_DRAW_AND);
    EXPECT_EQ(frame->installed_menu(), MenuKind::Rule);
    EXPECT_EQ(checked_tools(), std::vector<int>{CMD_DRAW_AND});
    EXPECT_EQ(QSize(x1->box_width, x1->box_height), QSize(22 * char_width, 3 * char_height));
    const Window handle = rules->window;
    EXPECT_TRUE(open_ruleset_window(rules));
    EXPECT_EQ(rules->window, handle);
    // Closed, the rule set forgets it.
    mdi_destroy(handle);
    QApplication::processEvents();
    EXPECT_EQ(rules->window, nullptr);
    EXPECT_TRUE(checked_tools().empty());
}

TEST_F(RulePlanTest, ClickPlacesDragMovesAndEveryChangeMarksTheProject) {
    const std::pair<int, std::int16_t> tools[] = {
        {CMD_DRAW_AND, OP_AND},         {CMD_DRAW_OR, OP_OR},   {CMD_DRAW_AVERAGE, OP_AVERAGE},
        {CMD_DRAW_PRODUCT, OP_PRODUCT}, {CMD_DRAW_SUM, OP_SUM}, {CMD_DRAW_GAMMA, OP_GAMMA},
        {CMD_DRAW_WEIGHTING, OP_WEIGHT}};
    int left_edge = 250;
    for (const auto& [tool, op_type] : tools) {
        clear_modified();
        FuzzyOp* op = place(tool, QPoint(left_edge, 300));
        ASSERT_NE(op, nullptr) << tool;
        EXPECT_EQ(op->op_type, op_type);
        EXPECT_EQ(op->param, 1.0);
        EXPECT_EQ(QPoint(op->col, op->row), QPoint(left_edge, 300));
        EXPECT_EQ(op->box_width, (op_type == OP_WEIGHT ? 7 : 5) * char_width);
        EXPECT_EQ(objlist_last(rules->nodes), op);
        EXPECT_TRUE(get_modified()) << tool;
        left_edge += 8 * char_width;
    }
    // A click on a node selects it without marking anything; a drag moves
    // it by the mouse's way.
    FuzzyOp* op = static_cast<FuzzyOp*>(objlist_last(rules->nodes));
    clear_modified();
    click(middle(x1));
    EXPECT_EQ(plan->selected(), x1);
    EXPECT_FALSE(get_modified());
    const QPoint before(op->col, op->row);
    drag(middle(op), middle(op) + QPoint(40, 25));
    EXPECT_EQ(plan->selected(), op);
    EXPECT_EQ(QPoint(op->col, op->row), before + QPoint(40, 25));
    EXPECT_TRUE(get_modified());
}

TEST_F(RulePlanTest, LinesMakeAndRemoveEdgesAndRefusalsBeep) {
    FuzzyOp* conj = place(CMD_DRAW_AND, QPoint(300, 40));
    FuzzyOp* weight = place(CMD_DRAW_WEIGHTING, QPoint(450, 40));
    FuzzyOp* other = place(CMD_DRAW_OR, QPoint(300, 200));
    ASSERT_TRUE(conj && weight && other);
    command(CMD_DRAW_CONNECTION);
    clear_modified();
    const int beeps = platform.beeps;

    // Input attribute (right half) to AND (left half): made, then removed by
    // the same line.
    drag(right(x1), left(conj));
    EXPECT_EQ(objlist_first(conj->inputs), x1);
    EXPECT_TRUE(get_modified());
    clear_modified();
    drag(right(x1), left(conj));
    EXPECT_TRUE(objlist_is_empty(conj->inputs));
    EXPECT_TRUE(get_modified());

    // Output attribute (left half) to an operator (right half): the edge
    // operator -> output.
    drag(left(z1), right(weight));
    EXPECT_EQ(objlist_first(z1->member->sources), weight);
    // Pressed exactly in the middle of the start: its right half.
    drag(middle(conj), left(weight));
    EXPECT_EQ(objlist_first(weight->inputs), conj);
    EXPECT_EQ(platform.beeps, beeps);

    // A second input into the weighting beeps and keeps the first.
    clear_modified();
    drag(right(other), left(weight));
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_EQ(objlist_count(weight->inputs), 1);
    EXPECT_EQ(objlist_first(weight->inputs), conj);
    EXPECT_FALSE(get_modified());
    // So does a line ending on the background, and two input attributes.
    drag(right(x1), QPoint(800, 500));
    drag(right(x1), left(y1));
    EXPECT_EQ(platform.beeps, beeps + 3);
    EXPECT_FALSE(get_modified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RulePlanTest, LockedRuleSetRefusesWithError52) {
    FuzzyOp* conj = place(CMD_DRAW_AND, QPoint(300, 40));
    ASSERT_NE(conj, nullptr);
    const int count = objlist_count(rules->nodes);
    const std::string in_use =
        "Die Regelmenge wird in den laufenden Berechnungen\nnoch benötigt.\nEin Verändern der "
        "Regeln ist daher leider nicht möglich.";
    rules->lock_flags = RS_LOCK_RULES;
    clear_modified();
    const int beeps = platform.beeps;
    click(QPoint(400, 400));
    command(CMD_DRAW_CONNECTION);
    drag(right(x1), left(conj));
    EXPECT_EQ(objlist_count(rules->nodes), count);
    EXPECT_TRUE(objlist_is_empty(conj->inputs));
    EXPECT_EQ(platform.beeps, beeps + 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.toStdString(), in_use);
    EXPECT_EQ(boxes[1].text.toStdString(), in_use);

    // The removal lock keeps the operator.
    rules->lock_flags = RS_LOCK_REMOVE;
    command(CMD_DRAW_AND);
    click(middle(conj));
    QTest::keyClick(plan, Qt::Key_Delete);
    EXPECT_EQ(objlist_count(rules->nodes), count);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_FALSE(get_modified());
}

TEST_F(RulePlanTest, RightClicksStepTheToolAndTheCheckMarkFollows) {
    command(CMD_DRAW_WEIGHTING);
    EXPECT_EQ(checked_tools(), std::vector<int>{CMD_DRAW_WEIGHTING});
    click(QPoint(400, 400), Qt::RightButton);
    EXPECT_EQ(plan->tool(), CMD_DRAW_CONNECTION);
    EXPECT_EQ(checked_tools(), std::vector<int>{CMD_DRAW_CONNECTION});
    click(QPoint(400, 400), Qt::RightButton);
    EXPECT_EQ(plan->tool(), CMD_DRAW_AND);
    EXPECT_EQ(checked_tools(), std::vector<int>{CMD_DRAW_AND});
    // Over a node, too; with a key held, nothing.
    click(middle(x1), Qt::RightButton);
    EXPECT_EQ(plan->tool(), CMD_DRAW_OR);
    QTest::mouseClick(view(), Qt::RightButton, Qt::ShiftModifier, QPoint(400, 400));
    EXPECT_EQ(plan->tool(), CMD_DRAW_OR);
    // The cursor: the tool's over the background, the arrow over a node.
    QTest::mouseMove(view(), middle(x1));
    EXPECT_EQ(view()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(view(), QPoint(400, 400));
    EXPECT_EQ(view()->cursor().shape(), Qt::BitmapCursor);
    // In connection mode the line cursor stands over nodes too.
    command(CMD_DRAW_CONNECTION);
    QTest::mouseMove(view(), middle(x1));
    EXPECT_EQ(view()->cursor().shape(), Qt::BitmapCursor);
    // No placing happened on the way.
    EXPECT_EQ(objlist_count(rules->nodes), 4);
}

TEST_F(RulePlanTest, DeleteAsksOnlyForAConnectedOperator) {
    FuzzyOp* loose = place(CMD_DRAW_AND, QPoint(300, 40));
    FuzzyOp* bound = place(CMD_DRAW_OR, QPoint(300, 200));
    ASSERT_EQ(node_link(bound, y1), MODEL_OK);
    const int count = objlist_count(rules->nodes);

    click(middle(loose));
    clear_modified();
    QTest::keyClick(plan, Qt::Key_Delete);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(objlist_count(rules->nodes), count - 1);
    EXPECT_EQ(plan->selected(), nullptr);
    EXPECT_TRUE(get_modified());

    click(middle(bound));
    answers = {IDNO};
    QTest::keyClick(plan, Qt::Key_Delete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(),
              "Der zu löschende Operator ist noch verbunden. Sollen die bestehenden Verbindungen "
              "mitgelöscht werden?");
    EXPECT_EQ(objlist_count(rules->nodes), count - 1);
    answers = {IDYES};
    QTest::keyClick(plan, Qt::Key_Delete);
    EXPECT_EQ(objlist_count(rules->nodes), count - 2);
    EXPECT_TRUE(objlist_is_empty(y1->outputs));

    // An attribute node stays, with the information box.
    click(middle(x1));
    QTest::keyClick(plan, Qt::Key_Delete);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text.toStdString(), "Nur Operatoren dürfen hier gelöscht werden.");
    EXPECT_EQ(objlist_count(rules->nodes), count - 2);
}

TEST_F(RulePlanTest, DoubleClickEditsTheWeightAndMarksTheProject) {
    FuzzyOp* weight = place(CMD_DRAW_WEIGHTING, QPoint(300, 40));
    FuzzyOp* gamma = place(CMD_DRAW_GAMMA, QPoint(300, 200));
    FuzzyOp* conj = place(CMD_DRAW_AND, QPoint(300, 300));
    clear_modified();
    QString caption;
    dialogs.then([&](QDialog* d) {
        caption = d->windowTitle();
        find_control<QLineEdit>(d, 101)->setText(QStringLiteral("0.5"));
        DialogScript::click(1)(d);
    });
    double_click(middle(weight));
    EXPECT_EQ(caption, QStringLiteral("Gewichtungsfaktor"));
    EXPECT_EQ(weight->param, 0.5);
    EXPECT_TRUE(get_modified());

    dialogs.then([&](QDialog* d) {
        caption = d->windowTitle();
        DialogScript::click(2)(d);
    });
    double_click(middle(gamma));
    EXPECT_EQ(caption, QStringLiteral("Gamma Operator"));
    EXPECT_EQ(gamma->param, 1.0);
    // Other nodes and the connection tool open nothing.
    double_click(middle(conj));
    command(CMD_DRAW_CONNECTION);
    double_click(middle(weight));
}

// Inputs x (x1, x2) and y (y1), output z (z1), one AND of x1 and y1
// concluding z1: x1 row 0 and y1 row 1 in column 0, the AND in column 1
// row 1, z1 in column 2 row 1, x2 in column 0 row 2.
TEST_F(RulePlanTest, PlacementScrollsHomeAndPlacesByColumnsAndRows) {
    FuzzyOp* conj = place(CMD_DRAW_AND, QPoint(300, 40));
    ASSERT_EQ(node_link(conj, x1), MODEL_OK);
    ASSERT_EQ(node_link(conj, y1), MODEL_OK);
    ASSERT_EQ(node_link(z1, conj), MODEL_OK);
    plan->scroll_to(QPoint(500, 300));
    clear_modified();
    command(CMD_DRAW_PLACE);
    EXPECT_EQ(plan->scroll_position(), QPoint(0, 0));
    const int cw = char_width;
    const int ch = char_height;
    auto at = [&](int col, int row, const FuzzyOp* n) {
        const int x = cw * (col == 0 ? 4 : 9 * col + 21);
        const int y =
            ch * (4 * row + 2) - n->box_height / 2 - (n->kind == NODE_ATTRIBUTE ? ch / 4 : 0);
        return QPoint(x, y);
    };
    EXPECT_EQ(QPoint(x1->col, x1->row), at(0, 0, x1));
    EXPECT_EQ(QPoint(y1->col, y1->row), at(0, 1, y1));
    EXPECT_EQ(QPoint(conj->col, conj->row), at(1, 1, conj));
    EXPECT_EQ(QPoint(z1->col, z1->row), at(2, 1, z1));
    FuzzyOp* x2 = builder::node(rules, x, "x2");
    EXPECT_EQ(QPoint(x2->col, x2->row), at(0, 2, x2));
    EXPECT_TRUE(get_modified());
}

TEST_F(RulePlanTest, ScrolledPlanReopensUnscrolledWithTheSameLayout) {
    plan->scroll_to(QPoint(20000, -5));
    EXPECT_EQ(plan->scroll_position(), QPoint(kPlanScrollMax, 0));
    plan->scroll_to(QPoint(200, 150));
    // Placed and dragged while scrolled.
    FuzzyOp* conj = place(CMD_DRAW_AND, QPoint(300, 100));
    ASSERT_NE(conj, nullptr);
    EXPECT_EQ(QPoint(conj->col, conj->row), QPoint(500, 250));
    drag(middle(conj), middle(conj) + QPoint(30, 10));
    const QPoint offset = QPoint(conj->col, conj->row) - QPoint(x1->col, x1->row);
    EXPECT_EQ(offset, QPoint(530, 260) - QPoint(10, 10));

    mdi_destroy(rules->window);
    QApplication::processEvents();
    window = open();
    ASSERT_NE(window, nullptr);
    plan = window->plan();
    EXPECT_EQ(plan->scroll_position(), QPoint(0, 0));
    EXPECT_EQ(QPoint(conj->col, conj->row) - QPoint(x1->col, x1->row), offset);
    EXPECT_EQ(QPoint(x1->col, x1->row), QPoint(10, 10));
    // Shown where it was put: a click there selects it.
    click(QPoint(531, 261));
    EXPECT_EQ(plan->selected(), conj);
}

// The variable editor's notifications: a selected attribute node that goes
// loses the selection, so does any node of a variable being changed, and a
// new attribute's node gets its box.
TEST_F(RulePlanTest, NotificationsKeepTheSelectionValid) {
    click(middle(x1));
    ASSERT_EQ(plan->selected(), x1);
    Member* x1_member = x1->member;
    send_message(rules->window, UM_MEMBER_DELETING, 0, to_lparam(x1_member));
    ASSERT_EQ(member_remove(x1_member), MODEL_OK);
    member_free(x1_member);
    send_message(rules->window, UM_MEMBERS_CHANGED, 0, to_lparam(x));
    EXPECT_EQ(plan->selected(), nullptr);
    view()->repaint();

    click(middle(y1));
    send_message(rules->window, UM_VARIABLE_CHANGING, 0, to_lparam(y));
    EXPECT_EQ(plan->selected(), nullptr);
    view()->repaint();
    Member* y2 = builder::member(y, "y2");
    send_message(rules->window, UM_MEMBER_ADDED, 0, to_lparam(y2));
    send_message(rules->window, UM_VARIABLE_CHANGED, 0, to_lparam(y));
    const FuzzyOp* y2_node = builder::node(rules, y2);
    EXPECT_EQ(y2_node->box_width, 22 * char_width);
    click(middle(y1));
    EXPECT_EQ(plan->selected(), y1);
}

// With "Aktivität zeigen" each node's grade stands on its tag: the plan
// changes there and nowhere else. One evaluation serves every view that is
// shown, a plan and a table of 2 401 rules among them, and views that are
// hidden cost none.
TEST_F(RulePlanTest, GradesStandAtTheNodesAndOneEvaluationServesEveryView) {
    builder::set_points(x1->member, {{0, 255}, {255, 255}});
    builder::set_points(y1->member, {{0, 0}, {255, 200}});
    y->value_index = 128;
    FuzzyOp* conj = builder::rule(rules, OP_AND, {x1->member, y1->member}, z1->member);
    builder::set_kinds(project);
    plan_size_nodes(rules, char_width, char_height);
    conj->col = 300;
    conj->row = 100;

    // The 2 401 rules in a table of their own.
    std::vector<Variable*> in;
    for (const char* name : {"a", "b", "c", "d"}) {
        in.push_back(builder::variable(project, name, {"n3", "n2", "n1", "z", "p1", "p2", "p3"}));
        for (int k = 0; k < 7; ++k) {
            builder::set_points(builder::member_at(in.back(), k), {{0, 0},
                                                                   {std::max(0, 40 * k - 40), 0},
                                                                   {40 * k, 255},
                                                                   {std::min(255, 40 * k + 40), 0},
                                                                   {255, 0}});
        }
    }
    Variable* out = builder::variable(project, "y", {"n3", "n2", "n1", "z", "p1", "p2", "p3"});
    RuleSet* large = builder::rule_set(project, "gross", {in[0], in[1], in[2], in[3]}, {out});
    for (int i = 0; i < 2401; ++i) {
        builder::rule(large, OP_AND,
                      {builder::member_at(in[0], i % 7), builder::member_at(in[1], i / 7 % 7),
                       builder::member_at(in[2], i / 49 % 7), builder::member_at(in[3], i / 343)},
                      builder::member_at(out, i % 7));
    }
    builder::set_kinds(project);
    large->edit_mode = EDIT_TABLE;
    ASSERT_TRUE(open_ruleset_window(large));
    OrbWindow* table = OrbWindow::from_handle(large->window);
    ASSERT_NE(table, nullptr);
    frame->mdi_client()->setActiveSubWindow(window->mdi_frame());
    ActivityFeed& feed = ActivityFeed::instance();
    const auto settle = [] {
        QTest::qWait(100);  // past the feed's look at the inputs
        QApplication::processEvents();
    };

    feed.set_choice(ActivityFeed::Choice::Never);
    view()->repaint();
    const QImage plain = view()->grab().toImage();
    feed.set_choice(ActivityFeed::Choice::Always);
    settle();
    const QImage marked = view()->grab().toImage();
    ASSERT_EQ(plain.size(), marked.size());
    // Where the tags stand, with the grades written as the plan's font
    // writes them.
    const QuietResult* result = window->activity();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->firing_of(conj), 100);  // y1 halfway up to 200
    const QFontMetrics fm(plan->font());
    std::vector<QRect> tags;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rules->nodes)) {
        const QString text = activity_text(plan_node_grade(*result, n));
        tags.push_back(plan_grade_rect(n, QSize(fm.horizontalAdvance(text), fm.height()),
                                       char_width, char_height)
                           .translated(-plan->scroll_position()));
    }
    int changed = 0;
    int stray = 0;
    for (int py = 0; py < plain.height(); ++py) {
        for (int px = 0; px < plain.width(); ++px) {
            if (plain.pixel(px, py) == marked.pixel(px, py)) {
                continue;
            }
            ++changed;
            const bool on_tag = std::any_of(tags.begin(), tags.end(),
                                            [&](const QRect& t) { return t.contains(px, py); });
            stray += on_tag ? 0 : 1;
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(stray, 0);
    // The operator's tag on its box's edge is filled by its grade.
    const QRect tag = tags[static_cast<std::size_t>(objlist_count(rules->nodes) - 1)];
    EXPECT_NE(marked.pixel(tag.left() + 1, tag.top() + 1),
              plain.pixel(tag.left() + 1, tag.top() + 1));

    // Another input value: both views repaint, on one evaluation.
    std::uint64_t before = feed.evaluations();
    in[0]->value_index = 80;
    x->value_index = 30;
    settle();
    EXPECT_EQ(feed.evaluations(), before + 1);
    // The window "Regelaktivität" open too: still one evaluation per
    // change, whose grades it lists; with the views' marks off it alone
    // asks for it, through the same evaluation.
    ActivityWindow* activity = open_activity_window();
    ASSERT_NE(activity, nullptr);
    settle();
    const struct Case {
        ActivityFeed::Choice marks;
        std::uint16_t a, x;
    } cases[] = {{ActivityFeed::Choice::Always, 60, 40},
                 {ActivityFeed::Choice::Never, 90, 50},
                 {ActivityFeed::Choice::Always, 10, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        feed.set_choice(c.marks);
        settle();
        before = feed.evaluations();
        in[2]->value_index = c.a;
        x->value_index = c.x;
        settle();
        EXPECT_EQ(feed.evaluations(), before + 1);
        QuietResult fresh;
        ASSERT_TRUE(evaluate_quietly_at(*project, present_indices(*project), &fresh));
        const auto listed =
            std::find_if(activity->report().rules.begin(), activity->report().rules.end(),
                         [&](const RuleActivity& r) { return r.node == conj; });
        ASSERT_NE(listed, activity->report().rules.end());
        EXPECT_EQ(listed->grade, fresh.firing_of(conj));
        EXPECT_EQ(activity->list()->topLevelItemCount(),
                  static_cast<int>(activity->report().rules.size()));
        if (c.marks == ActivityFeed::Choice::Always) {
            ASSERT_NE(window->activity(), nullptr);
            EXPECT_EQ(window->activity()->firing_of(conj), fresh.firing_of(conj));
        }
    }
    // None of the three shown: nothing is evaluated.
    window->mdi_frame()->hide();
    table->mdi_frame()->hide();
    activity->mdi_frame()->hide();
    before = feed.evaluations();
    in[1]->value_index = 120;
    settle();
    EXPECT_EQ(feed.evaluations(), before);
    table->mdi_frame()->show();
    settle();
    EXPECT_EQ(feed.evaluations(), before + 1);
    EXPECT_FALSE(get_modified());
    feed.set_choice(ActivityFeed::Choice::WhileRunning);
}

}  // namespace
