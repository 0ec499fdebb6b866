// The editor's geometry and editing rules on plain point lists: mapping,
// marks, the move rule of drags and typed coordinates, insertion and
// deletion, result curves and the reduction of curves to pixel columns.

#include "vareditor/mbf_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "foundation/memory.h"
#include "support/memory_fill.h"
#include "support/project_builder.h"

// Checks free functions that work on plain values and caller-owned point lists, mostly with small
// case tables whose expected numbers can be worked out by hand. Two chains run through the tests:
// neighbours give MoveBounds, which then limit a dragged, clamped or typed point, and a list
// becomes a device polyline, then column spans, then rectangles. Each later stage takes the output
// of the earlier one, so the order of these calls is fixed. The tests share no objects; the
// insertion tests also depend on the project allocator, through its block count and its
// exhaustion.
void PrintTo(const DevicePoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand outside the
// unnamed namespace. Inside it they would be missed and a failed comparison would show raw bytes
// instead of coordinates.
void PrintTo(const LogicalPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

using Pts = builder::Points;

using builder::point_at;
using builder::points_of;

// A point list owned by the test, freed with its points.
struct PointList {
    explicit PointList(const Pts& xy) : list(objlist_create()) { builder::set_points(list, xy); }
    ~PointList() { objlist_destroy_all(list); }
    ObjList* list;
};

TEST(MbfMapping, ScalesWithRoundingAndGradeZeroAtTheBottom) {
    struct Case {
        // Pixel width and height, then the number of grid points and of grades. Spans are one less
        // than each count: grade 51 on 51 rows gives 51 * 50 / 255 = 10 rows above the bottom row
        // 50, so row 40.
        MbfMapping m;
        int x, y;
        DevicePoint device;
    } cases[] = {
        {{101, 51, 11, 256}, 0, 0, {0, 50}},
        {{101, 51, 11, 256}, 10, 255, {100, 0}},
        {{101, 51, 11, 256}, 5, 51, {50, 40}},
        // 3 * 100 / 8 = 37.5 and 4 * 50 / 255 = 0.78: halves and more go up.
        {{101, 51, 9, 256}, 3, 4, {38, 49}},
        {{1600, 1000, 32767, 256}, 32766, 128, {1599, 498}},
        // One pixel or one grid step: everything on pixel 0 of its axis.
        {{1, 1, 11, 256}, 7, 100, {0, 0}},
        {{101, 51, 1, 1}, 0, 0, {0, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mbf_to_device(c.m, c.x, c.y), c.device) << c.x << "," << c.y;
    }
}

TEST(MbfMapping, EveryPixelOfAFineGridMapsBackToTheGridPointDrawnThere) {
    // 200 pixel steps over 50 grid steps are 4 pixels for each grid step, so a drawn point falls
    // on a whole pixel and the way back has no rounding to hide.
    const MbfMapping m{201, 101, 51, 256};
    for (int x = 0; x < 51; ++x) {
        const DevicePoint d = mbf_to_device(m, x, 0);
        // Row 100 is grade 0. The point (-8, 110) checked below the loop is two grid steps left
        // and 10 rows under it: -10 * 255 / 100 = -25.5, which becomes -26. The mapping itself
        // does not clamp; that is left to the bounds.
        EXPECT_EQ(mbf_to_logical(m, d.x, d.y), (LogicalPoint{x, 0}));
    }
    // Outside the client area the logical values leave the grid.
    EXPECT_EQ(mbf_to_logical(m, -8, 110), (LogicalPoint{-2, -26}));
}

TEST(MbfMapping, GridLinesDoNotWrapAtLargeGradeLevels) {
    EXPECT_EQ(mbf_grid_grade(256, 1), 63);
    EXPECT_EQ(mbf_grid_grade(256, 3), 191);
    // Three quarters of the highest grade, 65534 * 3 / 4 = 49150.5, with the fraction dropped. The
    // product 196602 needs more than 16 bits, so the multiplication must be done in a wider type.
    EXPECT_EQ(mbf_grid_grade(65535, 3), 49150);
}

TEST(MbfMarks, AreCentredAndTheLaterOneWinsWhereTheyOverlap) {
    // These sizes give a square of 7 by 7 pixels, reaching 3 pixels from the centre to each side.
    const MarkRect r = mbf_mark_rect({50, 20}, 7, 13);
    EXPECT_EQ(r.left, 47);
    EXPECT_EQ(r.top, 17);
    EXPECT_EQ(r.width, 7);
    EXPECT_EQ(r.height, 7);
    const std::vector<DevicePoint> centres{{10, 10}, {14, 10}, {40, 10}};
    // The first two marks cover columns 7 to 13 and 11 to 17, so column 12 lies in both and index
    // 1 wins. Edge pixels belong to the mark: (43, 13) is the corner of the third, while (44, 10)
    // is one column outside. A miss is -1.
    struct Case {
        DevicePoint at;
        int hit;
    } cases[] = {{{8, 10}, 0},  {{12, 10}, 1},  {{13, 7}, 1},
                 {{43, 13}, 2}, {{44, 10}, -1}, {{10, 14}, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(mbf_mark_hit(centres, 7, 13, c.at), c.hit) << c.at.x << "," << c.at.y;
    }
}

TEST(MbfMoveRule, EndPointsMoveOnlyVerticallyInteriorPointsStopBeforeTheirNeighbours) {
    // One pixel per grid step and grade: a displacement of (dx, dy) pixels
    // is (dx, -dy) in the grid.
    const Pts curve{{0, 0}, {10, 100}, {20, 50}, {30, 0}};
    const MbfMapping m{31, 256, 31, 256};
    struct Case {
        int index;
        int dx, dy;  // in the grid, grade up
        std::pair<int, int> moved;
    } cases[] = {
        {0, 5, 20, {0, 20}},                             // first point: x stays 0
        {3, -5, 300, {30, 255}},                         // last point: x stays, grade clamped to S
        {1, 3, -30, {13, 70}},   {1, 50, 0, {19, 100}},  // stops one step before the next point
        {1, -50, 0, {1, 100}},                           // and one step after the previous one
        {2, 0, -90, {20, 0}},                            // grade clamped to 0
        {2, -10, 0, {11, 50}},
    };
    for (const Case& c : cases) {
        PointList list(curve);
        MBPoint* p = point_at(list.list, c.index);
        // An end point has no neighbour on one side, and this is what fixes its x. Between two
        // neighbours x may run from one step after the previous to one step before the next, here
        // 11 to 19 for a point between 10 and 20.
        const MoveBounds b =
            mbf_move_bounds(static_cast<MBPoint*>(objlist_prev(list.list, p)),
                            static_cast<MBPoint*>(objlist_next(list.list, p)), 31, 256);
        // The drag starts at an arbitrary pixel, not on the point: what counts is the displacement
        // from the start, added to the point's old position. Rows grow downwards, hence the minus
        // sign for dy.
        const MBPoint moved = mbf_move(m, b, *p, {100, 100}, {100 + c.dx, 100 - c.dy});
        EXPECT_EQ(std::make_pair(int{moved.x}, int{moved.y}), c.moved)
            << "point " << c.index << " by " << c.dx << "," << c.dy;
    }
}

TEST(MbfMoveRule, OnALargeGridAPixelMovesByTheGridStepsBetweenThePixelsPositions) {
    // 1600 pixels for 32767 grid points: 800 -> 16393.2, 801 -> 16413.7.
    const MbfMapping m{1600, 1000, 32767, 256};
    const MBPoint prev{0, 0};
    const MBPoint next{32766, 0};
    const MoveBounds b = mbf_move_bounds(&prev, &next, 32767, 256);
    // Both pixel positions are rounded to the grid before they are subtracted: 16414 - 16393 = 21.
    // Rounding the difference of 20.49 would give 20 and x = 16020. Vertically, rows 500 and 496
    // are grades 127 and 128, so four pixels raise the point by one.
    const MBPoint moved = mbf_move(m, b, {16000, 100}, {800, 500}, {801, 496});
    EXPECT_EQ(moved.x, 16021);
    EXPECT_EQ(moved.y, 101);
}

TEST(MbfMoveRule, APointPushedPastTheEndOfALargeGridStopsAtItsBound) {
    // 32000 + 2000 no longer fits a signed 16-bit value.
    const MBPoint prev{31000, 0};
    const MBPoint next{32766, 0};
    const MoveBounds b = mbf_move_bounds(&prev, &next, 32767, 256);
    // The sum must reach the clamp as a wider integer. Cut to 16 bits, 34000 would turn into
    // -31536 and the point would jump to the lower bound 31001 instead of stopping at 32765.
    const MBPoint moved = mbf_clamp(b, 32000 + 2000, 10);
    EXPECT_EQ(moved.x, 32765);
}

TEST(MbfTyped, CoordinatesAreFlooredAndClampedIntoTheBounds) {
    Variable v{};
    v.lower_bound = -10.0;
    v.upper_bound = 10.0;
    v.resolution = 21;
    // Must agree with the other fields: (10 - -10) / (21 - 1) = 1. Position -4.5 is then 5.5 steps
    // from the lower bound and floors to 5, and grade 0.5 is 127.5, floored to 127.
    v.step = 1.0;
    const MBPoint prev{2, 0};
    const MBPoint next{15, 0};
    // Allows x from 3 to 14, the range the interior cases below are clamped to.
    const MoveBounds interior = mbf_move_bounds(&prev, &next, 21, 256);
    const MoveBounds first = mbf_move_bounds(nullptr, &next, 21, 256);
    // NaN ends at the lower bounds. Converting NaN or 1e300 to an integer is undefined in C++, so
    // the limits have to be applied while the value is still a double.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        MoveBounds b;
        double position, grade;
        std::pair<int, int> point;
    } cases[] = {
        {interior, -4.5, 0.5, {5, 127}},
        {interior, 0.0, 2.0, {10, 255}},  // a grade of 2 is S, shown as 1.00
        {interior, 99.0, -1.0, {14, 0}},  // past the next point and below 0
        {interior, -99.0, 1.0, {3, 255}},
        {interior, nan, nan, {3, 0}},
        {first, 3.0, 0.25, {0, 63}},  // the first point keeps x = 0
        {interior, 1e300, 1e300, {14, 255}},
    };
    for (const Case& c : cases) {
        const MBPoint p = mbf_typed(v, c.b, 256, c.position, c.grade);
        EXPECT_EQ(std::make_pair(int{p.x}, int{p.y}), c.point) << c.position << " " << c.grade;
    }
}

TEST(MbfTyped, ThePositionAPointShowsTypedBackIsThatPoint) {
    // Step 0.1: "0.70" / 0.1 is 6.9999... in binary, and must still be 7.
    Variable v{};
    v.upper_bound = 100.0;
    v.resolution = 1001;
    v.step = 0.1;
    const MBPoint prev{0, 0};
    const MBPoint next{1000, 0};
    const MoveBounds b = mbf_move_bounds(&prev, &next, 1001, 256);
    // The ends 0 and 1000 are the neighbours themselves, so only 1 to 999 can be reached.
    for (int x = 1; x < 1000; ++x) {
        char shown[32];
        // Goes through the two-decimal text, as typing does. Multiples of 0.1 lose nothing there,
        // so any deviation comes from the division by the step; a bare floor would turn 6.9999
        // into 6.
        std::snprintf(shown, sizeof shown, "%2.2f", x * v.step + v.lower_bound);
        EXPECT_EQ(mbf_typed(v, b, 256, std::atof(shown), 0.5).x, x) << shown;
    }
}

TEST(MbfTyped, SnapsAsTheModelSnapsATypedValue) {
    // The bar's typed position and the model's reading of a value (the
    // points dialog, the value edit) land on the same grid point, also a
    // hair below a point and between points.
    Variable v{};
    v.lower_bound = -1.0;
    v.upper_bound = 1.0;
    v.resolution = 201;
    v.step = 0.01;
    const MBPoint prev{0, 0};
    const MBPoint next{200, 0};
    const MoveBounds b = mbf_move_bounds(&prev, &next, 201, 256);
    for (int x = 1; x < 199; ++x) {
        const double on = v.lower_bound + x * v.step;
        for (const double offset : {0.0, -1e-12, -3e-9, -1e-7, 1e-7, 0.004, 0.0099, -0.004}) {
            const double typed = on + offset;
            // Within the move bounds of an interior point: 1 .. 199.
            const int model = std::clamp<int>(variable_index_for(&v, typed), 1, 199);
            EXPECT_EQ(mbf_typed(v, b, 256, typed, 0.5).x, model) << typed;
        }
    }
}

TEST(MbfInsert, GoesBetweenItsNeighboursAndIsRefusedAtAnExistingXAndAtTheEnds) {
    const Pts curve{{0, 0}, {50, 200}, {100, 0}};
    struct Case {
        // An x is refused when it is taken or not strictly between the end points, whereas a grade
        // out of range is clamped: 300 becomes 255 and -4 becomes 0.
        int x, y;
        PointEdit result;
        Pts after;
    } cases[] = {
        {25, 90, PointEdit::Done, {{0, 0}, {25, 90}, {50, 200}, {100, 0}}},
        {99, 300, PointEdit::Done, {{0, 0}, {50, 200}, {99, 255}, {100, 0}}},
        {1, -4, PointEdit::Done, {{0, 0}, {1, 0}, {50, 200}, {100, 0}}},
        {50, 10, PointEdit::Refused, curve},
        {0, 10, PointEdit::Refused, curve},
        {100, 10, PointEdit::Refused, curve},
        {101, 10, PointEdit::Refused, curve},
        {-3, 10, PointEdit::Refused, curve},
    };
    for (const Case& c : cases) {
        PointList list(curve);
        // Taken after the list is built, so the difference below belongs to the insertion alone:
        // two blocks when it succeeds, none when it is refused.
        const std::int32_t blocks = mem_stats().used_blocks;
        MBPoint* made = nullptr;
        EXPECT_EQ(mbf_insert_point(list.list, c.x, c.y, 101, 256, &made), c.result) << c.x;
        EXPECT_EQ(points_of(list.list), c.after) << c.x;
        EXPECT_EQ(made != nullptr, c.result == PointEdit::Done);
        EXPECT_EQ(mem_stats().used_blocks, blocks + (c.result == PointEdit::Done ? 2 : 0));
    }
}

TEST(MbfInsert, WithoutMemoryLeavesTheListAsItWas) {
    PointList list({{0, 0}, {100, 0}});
    // Declared after the list, whose own points still need memory, and therefore also released
    // before the list is destroyed.
    MemoryFill fill;
    EXPECT_EQ(mbf_insert_point(list.list, 40, 40, 101, 256), PointEdit::NoMemory);
    EXPECT_EQ(points_of(list.list), (Pts{{0, 0}, {100, 0}}));
}

TEST(MbfDelete, RemovesInteriorPointsOnly) {
    const Pts curve{{0, 0}, {50, 200}, {100, 0}};
    struct Case {
        int index;  // -1: a point of another list
        PointEdit result;
        Pts after;
    } cases[] = {
        {1, PointEdit::Done, {{0, 0}, {100, 0}}},
        {0, PointEdit::Refused, curve},
        {2, PointEdit::Refused, curve},
        {-1, PointEdit::Refused, curve},
    };
    for (const Case& c : cases) {
        PointList list(curve);
        PointList other({{0, 0}, {30, 5}, {100, 0}});
        // The foreign point is an interior one of its own list, with x = 30 well inside the range,
        // so only the check that it belongs to the given list can refuse it.
        MBPoint* p = c.index < 0 ? point_at(other.list, 1) : point_at(list.list, c.index);
        EXPECT_EQ(mbf_delete_point(list.list, p, 101), c.result) << c.index;
        EXPECT_EQ(points_of(list.list), c.after) << c.index;
    }
}

TEST(MbfResultCurve, IsClosedDownToGradeZeroOnce) {
    // A foot at grade 0 is added at the x of an end point whose grade is not 0 already. A closed
    // curve may thus hold two points with the same x, as {0, 0} and {0, 90}, which insertion
    // refuses. An empty list stays empty and still counts as success.
    struct Case {
        Pts before;
        Pts after;
    } cases[] = {
        {{{0, 90}, {40, 90}, {100, 30}}, {{0, 0}, {0, 90}, {40, 90}, {100, 30}, {100, 0}}},
        {{{0, 0}, {40, 90}, {100, 30}}, {{0, 0}, {40, 90}, {100, 30}, {100, 0}}},
        {{{0, 12}, {100, 0}}, {{0, 0}, {0, 12}, {100, 0}}},
        {{{0, 0}, {100, 0}}, {{0, 0}, {100, 0}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        PointList list(c.before);
        EXPECT_TRUE(mbf_close_result_curve(list.list));
        EXPECT_EQ(points_of(list.list), c.after);
        // Both ends are at grade 0 now, so a second call finds nothing to add.
        EXPECT_TRUE(mbf_close_result_curve(list.list));
        EXPECT_EQ(points_of(list.list), c.after) << "closed twice";
    }
}

TEST(MbfPolyline, KeepsAtMostFourVerticesPerColumnWithTheColumnsExtremes) {
    // 2001 grid points on 101 pixel columns, a zigzag of full swings.
    Pts zigzag;
    // About 20 grid points share a pixel column, and steps of 37 modulo 256 make the grade wrap
    // every seven points or so, giving each column several peaks.
    for (int x = 0; x <= 2000; ++x) {
        zigzag.emplace_back(x, (x * 37) % 256);
    }
    PointList list(zigzag);
    const MbfMapping m{101, 256, 2001, 256};
    std::vector<DevicePoint> out;
    mbf_device_polyline(m, list.list, out);
    // Stops the test here, because front() and back() of an empty vector are undefined.
    ASSERT_FALSE(out.empty());
    // Four vertices suffice for a column: where the line enters, its highest and lowest pixel, and
    // where it leaves.
    EXPECT_LE(out.size(), 4u * 101);
    EXPECT_EQ(out.front(), mbf_to_device(m, 0, 0));
    EXPECT_EQ(out.back(), mbf_to_device(m, 2000, (2000 * 37) % 256));
    // Per column, the same highest and lowest pixel as the full polyline.
    std::vector<int> top(101, 1 << 20), bottom(101, -1), rtop(101, 1 << 20), rbottom(101, -1);
    for (const auto& [x, y] : zigzag) {
        const DevicePoint d = mbf_to_device(m, x, y);
        top[d.x] = std::min(top[d.x], d.y);
        bottom[d.x] = std::max(bottom[d.x], d.y);
    }
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_GE(out[i].x, out[i - 1].x) << "columns stay in order";
    }
    for (const DevicePoint& d : out) {
        rtop[d.x] = std::min(rtop[d.x], d.y);
        rbottom[d.x] = std::max(rbottom[d.x], d.y);
    }
    // A column without any vertex would keep its start values 1 << 20 and -1 and so differ from
    // the full polyline.
    EXPECT_EQ(rtop, top);
    EXPECT_EQ(rbottom, bottom);
}

TEST(MbfArea, ColumnsReachTheCurveAndTheRectanglesCoverThemExactlyOnce) {
    // A plateau, a steep rise, a slow fall across many columns, a drop.
    const MbfMapping m{61, 41, 61, 41};
    PointList list({{0, 0}, {0, 10}, {10, 10}, {12, 40}, {50, 5}, {60, 5}, {60, 0}});
    std::vector<DevicePoint> line;
    mbf_device_polyline(m, list.list, line);
    std::vector<ColumnSpan> spans;
    mbf_area_columns(m, line, spans);
    // One span for each pixel column, in order, since the cases use x as the index.
    ASSERT_EQ(spans.size(), 61u);
    struct Case {
        // Columns between points are interpolated: at 31 the fall from 40 to 5 has reached grade
        // 22.5, row 17.5, rounded to 18. Where the curve is vertical, as at 0 and 60, the highest
        // pixel counts.
        int x, top;
    } cases[] = {{0, 30}, {5, 30}, {10, 30}, {11, 15}, {12, 0}, {31, 18}, {50, 35}, {60, 35}};
    for (const Case& c : cases) {
        EXPECT_EQ(spans[c.x].x, c.x);
        EXPECT_EQ(spans[c.x].top, c.top) << c.x;
        EXPECT_EQ(spans[c.x].bottom, 40) << c.x;
    }
    std::vector<PixelRect> rects;
    mbf_area_rects(spans, rects);
    // Neighbouring columns with the same top can share a rectangle, as columns 0 to 10 on the
    // plateau do.
    EXPECT_LT(rects.size(), spans.size());
    // Counts how often each pixel is painted, so an overlap shows as 2 and a gap as 0. Spans
    // include their bottom row, while rectangles end before left + width and top + height.
    std::vector<std::vector<int>> covered(61, std::vector<int>(41, 0));
    for (const PixelRect& r : rects) {
        for (int x = r.left; x < r.left + r.width; ++x) {
            for (int y = r.top; y < r.top + r.height; ++y) {
                ++covered[x][y];
            }
        }
    }
    for (const ColumnSpan& c : spans) {
        for (int y = 0; y < 41; ++y) {
            EXPECT_EQ(covered[c.x][y], y >= c.top ? 1 : 0) << c.x << "," << y;
        }
    }
}

}  // namespace
