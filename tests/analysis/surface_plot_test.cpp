// The geometry of the control surface's plot: which sample a pixel shows,
// where an input's value lies, and the axes' numbers.

#include <gtest/gtest.h>

#include <vector>

#include "analysis/surface_plot.h"

namespace {

// A surface of 4 columns over indices 0, 10, 20, 30 and 2 rows over 0, 5,
// without values (the geometry reads only the samples).
Surface grid() {
    static Variable output{};
    output.lower_bound = -1;
    output.upper_bound = 1;
    static Variable y{};
    Surface s;
    s.output = &output;
    s.y = &y;
    s.xs = {0, 10, 20, 30};
    s.ys = {0, 5};
    s.value.assign(8, 0.0);
    return s;
}

TEST(SurfacePlot, PixelsShowTheirCellAndNothingOutside) {
    const Surface s = grid();
    const QRect map(100, 50, 400, 200);  // cells 100 × 100
    struct Case {
        int x, y, column, row;
    } cases[] = {
        {100, 50, 0, 1},  {199, 149, 0, 1}, {200, 150, 1, 0},
        {499, 249, 3, 0}, {99, 100, -1, 1}, {500, 251, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(surface_column_at(s, map, c.x), c.column) << c.x;
        EXPECT_EQ(surface_row_at(s, map, c.y), c.row) << c.y;
    }
}

TEST(SurfacePlot, IndicesLieBetweenTheCentresOfTheirSamples) {
    const Surface s = grid();
    const QRect map(100, 50, 400, 200);
    struct Case {
        double index, x;
    } cases[] = {{0, 150}, {10, 250}, {15, 300}, {30, 450}, {-5, 150}, {99, 450}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(surface_x_pixel(s, map, c.index), c.x) << c.index;
    }
    // y grows upwards: index 0 at the lower row's centre.
    EXPECT_DOUBLE_EQ(surface_y_pixel(s, map, 0), 50 + 150);
    EXPECT_DOUBLE_EQ(surface_y_pixel(s, map, 5), 50 + 50);
    // A curve's values over the output's scale.
    EXPECT_DOUBLE_EQ(surface_curve_y(s, map, 1.0), 50);
    EXPECT_DOUBLE_EQ(surface_curve_y(s, map, -1.0), 50 + 199);
    EXPECT_DOUBLE_EQ(surface_curve_y(s, map, 5.0), 50);
}

TEST(SurfacePlot, FrameLeavesRoomForAxesAndScale) {
    const SurfacePlotFrame map = surface_plot_frame(QSize(600, 400), 7, 14, false);
    EXPECT_GT(map.map.left(), 0);
    EXPECT_LT(map.map.bottom(), 400 - 14);
    EXPECT_GT(map.scale.left(), map.map.right());
    EXPECT_LT(map.scale.right(), 600);
    const SurfacePlotFrame curve = surface_plot_frame(QSize(600, 400), 7, 14, true);
    EXPECT_TRUE(curve.scale.isEmpty());
    EXPECT_GT(curve.map.width(), map.map.width());
    // Never an empty map, however small the window.
    EXPECT_GE(surface_plot_frame(QSize(10, 10), 7, 14, false).map.width(), 1);
}

TEST(SurfacePlot, TicksHoldBothEndsAndRoundStepsNotCrowdingThem) {
    struct Case {
        double low, high;
        std::vector<double> ticks;
    } cases[] = {
        {-30, 30, {-30, -20, -10, 0, 10, 20, 30}},
        {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        {0, 9.5, {0, 2, 4, 6, 8, 9.5}},
        {3, 3, {3}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = surface_ticks(c.low, c.high);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.low << " " << c.high;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.ticks[i], 1e-12) << c.low << " " << c.high;
        }
    }
}

}  // namespace
