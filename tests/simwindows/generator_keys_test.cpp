// The data generator's keyboard and layout rules.

#include <gtest/gtest.h>

#include <vector>

#include "simwindows/generator_keys.h"
#include "simwindows/generator_layout.h"

namespace {

using C = GeneratorControl;

TEST(GeneratorKeys, TabWalksTheRowsThenTheCountThenTheButtonOfTheState) {
    struct Case {
        GeneratorFocus from;
        int rows;
        bool running;
        GeneratorFocus to;
    };
    // With two rows the circle is From 0, To 0, From 1, To 1, Count, then Start or Stop, and back
    // to From 0. The row matters only for From and To; the other controls carry 0.
    const std::vector<Case> cases = {
        {{C::From, 0}, 2, false, {C::To, 0}},
        {{C::To, 0}, 2, false, {C::From, 1}},
        {{C::To, 1}, 2, false, {C::Count, 0}},
        {{C::Count, 0}, 2, false, {C::Start, 0}},
        {{C::Count, 0}, 2, true, {C::Stop, 0}},
        {{C::Start, 0}, 2, false, {C::From, 0}},
        {{C::Stop, 0}, 2, true, {C::From, 0}},
        {{C::Start, 0}, 0, false, {C::Count, 0}},  // no rows left
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generator_next_focus(c.from, c.rows, c.running), c.to)
            << static_cast<int>(c.from.control) << "/" << c.from.row;
    }
}

TEST(GeneratorKeys, EnterClicksStopOnlyDuringTheOwnRun) {
    EXPECT_EQ(generator_enter_action(false, false), EnterAction::ClickStart);
    EXPECT_EQ(generator_enter_action(true, true), EnterAction::ClickStop);
    // While a run that is not the window's own is active, Enter does neither: it must not stop
    // that run or start a second one.
    EXPECT_EQ(generator_enter_action(true, false), EnterAction::Nothing);
}

TEST(GeneratorLayout, PlacesEverythingInCharacterUnits) {
    // cw 8, ch 16: rows 27 pixels apart from 40 on.
    const GeneratorLayout l = generator_layout(8, 16, 2);
    EXPECT_EQ(l.client, QSize(384, 8 + 24 * 5 + 48));
    EXPECT_EQ(l.from[0], QRect(152, 40, 64, 24));
    EXPECT_EQ(l.to[1], QRect(219, 67, 64, 24));
    // Row 0 covers 40 to 63 and row 1 starts at 67, so 65 is the middle of the three-pixel gap.
    EXPECT_EQ(l.separators, std::vector<int>{65});
    // QRect built from two points includes both corners: 282 is 219 + 64 - 1 and 90 is 67 + 24 -
    // 1, the last pixel of to[1].
    EXPECT_EQ(l.table, QRect(QPoint(152, 40), QPoint(282, 90)));
    EXPECT_EQ(l.count, QRect(219, 8 + 54 + 48, 64, 24));
    EXPECT_EQ(l.start, QRect(299, 40, 64, 28));
    EXPECT_EQ(l.stop, QRect(299, 48 + 8 + 12 + 4, 64, 28));
}

TEST(GeneratorLayout, ManyRowsStillShowTheStepCount) {
    const GeneratorLayout l = generator_layout(8, 16, 40);
    // bottom() is the last pixel inside the field, so the client area needs at least one more than
    // that in height. Forty rows at 27 pixels take 1080, far beyond the 176 that two rows get.
    EXPECT_GE(l.client.height(), l.count.bottom() + 1);
}

}  // namespace
