// The membership-function editor and its coordinate bar under real mouse
// and key events: marks that drag at the first press, points inserted on
// release and deleted with Delete, typed coordinates, the value controls of
// an input evaluating once, and what the painting shows.

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "engine/simulator.h"
#include "frame_fixture.h"
#include "platform/messages.h"
#include "support/project_builder.h"
#include "vareditor/coordinate_bar.h"
#include "vareditor/member_editor.h"
#include "widgets/control_id.h"

namespace {

using Pts = builder::Points;

using builder::point_at;
using builder::points_of;

// An input "I" on 0 .. 100 (101 grid points) with a triangle "mid" and a
// ramp "high", read by a rule set writing the output "O". The editor is 401
// pixels wide and 256 high: four pixels per grid step, one per grade.
class MemberEditorTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        simulator_init(project);
        input = builder::variable(project, "I", VAR_INPUT, 101);
        mid = builder::member(input, "mid", {{0, 0}, {50, 255}, {100, 0}});
        high = builder::member(input, "high", {{0, 0}, {100, 255}});
        output = builder::variable(project, "O", VAR_OUTPUT, 101);
        Member* big = builder::member(output, "big", {{0, 0}, {100, 255}});
        RuleSet* r = builder::rule_set(project, "R", {input}, {output});
        builder::rule(r, OP_AND, {high}, big);
        builder::set_kinds(project);
        clear_modified();
    }
    void TearDown() override {
        host.reset();
        simulator_shutdown(project);
        FrameFixture::TearDown();
    }

    // The editor and bar of a variable, as the variable window places them.
    void open(Variable* v) {
        // Replacing the host deletes the previous editor and bar with it, so tests may call this
        // once per table row. Pointers to the old widgets are invalid afterwards.
        host = std::make_unique<QWidget>();
        host->resize(420, 400);
        editor = new MemberEditor(v, host.get());
        // At this size x is at pixel 4 * x and grade g at pixel 255 - g, so (50, 255) is drawn at
        // pixel (200, 0).
        editor->setGeometry(0, 0, 401, 256);
        bar = new CoordinateBar(project, v, editor, host.get());
        bar->setGeometry(0, 260, 401, 5 * char_height - 3);
        // The two need each other: the bar takes the editor in its constructor, so the editor can
        // learn of the bar only afterwards.
        editor->set_bar(bar);
        host->show();
    }
    void select(Member* m) { editor->on_message(UM_SELECT_MEMBER, 0, to_lparam(m)); }
    // Asks the editor for the conversion, so positions stay right after a resize, as long as they
    // are computed after it.
    QPoint at(int x, int y) const { return editor->device_point(x, y); }
    // The ids used below are 10 for the position, 11 for the grade, 12 and 13 for the buttons "<"
    // and ">", and 14 for the value.
    QLineEdit* edit(int id) const { return find_control<QLineEdit>(bar, id); }
    // The empty editor with its three grid lines, drawn by hand.
    QImage grid_picture(int last_x) const {
        QImage image(editor->size(), QImage::Format_RGB32);
        image.fill(editor->palette().color(QPalette::Base));
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        // Integer division puts the lines at grades 63, 127 and 191.
        for (int k = 1; k <= 3; ++k) {
            p.drawLine(at(0, 255 * k / 4), at(last_x, 255 * k / 4));
        }
        return image;
    }

    Variable* input = nullptr;
    Variable* output = nullptr;
    Member* mid = nullptr;
    Member* high = nullptr;
    std::unique_ptr<QWidget> host;
    MemberEditor* editor = nullptr;
    CoordinateBar* bar = nullptr;
};

TEST_F(MemberEditorTest, APressOnAnInactiveMarkActivatesAndDragsItAtOnce) {
    open(input);
    select(mid);
    MBPoint* top = point_at(mid->points, 1);
    ASSERT_EQ(editor->active_point(), nullptr);
    // A press without a release: the point must be active and shown in the bar before the button
    // comes up.
    QTest::mousePress(editor, Qt::LeftButton, {}, at(50, 255));
    EXPECT_EQ(editor->active_point(), top);
    EXPECT_EQ(bar->shown_point(), top);
    EXPECT_TRUE(edit(10)->isVisible());
    EXPECT_EQ(edit(10)->text(), "50.00");

    QTest::mouseMove(editor, at(60, 195));
    EXPECT_EQ(points_of(mid->points), (Pts{{0, 0}, {60, 195}, {100, 0}}));
    // The bar shows the grade as a fraction of 255: 195 / 255 is 0.76.
    EXPECT_EQ(edit(11)->text(), "0.76");
    // During the drag the points already move, but the project counts as modified only from the
    // release on.
    EXPECT_FALSE(get_modified());
    // Past the last point: one step before it.
    QTest::mouseRelease(editor, Qt::LeftButton, {}, at(100, 195) + QPoint(30, 0));
    EXPECT_EQ(points_of(mid->points), (Pts{{0, 0}, {99, 195}, {100, 0}}));
    EXPECT_FALSE(editor->dragging());
    EXPECT_TRUE(get_modified());
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(MemberEditorTest, EndPointsFollowTheMouseOnlyVertically) {
    open(input);
    select(mid);
    QTest::mousePress(editor, Qt::LeftButton, {}, at(0, 0));
    // The end points hold the curve to the full interval, so x stays at 0 and just the grade 80 is
    // taken over.
    QTest::mouseMove(editor, at(20, 80));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, at(20, 80));
    QTest::mousePress(editor, Qt::LeftButton, {}, at(100, 0));
    // This release is above the top edge of the editor. The grade stops at 255, and x stays at 100
    // although the mouse went to 70.
    QTest::mouseRelease(editor, Qt::LeftButton, {}, at(70, 300) - QPoint(0, 40));
    EXPECT_EQ(points_of(mid->points), (Pts{{0, 80}, {50, 255}, {100, 255}}));
}

TEST_F(MemberEditorTest, AReleaseAwayFromTheMarksInsertsAPointThatBecomesActive) {
    struct Case {
        int x, y;   // grid point of the release
        int nudge;  // pixels right of it
        bool inserted;
    } cases[] = {
        {25, 155, 0, true},
        {0, 128, 1, false},     // x = 0
        {100, 100, -1, false},  // rounds to the last x
        {50, 200, 0, false},    // x of the middle point
    };
    for (const Case& raw : cases) {
        open(input);
        const struct {
            QPoint at;
            bool inserted;
        } c{at(raw.x, raw.y) + QPoint(raw.nudge, 0), raw.inserted};
        builder::set_points(mid, {{0, 0}, {50, 255}, {100, 0}});
        select(mid);
        platform.beeps = 0;
        clear_modified();
        QTest::mouseClick(editor, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(objlist_count(mid->points), c.inserted ? 4 : 3) << c.at.x();
        EXPECT_EQ(platform.beeps, c.inserted ? 0 : 1) << c.at.x();
        EXPECT_EQ(get_modified() != 0, c.inserted) << c.at.x();
        if (c.inserted) {
            EXPECT_EQ(points_of(mid->points), (Pts{{0, 0}, {25, 155}, {50, 255}, {100, 0}}));
            EXPECT_EQ(editor->active_point(), point_at(mid->points, 1));
            EXPECT_EQ(bar->shown_point(), point_at(mid->points, 1));
        }
    }
}

TEST_F(MemberEditorTest, DeleteRemovesTheActiveInteriorPointAndBeepsOtherwise) {
    struct Case {
        int active;  // index of the point made active, -1 none
        bool removed;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    // Only the middle point may go, as the first and last hold the ends of the curve. Deleting
    // with no active point is refused in the same way, with one beep.
    for (const Case& c : cases) {
        open(input);
        builder::set_points(mid, {{0, 0}, {50, 255}, {100, 0}});
        select(mid);
        if (c.active >= 0) {
            const MBPoint* p = point_at(mid->points, c.active);
            QTest::mouseClick(editor, Qt::LeftButton, {}, at(p->x, p->y));
        }
        // Cleared after the click that activates the point, so that the counts below belong to the
        // Delete key alone.
        platform.beeps = 0;
        clear_modified();
        QTest::keyClick(editor, Qt::Key_Delete);
        EXPECT_EQ(objlist_count(mid->points), c.removed ? 2 : 3) << c.active;
        EXPECT_EQ(platform.beeps, c.removed ? 0 : 1) << c.active;
        EXPECT_EQ(get_modified() != 0, c.removed) << c.active;
        if (c.removed) {
            // The point no longer exists, so both the editor and the bar must have let go of it;
            // the bar hides its position edit.
            EXPECT_EQ(editor->active_point(), nullptr);
            EXPECT_EQ(bar->shown_point(), nullptr);
            EXPECT_FALSE(edit(10)->isVisible());
        }
    }
}

TEST_F(MemberEditorTest, NoAttributeOrALockedOneLeavesNothingToInsertInto) {
    open(input);
    select(mid);
    QTest::mouseClick(editor, Qt::LeftButton, {}, at(50, 255));
    ASSERT_NE(bar->shown_point(), nullptr);
    select(nullptr);
    EXPECT_EQ(editor->selected(), nullptr);
    EXPECT_EQ(bar->shown_point(), nullptr);
    mid->lock_flags = MEMBER_LOCK_POINTS;
    select(mid);
    // A member with locked points is treated like no selection at all. The click that follows then
    // does nothing and does not beep, unlike a refused insertion into a selected member.
    EXPECT_EQ(editor->selected(), nullptr);
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(objlist_count(mid->points), 3);
    EXPECT_EQ(platform.beeps, 0);
}

// Replaces an edit's text by typing, as the user does.
void type_over(QLineEdit* edit, const char* text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

TEST_F(MemberEditorTest, TypedCoordinatesAreClampedByTheMoveRuleAndMarkTheProjectModified) {
    struct Case {
        const char* position;
        const char* grade;
        std::pair<int, int> point;
        const char* shown_grade;
    } cases[] = {
        {"30", "2", {30, 255}, "1.00"},  // a grade of 2 is S
        {"999", "0.5", {99, 127}, "0.50"},
        {"-5", "-1", {1, 0}, "0.00"},
        {"  +42,9", "0,25", {42, 63}, "0.25"},  // a decimal comma
    };
    for (const Case& c : cases) {
        open(input);
        builder::set_points(mid, {{0, 0}, {50, 255}, {100, 0}});
        select(mid);
        QTest::mouseClick(editor, Qt::LeftButton, {}, at(50, 255));
        clear_modified();
        type_over(edit(10), c.position);
        type_over(edit(11), c.grade);
        QTest::keyClick(edit(11), Qt::Key_Return);
        const MBPoint* p = point_at(mid->points, 1);
        EXPECT_EQ(std::make_pair(int{p->x}, int{p->y}), c.point) << c.position;
        EXPECT_EQ(edit(11)->text(), c.shown_grade) << c.position;
        EXPECT_TRUE(get_modified()) << c.position;
    }
}

// What is no number is refused with a beep and the point's coordinates
// come back; Return in edits left alone moves nothing, however often.
TEST_F(MemberEditorTest, ReturnMovesAPointOnlyByWhatWasTyped) {
    // 0 .. 10 on 256 points: the shown two decimals of x = 229 (8.98) read
    // back would be 228.99 grid steps.
    Variable* fine = builder::variable(project, "fein", {"m"}, 256, 0.0, 10.0);
    Member* m = builder::member_at(fine, 0);
    builder::set_points(m, {{0, 0}, {229, 200}, {255, 0}});
    open(fine);
    select(m);
    QTest::mouseClick(editor, Qt::LeftButton, {}, at(229, 200));
    ASSERT_NE(bar->shown_point(), nullptr);
    EXPECT_EQ(edit(10)->text(), "8.98");
    clear_modified();
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(edit(i % 2 ? 10 : 11), Qt::Key_Return);
    }
    EXPECT_EQ(points_of(m->points), (Pts{{0, 0}, {229, 200}, {255, 0}}));
    EXPECT_FALSE(get_modified());

    platform.beeps = 0;
    type_over(edit(10), "abc");
    QTest::keyClick(edit(10), Qt::Key_Return);
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(edit(10)->text(), "8.98");
    EXPECT_EQ(points_of(m->points), (Pts{{0, 0}, {229, 200}, {255, 0}}));
    EXPECT_FALSE(get_modified());
}

TEST_F(MemberEditorTest, TabGoesFromPositionToGradeAndBack) {
    open(input);
    select(mid);
    QTest::mouseClick(editor, Qt::LeftButton, {}, at(50, 255));
    host->activateWindow();
    // Keyboard focus can be checked only in an active window, so the test does not go on without
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    edit(10)->setFocus();
    QTest::keyClick(edit(10), Qt::Key_Tab);
    EXPECT_TRUE(edit(11)->hasFocus());
    // Tab wraps round between the two edits and does not move on to the value controls.
    QTest::keyClick(edit(11), Qt::Key_Tab);
    EXPECT_TRUE(edit(10)->hasFocus());
}

TEST_F(MemberEditorTest, TheValueControlsOfAnInputEvaluateOnceEvenWithoutAChange) {
    struct Case {
        int start;
        int button;  // 12 "<", 13 ">"
        int index;
        Grade high_grade;
    } cases[] = {{100, 13, 100, 255}, {100, 12, 99, 252}, {0, 12, 0, 0}, {0, 13, 1, 3}};
    for (const Case& c : cases) {
        open(input);
        input->value_index = static_cast<std::uint16_t>(c.start);
        high->grade = 77;
        QTest::mouseClick(find_control<QPushButton>(bar, c.button), Qt::LeftButton);
        EXPECT_EQ(input->value_index, c.index) << c.start << " " << c.button;
        EXPECT_EQ(high->grade, c.high_grade) << c.start << " " << c.button;
        EXPECT_EQ(edit(14)->text(), QString::number(c.index) + ".00");
        EXPECT_EQ(project->sim_running, 0);
    }
}

TEST_F(MemberEditorTest, ATypedValueIsClampedToTheIntervalAndShownSo) {
    struct Case {
        const char* typed;
        int index;
        const char* shown;
    } cases[] = {{"150", 100, "100.00"}, {"-3", 0, "0.00"},   {"25.5", 25, "25.5"},
                 {"25,5", 25, "25,5"},   {"0.70", 0, "0.70"}, {"abc", 0, "0.00"}};
    for (const Case& c : cases) {
        open(input);
        type_over(edit(14), c.typed);
        QTest::keyClick(edit(14), Qt::Key_Return);
        EXPECT_EQ(input->value_index, c.index) << c.typed;
        EXPECT_EQ(edit(14)->text(), c.shown) << c.typed;
    }
}

TEST_F(MemberEditorTest, WhileASimulationRunsTheButtonsDoNotEvaluateAndEachStepShowsTheValue) {
    open(input);
    project->sim_running = 1;
    bar->on_message(UM_SIM_STARTED, 0, 0);
    EXPECT_FALSE(edit(14)->isEnabled());
    high->grade = 77;
    QTest::mouseClick(find_control<QPushButton>(bar, 13), Qt::LeftButton);
    EXPECT_EQ(input->value_index, 1);
    EXPECT_EQ(high->grade, 77);

    // A step: the point shown goes, the value edit follows the new value.
    select(mid);
    QTest::mouseClick(editor, Qt::LeftButton, {}, at(50, 255));
    ASSERT_NE(bar->shown_point(), nullptr);
    input->value_index = 40;
    bar->on_message(UM_VALUES_CHANGED, 1, 0);
    EXPECT_EQ(bar->shown_point(), nullptr);
    EXPECT_EQ(edit(14)->text(), "40.00");

    project->sim_running = 0;
    bar->on_message(UM_SIM_STOPPED, 0, 0);
    EXPECT_TRUE(edit(14)->isEnabled());
    input->value_index = 41;
    bar->on_message(UM_VALUES_CHANGED, 1, 0);
    EXPECT_EQ(edit(14)->text(), "40.00");
}

TEST_F(MemberEditorTest, AnOutputsResultCurveIsClosedToGradeZeroWhenPainted) {
    Member* big = builder::member_at(output, 0);
    builder::set_points(big->result_points, {{0, 100}, {60, 100}, {100, 40}});
    open(output);
    // Grabbing the widget forces it to paint, and that adds the two corner points on grade zero to
    // the list in the model. The check is therefore on the points, not the picture.
    editor->grab();
    EXPECT_EQ(points_of(big->result_points),
              (Pts{{0, 0}, {0, 100}, {60, 100}, {100, 40}, {100, 0}}));
}

TEST_F(MemberEditorTest, AFineCurveLooksTheSameAsItsEveryVertexDrawn) {
    // 4000 vertices on 401 pixel columns.
    Variable* fine = builder::variable(project, "F", VAR_UNCONNECTED, 32767);
    Member* m = builder::member(fine, "zig");
    Pts zigzag{{0, 0}};
    // The grades jump by 97 modulo 256, so 97, 194, 35 and so on. One pixel column covers about 82
    // steps of x and so about ten vertices, which makes a skipped high or low point visible in the
    // picture.
    for (int i = 1; i < 4000; ++i) {
        zigzag.emplace_back(i * 8, (i * 97) % 256);
    }
    zigzag.emplace_back(32766, 0);
    builder::set_points(m, zigzag);
    open(fine);
    // Both images are brought to the same pixel format, so that comparing them compares colours.
    const QImage shown = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage full = grid_picture(32766);
    {
        // The inner block ends the painter before the image is compared.
        QPainter p(&full);
        p.setPen(QPen(QColor(0, 0, 255), 0));
        std::vector<QPoint> line;
        for (const auto& [x, y] : zigzag) {
            line.push_back(at(x, y));
        }
        p.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
    EXPECT_EQ(shown, full);
}

TEST_F(MemberEditorTest, AResultAreaLooksTheSameAsTheFilledPolygon) {
    Member* big = builder::member_at(output, 0);
    // The member's own curve lies flat on zero, so it covers nothing of the area under test but
    // its base line.
    builder::set_points(big->points, {{0, 0}, {100, 0}});
    const Pts area{{0, 0}, {0, 30}, {7, 30}, {23, 200}, {61, 200}, {90, 12}, {100, 12}, {100, 0}};
    builder::set_points(big->result_points, area);
    output->value_index = 0;
    open(output);
    // Now a step of x is 3.96 pixels and a grade a little less than one, so the edges of the area
    // depend on rounding. The resize has to come before the reference picture, which takes its
    // size and positions from the editor.
    editor->resize(397, 251);
    const QImage shown = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage polygon = grid_picture(100);
    {
        QPainter p(&polygon);
        const QColor face = editor->palette().color(QPalette::Midlight);
        // The outline has the colour of the filling, so the pixels on the edge count as part of
        // the area. Grid, area, curve and value line are painted in this order, each over the one
        // before.
        p.setPen(QPen(face, 0));
        p.setBrush(face);
        std::vector<QPoint> outline;
        for (const auto& [x, y] : area) {
            outline.push_back(at(x, y));
        }
        p.drawPolygon(outline.data(), static_cast<int>(outline.size()));
        p.setPen(QPen(QColor(0, 0, 255), 0));
        p.drawLine(at(0, 0), at(100, 0));
        p.setPen(QPen(QColor(255, 0, 0), 0));
        p.drawLine(at(0, 0), at(0, 255));
    }
    // Counts the pixels that differ, so a failure tells how far apart the two pictures are.
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            differ += shown.pixel(x, y) != polygon.pixel(x, y);
        }
    }
    EXPECT_EQ(differ, 0);
}

// The marks of points on the editor's edges (end points, grades 0 and 1)
// lie wholly inside it, are drawn whole and grab their point wherever the
// press meets them.
TEST_F(MemberEditorTest, EdgeMarksAreWholeAndGrabTheirPointAllOver) {
    open(input);
    builder::set_points(high, {{0, 0}, {30, 255}, {100, 255}});
    select(high);
    const QImage shown = editor->grab().toImage();
    const QRect inside = editor->rect();
    for (const int k : {0, 1, 2}) {
        MBPoint* p = point_at(high->points, k);
        const MarkRect r =
            mbf_mark_rect({at(p->x, p->y).x(), at(p->x, p->y).y()}, char_width, char_height);
        const QRect box(r.left, r.top, r.width, r.height);
        EXPECT_TRUE(inside.contains(box)) << k;
        // The outline reaches the mark's outer half: dark pixels left and
        // right of the centre column.
        int left_dark = 0;
        int right_dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const bool dark = qGray(shown.pixel(x, y)) < 100;
                left_dark += dark && x < box.center().x() - 1;
                right_dark += dark && x > box.center().x() + 1;
            }
        }
        EXPECT_GT(left_dark, 0) << k;
        EXPECT_GT(right_dark, 0) << k;
        for (const QPoint corner :
             {box.topLeft() + QPoint(1, 1), box.bottomRight() - QPoint(1, 1),
              QPoint(box.left() + 1, box.bottom() - 1), QPoint(box.right() - 1, box.top() + 1)}) {
            select(high);
            QTest::mousePress(editor, Qt::LeftButton, {}, corner);
            EXPECT_EQ(editor->active_point(), p) << k << " at " << corner.x() << "," << corner.y();
            QTest::mouseRelease(editor, Qt::LeftButton, {}, corner);
            EXPECT_EQ(builder::points_of(high->points), (Pts{{0, 0}, {30, 255}, {100, 255}}));
        }
    }
}

// Each edit of the bar has its label right above it, shown with it.
TEST_F(MemberEditorTest, TheBarsEditsCarryLabels) {
    text_set(input->unit, "m", kNameChars);
    open(input);
    auto label_of = [this](int id) -> QLabel* {
        for (QLabel* l : bar->findChildren<QLabel*>()) {
            if (l->buddy() == edit(id)) {
                return l;
            }
        }
        return nullptr;
    };
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {{10, "Position [m]"}, {11, "Grad"}, {14, "Wert"}};
    for (const Case& c : cases) {
        QLabel* l = label_of(c.id);
        ASSERT_NE(l, nullptr) << c.id;
        EXPECT_EQ(l->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(l->geometry().bottom() + 1, edit(c.id)->geometry().top()) << c.id;
        EXPECT_GT(l->geometry().top(), char_height) << "below the bounds";
        EXPECT_EQ(l->geometry().left(), edit(c.id)->geometry().left()) << c.id;
    }
    // The value row until a point is shown, then the point's edits.
    auto shown = [&](int id) { return label_of(id)->isVisible(); };
    EXPECT_TRUE(shown(14));
    EXPECT_FALSE(shown(10));
    select(mid);
    QTest::mousePress(editor, Qt::LeftButton, {}, at(50, 255));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, at(50, 255));
    EXPECT_TRUE(shown(10));
    EXPECT_TRUE(shown(11));
    EXPECT_FALSE(shown(14));
    select(nullptr);
    EXPECT_FALSE(shown(10));
    EXPECT_TRUE(shown(14));
}

}  // namespace
