// The round values under a printed chart and the pens of its curves.

#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "printing/print_axis.h"
#include "printing/print_palette.h"

namespace {

std::string labels(const AxisTicks& t) {
    std::string out;
    for (double v : t.values) {
        out += (out.empty() ? "" : " ") + axis_tick_label(v, t.step);
    }
    return out;
}

TEST(PrintAxis, TicksAreRoundValuesBetweenTheBounds) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double lower, upper;
        int most;
        const char* labels;
    } cases[] = {
        {0, 10, 6, "0 2 4 6 8 10"},
        {0, 10, 11, "0 1 2 3 4 5 6 7 8 9 10"},
        {-30, 30, 7, "-30 -20 -10 0 10 20 30"},
        {-120, 120, 7, "-100 -50 0 50 100"},
        {0, 1, 5, "0.0 0.5 1.0"},
        {0.37, 0.52, 4, "0.40 0.45 0.50"},
        {-0.3, 0.3, 4, "-0.2 0.0 0.2"},
        {0, 100, 2, "0 100"},
        {1e6, 3e6, 3, "1000000 2000000 3000000"},
        // Nothing to mark.
        {5, 5, 4, ""},
        {10, 0, 4, ""},
        {0, inf, 4, ""},
        {std::nan(""), 1, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + " .. " + std::to_string(c.upper));
        const AxisTicks t = axis_ticks(c.lower, c.upper, c.most);
        EXPECT_EQ(labels(t), c.labels);
        EXPECT_LE(static_cast<int>(t.values.size()), std::max(2, c.most));
        for (double v : t.values) {
            EXPECT_GE(v, c.lower - 1e-9);
            EXPECT_LE(v, c.upper + 1e-9);
        }
    }
}

// Any two of the pens differ in grey or in dash pattern, so eight
// neighbouring attributes stay apart on a grey print; the ninth repeats
// the first.
TEST(PrintPalette, EveryTwoPensDifferInGreyOrInPattern) {
    for (int i = 0; i < kPrintPens; ++i) {
        for (int j = i + 1; j < kPrintPens; ++j) {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            const QPen a = print_member_pen(i, 2);
            const QPen b = print_member_pen(j, 2);
            EXPECT_NE(a.color(), b.color());
            const int grey = std::abs(qGray(a.color().rgb()) - qGray(b.color().rgb()));
            EXPECT_TRUE(grey >= 40 || a.style() != b.style())
                << "grey " << qGray(a.color().rgb()) << " and " << qGray(b.color().rgb())
                << ", both in pattern " << a.style();
        }
    }
    EXPECT_EQ(print_member_pen(kPrintPens, 2), print_member_pen(0, 2));
    EXPECT_EQ(print_member_pen(-1, 2), print_member_pen(kPrintPens - 1, 2));
    EXPECT_EQ(print_member_pen(3, 5).widthF(), 5.0);
}

}  // namespace
