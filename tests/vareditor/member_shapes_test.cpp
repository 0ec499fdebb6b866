// The ready-made shapes on a variable's grid: the corner forms snapped as
// typed positions are and cut at the bounds, the curved ones sampled with
// the difference they report, and the refusals.

#include "vareditor/member_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/membership.h"
#include "grid_variable.h"
#include "support/project_builder.h"

namespace {

using Pts = builder::Points;

TEST(MemberShapes, CornerFormsLandOnTheGrid) {
    struct Case {
        ShapeKind kind;
        std::vector<double> params;
        Pts points;
    };
    const Case cases[] = {
        {ShapeKind::triangle, {2, 5, 8}, {{0, 0}, {20, 0}, {50, 255}, {80, 0}, {100, 0}}},
        {ShapeKind::trapezoid,
         {2, 4, 6, 8},
         {{0, 0}, {20, 0}, {40, 255}, {60, 255}, {80, 0}, {100, 0}}},
        {ShapeKind::left_shoulder, {2, 4}, {{0, 255}, {20, 255}, {40, 0}, {100, 0}}},
        {ShapeKind::right_shoulder, {6, 8}, {{0, 0}, {60, 0}, {80, 255}, {100, 255}}},
        // Between grid points a corner goes to the one below, as typed.
        {ShapeKind::triangle, {2.09, 5.05, 7.99}, {{0, 0}, {20, 0}, {50, 255}, {79, 0}, {100, 0}}},
        // At a bound, and reaching past one: cut there.
        {ShapeKind::left_shoulder, {0, 4}, {{0, 255}, {40, 0}, {100, 0}}},
        {ShapeKind::triangle, {-2, 0, 2}, {{0, 255}, {20, 0}, {100, 0}}},
        {ShapeKind::trapezoid, {-10, -5, 5, 20}, {{0, 255}, {50, 255}, {100, 170}}},
        // A vertical edge keeps its two points a step apart.
        {ShapeKind::right_shoulder, {5, 5}, {{0, 0}, {49, 0}, {50, 255}, {100, 255}}},
    };
    const GridVariable v = grid(101, 0.0, 10.0);
    for (const Case& c : cases) {
        const ShapeResult r = shape_points(c.kind, c.params, 0, *v, 256);
        ASSERT_TRUE(r.ok) << shape_info(c.kind).name << ": " << r.message;
        EXPECT_EQ(pts(r.points), c.points) << shape_info(c.kind).name << " " << c.params[0];
        EXPECT_LT(r.deviation, 0.0);
    }
}

TEST(MemberShapes, RefusalsSayWhatIsWrong) {
    struct Case {
        ShapeKind kind;
        std::vector<double> params;
        int curve_points;
        const char* message;
    };
    const Case cases[] = {
        {ShapeKind::triangle,
         {5, 2, 8},
         0,
         "Die Ecken der Form müssen von links nach rechts aufsteigen."},
        {ShapeKind::trapezoid, {1, 2, 3}, 0, "Die Form braucht 4 Werte."},
        {ShapeKind::trapezoid,
         {20, 21, 22, 23},
         0,
         "Die Form liegt ganz außerhalb des Intervalls der Variablen."},
        {ShapeKind::triangle, {1, NAN, 3}, 0, "Die Werte der Form müssen Zahlen sein."},
        {ShapeKind::bell, {5, 0, 2}, 16, "Die halbe Breite muß größer als 0 sein."},
        {ShapeKind::bell, {5, 2, -1}, 16, "Die Steilheit muß größer als 0 sein."},
        {ShapeKind::gaussian, {5, -1}, 16, "Die Standardabweichung muß größer als 0 sein."},
        {ShapeKind::gaussian, {5, 1}, 1, "Eine Kurve braucht mindestens 2 Punkte."},
    };
    const GridVariable v = grid(101, 0.0, 10.0);
    for (const Case& c : cases) {
        const ShapeResult r = shape_points(c.kind, c.params, c.curve_points, *v, 256);
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.points.empty());
    }
}

// The grade of the curve at every grid point against the engine's grade of
// the polyline there: the largest difference is the one reported.
double measured(const std::vector<MBPoint>& points, const Variable& v, double (*curve)(double x)) {
    ObjList* list = objlist_create();
    builder::set_points(list, pts(points));
    double worst = 0.0;
    for (int i = 0; i < v.resolution; ++i) {
        Grade engine = 0;
        EXPECT_TRUE(curve_grade_at(list, static_cast<std::uint16_t>(i), &engine));
        worst = std::max(worst, std::abs(engine / 255.0 - curve(v.lower_bound + i * v.step)));
    }
    objlist_destroy_all(list);
    return worst;
}

double bell(double x) {
    return 1.0 / (1.0 + std::pow(std::abs((x - 40.0) / 15.0), 2.0 * 2.5));
}
double gauss(double x) {
    return std::exp(-(x - 60.0) * (x - 60.0) / (2.0 * 12.0 * 12.0));
}

TEST(MemberShapes, CurvesArePolylinesOfAtMostTheChosenPointsWithTheirDifference) {
    const GridVariable v = grid(256, 0.0, 100.0);
    struct Case {
        ShapeKind kind;
        std::vector<double> params;
        double (*curve)(double);
    };
    const Case cases[] = {
        {ShapeKind::bell, {40, 15, 2.5}, bell},
        {ShapeKind::gaussian, {60, 12}, gauss},
    };
    for (const Case& c : cases) {
        double previous = 1.0;
        for (const int n : {4, 8, 16, 32, 64}) {
            const ShapeResult r = shape_points(c.kind, c.params, n, *v, 256);
            ASSERT_TRUE(r.ok) << r.message;
            ASSERT_GE(r.points.size(), 2u);
            EXPECT_LE(r.points.size(), static_cast<std::size_t>(n));
            EXPECT_EQ(r.points.front().x, 0);
            EXPECT_EQ(r.points.back().x, 255);
            for (std::size_t i = 1; i < r.points.size(); ++i) {
                EXPECT_LT(r.points[i - 1].x, r.points[i].x);
            }
            EXPECT_NEAR(r.deviation, measured(r.points, *v, c.curve), 1e-6) << n;
            EXPECT_LE(r.deviation, previous + 1e-9) << "more points, no larger difference";
            previous = r.deviation;
        }
        EXPECT_LT(previous, 0.005) << "64 points follow the curve closely";
    }
}

TEST(MemberShapes, DefaultsMakeAShapeOfEveryKind) {
    const GridVariable v = grid(256, -20.0, 60.0);
    for (const ShapeKind kind : kShapeKinds) {
        const std::vector<double> p = shape_defaults(kind, *v);
        ASSERT_EQ(p.size(), shape_info(kind).labels.size()) << shape_info(kind).name;
        const ShapeResult r = shape_points(kind, p, 32, *v, 256);
        ASSERT_TRUE(r.ok) << shape_info(kind).name << ": " << r.message;
        int top = 0;
        for (const MBPoint& point : r.points) {
            top = std::max<int>(top, point.y);
        }
        EXPECT_EQ(top, 255) << shape_info(kind).name << " reaches grade 1";
    }
}

}  // namespace
