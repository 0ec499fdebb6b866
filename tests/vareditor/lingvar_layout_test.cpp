// The variable window's geometry in character units, the list's hit rule,
// the sunken frames, the attribute colours and the bound texts of the
// variable dialog.

#include <gtest/gtest.h>

#include "support/qt_print.h"
#include "vareditor/lingvar_layout.h"
#include "vareditor/variable_dialog.h"
#include "widgets/member_palette.h"
#include "widgets/sunken_frame.h"

namespace {

constexpr int cw = 8;
constexpr int ch = 16;

struct LayoutCase {
    const char* what;
    QSize client;
    QRect editor, list, bar;
};

TEST(LingVarLayout, ChildrenFollowTheClientSizeInCharacters) {
    const LayoutCase cases[] = {
        // The size a window opens with: 60 × 17 characters.
        {"opening size", {480, 272}, {40, 16, 240, 160}, {304, 16, 152, 240}, {40, 179, 240, 77}},
        {"wide and high", {800, 600}, {40, 16, 560, 488}, {624, 16, 152, 568}, {40, 507, 560, 77}},
        // Below 45 cw the editor keeps 15 cw; below 11 ch it keeps 4 ch and
        // the list 9 ch.
        {"narrow", {300, 272}, {40, 16, 120, 160}, {184, 16, 152, 240}, {40, 179, 120, 77}},
        {"low", {480, 160}, {40, 16, 240, 64}, {304, 16, 152, 144}, {40, 83, 240, 77}},
        {"small", {100, 50}, {40, 16, 120, 64}, {184, 16, 152, 144}, {40, 83, 120, 77}},
        // One pixel short of 45 cw × 11 ch: the large rules would give
        // 119 and 143.
        {"just small", {359, 175}, {40, 16, 120, 64}, {184, 16, 152, 144}, {40, 83, 120, 77}},
    };
    EXPECT_EQ(lingvar_client_size(cw, ch), QSize(480, 272));
    for (const LayoutCase& c : cases) {
        const LingVarLayout l = lingvar_layout(c.client, cw, ch);
        EXPECT_EQ(l.editor, c.editor) << c.what;
        EXPECT_EQ(l.list, c.list) << c.what;
        EXPECT_EQ(l.bar, c.bar) << c.what;
    }
}

TEST(LingVarLayout, GradeLabelsSitOnTheEditorsTopMiddleAndBottom) {
    const auto boxes = grade_label_boxes(QRect(40, 16, 240, 160), cw, ch);
    EXPECT_EQ(boxes[0], QRect(8, 8, 24, 16));    // "1.0": top 16 - 8
    EXPECT_EQ(boxes[1], QRect(8, 88, 24, 16));   // "0.5": 160 / 2 + 16 - 8
    EXPECT_EQ(boxes[2], QRect(8, 168, 24, 16));  // "0.0": bottom 176 - 8
    // On a grid inset into the editor the labels follow the grid.
    const auto inset = grade_label_boxes(QRect(44, 20, 232, 152), cw, ch);
    EXPECT_EQ(inset[0], QRect(8, 12, 24, 16));   // top 20 - 8
    EXPECT_EQ(inset[1], QRect(8, 88, 24, 16));   // 20 + 152 / 2 - 8
    EXPECT_EQ(inset[2], QRect(8, 164, 24, 16));  // bottom 172 - 8
}

TEST(LingVarLayout, ClicksBelowTheLastRowStartANewAttribute) {
    struct Case {
        int y, top, count;
        bool below;
    } cases[] = {
        {0, 0, 0, true},                      // an empty list: everywhere
        {15, 0, 1, false},                    // on the only row
        {16, 0, 1, true},                     // just under it
        {47, 0, 3, false},                    // on the third row
        {48, 0, 3, true},  {16, 2, 3, true},  // scrolled: the second visible row is past the end
        {0, 2, 3, false},  {-1, 0, 3, true},  // above the rows counts as far below them
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list_below_last_row(c.y, ch, c.top, c.count), c.below)
            << "y " << c.y << " top " << c.top << " count " << c.count;
    }
}

TEST(SunkenFrame, ShadowAboveAndLeftLightOnRightAndBottom) {
    const auto lines = sunken_frame_lines(QRect(10, 20, 5, 4), 2);
    ASSERT_EQ(lines.size(), 8u);
    // Inner ring: one pixel outside at the top and left, on the right and
    // bottom edges (x 15, y 24) as the window system counts them.
    EXPECT_EQ(lines[0].line, QLine(9, 19, 15, 19));
    EXPECT_FALSE(lines[0].light);
    EXPECT_EQ(lines[1].line, QLine(9, 19, 9, 24));
    EXPECT_EQ(lines[2].line, QLine(9, 24, 15, 24));
    EXPECT_TRUE(lines[2].light);
    EXPECT_EQ(lines[3].line, QLine(15, 19, 15, 24));
    // Outer ring one further out.
    EXPECT_EQ(lines[4].line, QLine(8, 18, 16, 18));
    EXPECT_EQ(lines[7].line, QLine(16, 18, 16, 25));
    EXPECT_TRUE(lines[7].light);
}

TEST(MemberPalette, ColourNumbersCycleThroughSixColours) {
    struct Case {
        std::int16_t index;
        QRgb colour;
    } cases[] = {
        {1, qRgb(0, 0, 255)},     {2, qRgb(0, 127, 127)}, {3, qRgb(0, 255, 0)},
        {4, qRgb(255, 0, 0)},     {5, qRgb(127, 0, 127)}, {6, qRgb(0, 0, 0)},
        {7, qRgb(0, 0, 255)},     {0, qRgb(0, 0, 0)},     {-1, qRgb(127, 0, 127)},
        {32767, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(member_colour(c.index), c.colour) << c.index;
    }
}

TEST(VariableDialogText, BoundsLoseTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {100.0, "100"},    {0.5, "0.5"},  {0.0, "0"},       {-1.25, "-1.25"},
        {12.345, "12.35"}, {-0.001, "0"}, {1e6, "1000000"}, {0.1, "0.1"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(bound_text(value), text) << value;
    }
}

}  // namespace
