// Curved membership forms: their grades, their polylines on a grid, the
// hedges and the operators other tools name.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/fcl_norms.h"
#include "exchange/fcl_shapes.h"

namespace {

FclCurve curve_of(const char* form, const std::vector<double>& params) {
    FclCurve c;
    std::string detail;
    EXPECT_EQ(fcl_shape_curve(form, params, &c, &detail), FclShapeStatus::ok) << form << detail;
    return c;
}

double logistic(double slope, double at, double x) {
    return 1.0 / (1.0 + std::exp(-slope * (x - at)));
}

TEST(FclCurves, GradesAtTheirDefiningPoints) {
    struct Case {
        const char* form;
        std::vector<double> params;
        double x;
        double grade;
    };
    const Case cases[] = {
        {"Gaussian", {5, 1}, 5, 1.0},
        {"Gaussian", {5, 1}, 6, std::exp(-0.5)},
        {"Gaussian", {5, 1, 0.5}, 5, 0.5},  // fuzzylite's height
        {"gauss", {5, 1}, 4, std::exp(-0.5)},
        {"GaussianProduct", {4, 1, 6, 1}, 5, 1.0},
        {"GaussianProduct", {4, 1, 6, 1}, 3, std::exp(-0.5)},
        {"GaussianProduct", {4, 1, 6, 2}, 8, std::exp(-0.5)},
        {"Bell", {5, 2, 3}, 7, 0.5},
        {"Bell", {5, 2, 3}, 5, 1.0},
        {"gbell", {2, 3, 5}, 3, 0.5},
        {"SShape", {2, 8}, 2, 0.0},
        {"SShape", {2, 8}, 3.5, 0.125},
        {"SShape", {2, 8}, 5, 0.5},
        {"SShape", {2, 8}, 9, 1.0},
        {"ZShape", {2, 8}, 3.5, 0.875},
        {"PiShape", {1, 4, 6, 9}, 5, 1.0},
        {"PiShape", {1, 4, 6, 9}, 2.5, 0.5},
        {"PiShape", {1, 4, 6, 9}, 7.5, 0.5},
        {"Sigmoid", {5, 4}, 5, 0.5},
        {"Sigmoid", {5, -4}, 6, logistic(-4, 5, 6)},
        {"sigm", {4, 5}, 6, logistic(4, 5, 6)},
        {"SigmoidDifference", {3, 5, 5, 7}, 5, logistic(5, 3, 5) - logistic(5, 7, 5)},
        {"dsigm", {5, 3, 5, 7}, 5, logistic(5, 3, 5) - logistic(5, 7, 5)},
        {"SigmoidProduct", {3, 5, -5, 7}, 5, logistic(5, 3, 5) * logistic(-5, 7, 5)},
        {"Cosine", {5, 4}, 5, 1.0},
        {"Cosine", {5, 4}, 6, 0.5},
        {"Cosine", {5, 4}, 7.5, 0.0},
        {"Concave", {3, 7}, 3, 0.5},
        {"Concave", {3, 7}, 8, 1.0},
        {"Concave", {7, 3}, 7, 0.5},  // decreasing
        {"Spike", {5, 3}, 5, 1.0},
        {"Spike", {5, 10}, 6, std::exp(-1.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fcl_curve_grade(curve_of(c.form, c.params), c.x), c.grade, 1e-12)
            << c.form << " at " << c.x;
    }
}

TEST(FclCurves, BadParametersAreNamed) {
    struct Case {
        const char* form;
        std::vector<double> params;
        const char* detail;
    };
    const Case cases[] = {
        {"Gaussian", {5, 0}, "standard deviation of Gaussian must not be 0"},
        {"Bell", {5, 2}, "Bell takes 3 parameters (and a height), not 2"},
        {"gbell", {2, 3, 5, 1}, "gbell takes 3 parameters, not 4"},
        {"SShape", {8, 2}, "ends of SShape must be in ascending order"},
        {"PiShape", {1, 4, 9, 6}, "ends of PiShape must be in ascending order"},
        {"Cosine", {5, -1}, "width of Cosine must be positive"},
        {"Spike", {5, 0}, "width of Spike must be positive"},
        {"Concave", {3, 3}, "inflection and the end of Concave must differ"},
        {"Gaussian", {5, 1, 2}, "height of Gaussian must lie between 0 and 1"},
        {"Gaussian", {NAN, 1}, "must be finite numbers"},
    };
    for (const Case& c : cases) {
        FclCurve curve;
        std::string detail;
        EXPECT_EQ(fcl_shape_curve(c.form, c.params, &curve, &detail), FclShapeStatus::bad_params)
            << c.form;
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
    }
    FclCurve curve;
    std::string detail;
    EXPECT_EQ(fcl_shape_curve("Triangle", {0, 1, 2}, &curve, &detail), FclShapeStatus::unknown);
}

// Every form on grids of several sizes and budgets: the polyline stays
// within the deviation it reports at every grid index, as the engine
// interpolates it, and more points never make it worse.
TEST(FclCurves, PolylinesStayWithinTheirDeviationAtEveryGridPoint) {
    struct Case {
        const char* form;
        std::vector<double> params;
    };
    const Case cases[] = {
        {"Gaussian", {5, 1}},
        {"Gaussian", {0.5, 0.2}},
        {"GaussianProduct", {4, 1, 6, 1}},
        {"Bell", {5, 2, 3}},
        {"Bell", {9, 0.5, 1}},
        {"SShape", {2, 8}},
        {"ZShape", {0, 10}},
        {"PiShape", {1, 4, 6, 9}},
        {"Sigmoid", {5, 20}},
        {"SigmoidDifference", {3, 5, 5, 7}},
        {"SigmoidProduct", {3, 5, -5, 7}},
        {"Cosine", {5, 4}},
        {"Concave", {3, 7}},
        {"Spike", {5, 3}},
    };
    const FclGrid grids[] = {
        {0, 10, 256, 255}, {0, 10, 1001, 255}, {0, 10, 20, 255}, {0, 10, 256, 1023}};
    for (const Case& c : cases) {
        const FclCurve curve = curve_of(c.form, c.params);
        for (const FclGrid& grid : grids) {
            double previous = 1.0;
            for (const int points : {2, 4, 8, 16, 32, 64}) {
                SCOPED_TRACE(std::string(c.form) + " on " + std::to_string(grid.resolution) +
                             " with " + std::to_string(points));
                std::vector<GridPoint> out;
                double deviation = -1.0;
                fcl_sample_curve(grid, curve, points, &out, &deviation);
                ASSERT_GE(out.size(), 2u);
                EXPECT_LE(out.size(), static_cast<std::size_t>(points));
                EXPECT_EQ(out.front().x, 0);
                EXPECT_EQ(out.back().x, grid.resolution - 1);
                for (std::size_t i = 1; i < out.size(); ++i) {
                    EXPECT_LT(out[i - 1].x, out[i].x);
                }
                const double step = (grid.upper - grid.lower) / (grid.resolution - 1);
                double worst = 0.0;
                for (int i = 0; i < grid.resolution; ++i) {
                    const double mu = fcl_curve_grade(curve, grid.lower + i * step);
                    const double model = fcl_polyline_grade_at(out, i) / grid.max_grade;
                    worst = std::max(worst, std::abs(model - mu));
                }
                EXPECT_LE(worst, deviation + 1e-9);
                EXPECT_GE(worst, deviation - 1e-9);
                EXPECT_LE(deviation, previous + 0.5 / grid.max_grade);
                previous = deviation;
                if (grid.resolution <= points) {
                    // Every grid point can be a vertex: only the grades' rounding is left.
                    EXPECT_LE(deviation, 0.5 / grid.max_grade + 1e-9);
                }
                if (points == kFclCurvePoints && grid.resolution == 256 && grid.max_grade == 255) {
                    // What the default promises.
                    EXPECT_LE(deviation, 0.006);
                }
            }
        }
    }
}

TEST(FclHedges, GradesAndWhatLeavingThemOutCosts) {
    struct Case {
        FclHedge hedge;
        double mu;
        double grade;
    };
    const Case cases[] = {
        {FclHedge::not_, 0.3, 0.7},         {FclHedge::very, 0.5, 0.25},
        {FclHedge::extremely, 0.25, 0.125}, {FclHedge::extremely, 0.75, 0.875},
        {FclHedge::somewhat, 0.25, 0.5},    {FclHedge::seldom, 0.5, 0.5},
        {FclHedge::seldom, 0.125, 0.25},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fcl_hedge_grade(c.hedge, c.mu), c.grade, 1e-12) << fcl_hedge_name(c.hedge);
    }
    EXPECT_NEAR(fcl_hedges_gap({FclHedge::very}), 0.25, 1e-9);
    EXPECT_NEAR(fcl_hedges_gap({FclHedge::somewhat}), 0.25, 1e-9);
    EXPECT_NEAR(fcl_hedges_gap({FclHedge::extremely}), 0.125, 1e-9);
    EXPECT_NEAR(fcl_hedges_gap({FclHedge::not_}), 1.0, 1e-9);
    // The last written applies first: not (very 0.5) = 0.75.
    FclCurve c;
    c.points = {{0, 0.5}, {1, 0.5}};
    c.hedges = {FclHedge::not_, FclHedge::very};
    EXPECT_NEAR(fcl_curve_grade(c, 0.5), 0.75, 1e-12);
}

TEST(FclNorms, GapsOfTheStandIns) {
    struct Case {
        FclNorm used;
        FclNorm meant;
        double low;
        double high;
    };
    const Case cases[] = {
        {FclNorm::min, FclNorm::prod, 0.25, 0.25},
        {FclNorm::max, FclNorm::asum, 0.25, 0.25},
        {FclNorm::prod, FclNorm::einstein_prod, 0.05, 0.052},
        {FclNorm::asum, FclNorm::einstein_sum, 0.05, 0.052},
        {FclNorm::max, FclNorm::bounded_sum, 0.5, 0.5},
        {FclNorm::max, FclNorm::unbounded_sum, 1.0, 1.0},  // clamped
        {FclNorm::prod, FclNorm::prod, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const double gap = fcl_norm_gap(c.used, c.meant);
        EXPECT_GE(gap, c.low - 1e-9);
        EXPECT_LE(gap, c.high + 1e-9);
    }
    EXPECT_NEAR(fcl_norm(FclNorm::einstein_sum, 0.5, 0.5), 0.8, 1e-12);
    EXPECT_NEAR(fcl_norm(FclNorm::hamacher_prod, 0.5, 0.5), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(fcl_norm(FclNorm::hamacher_sum, 0.5, 0.5), 2.0 / 3.0, 1e-12);
    EXPECT_EQ(fcl_norm(FclNorm::bounded_diff, 0.3, 0.5), 0.0);
}

}  // namespace
