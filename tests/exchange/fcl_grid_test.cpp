#include "exchange/fcl_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/fcl_lexer.h"

namespace {

std::string show(const std::vector<GridPoint>& g) {
    std::string s;
    for (const GridPoint& p : g) {
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return s;
}

struct CurveCase {
    const char* name;
    FclGrid grid;
    std::vector<FclPoint> points;
    const char* expected;
};

// Grid 0 .. 100 with 101 points: index = x.
constexpr FclGrid kGrid{0.0, 100.0, 101, 255};

const CurveCase kCurves[] = {
    {"triangle inside", kGrid, {{20, 0}, {50, 1}, {80, 0}}, "(0,0)(20,0)(50,255)(80,0)(100,0)"},
    {"nearest index and grade",
     kGrid,
     {{20.4, 0}, {50.6, 0.5}, {79.5, 0.2}},
     "(0,0)(20,0)(51,128)(80,51)(100,51)"},
    {"extension keeps first and last grade",
     kGrid,
     {{30, 1}, {60, 0.4}},
     "(0,255)(30,255)(60,102)(100,102)"},
    // A shoulder reaching past the range is cut with the grade interpolated
    // at the bound: Triangle -16.7 0 16.7 on 0 .. 100.
    {"left shoulder cut", kGrid, {{-16.7, 0}, {0, 1}, {16.7, 0}}, "(0,255)(17,0)(100,0)"},
    {"cut inside a segment", kGrid, {{-50, 0}, {50, 1}}, "(0,128)(50,255)(100,255)"},
    {"cut at both ends", kGrid, {{-100, 0}, {200, 1}}, "(0,85)(100,170)"},
    {"right shoulder", kGrid, {{80, 0}, {100, 1}, {130, 1}}, "(0,0)(80,0)(100,255)"},
    // A vertical edge: the foot moves one step outwards.
    {"rectangle",
     kGrid,
     {{40, 0}, {40, 1}, {60, 1}, {60, 0}},
     "(0,0)(39,0)(40,255)(60,255)(61,0)(100,0)"},
    // At the bound the foot would leave the grid: it is dropped.
    {"trapezoid with vertical edge at the bound",
     kGrid,
     {{0, 0}, {0, 1}, {25, 1}, {50, 0}},
     "(0,255)(25,255)(50,0)(100,0)"},
    {"vertical edge at the upper bound",
     kGrid,
     {{50, 0}, {100, 1}, {100, 0}},
     "(0,0)(50,0)(100,255)"},
    // A triangle narrower than a grid step becomes a spike one step wide.
    {"narrow triangle", kGrid, {{50, 0}, {50.1, 1}, {50.2, 0}}, "(0,0)(49,0)(50,255)(51,0)(100,0)"},
    {"equal points merge",
     kGrid,
     {{10, 0.5}, {10.2, 0.5}, {30, 0}},
     "(0,128)(10,128)(30,0)(100,0)"},
    {"a single point", kGrid, {{25, 1}}, "(0,255)(25,255)(100,255)"},
    {"coarse grid crowds corners",
     FclGrid{0.0, 1.0, 3, 255},
     {{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, 1}, {1, 0}},
     ""},
};

TEST(FclGrid, SnapsCutsAndExtends) {
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.name);
        std::vector<GridPoint> g;
        if (std::string(c.name) == "coarse grid crowds corners") {
            EXPECT_EQ(fcl_curve_to_grid(c.grid, c.points, &g), FclCurveStatus::too_dense);
            continue;
        }
        ASSERT_EQ(fcl_curve_to_grid(c.grid, c.points, &g), FclCurveStatus::ok);
        EXPECT_EQ(show(g), c.expected);
        for (std::size_t i = 1; i < g.size(); ++i) {
            EXPECT_LT(g[i - 1].x, g[i].x);
        }
    }
}

TEST(FclGrid, OnlyATermWhollyOutsideIsRefused) {
    std::vector<GridPoint> g;
    EXPECT_EQ(fcl_curve_to_grid(kGrid, {{-20, 0}, {-10, 1}}, &g), FclCurveStatus::outside);
    EXPECT_EQ(fcl_curve_to_grid(kGrid, {{101, 0}, {120, 1}}, &g), FclCurveStatus::outside);
    // Touching the bound is inside.
    EXPECT_EQ(fcl_curve_to_grid(kGrid, {{-20, 0}, {0, 1}}, &g), FclCurveStatus::ok);
    EXPECT_EQ(show(g), "(0,255)(100,255)");
}

// The texts written for grid positions and grades read back to the same
// index and grade, on awkward grids too, and are short where they can be.
TEST(FclGrid, TextsSnapBackToTheSamePlace) {
    const FclGrid grids[] = {kGrid,
                             {-1.0, 1.0, 256, 255},
                             {0.1, 0.7, 32767, 255},
                             {-1e6, 3e-3, 4099, 1023},
                             {273.15, 373.15, 7, 255}};
    for (const FclGrid& grid : grids) {
        for (int i = 0; i < grid.resolution; i += (grid.resolution > 1000 ? 7 : 1)) {
            const std::string text = fcl_index_text(grid, static_cast<std::uint16_t>(i));
            std::vector<FclToken> tokens;
            FclDiag error;
            ASSERT_TRUE(fcl_lex(text[0] == '-' ? text.substr(1) : text, &tokens, &error)) << text;
            const double value = text[0] == '-' ? -tokens[0].value : tokens[0].value;
            ASSERT_EQ(fcl_snap_index(grid, value), i) << text;
            ASSERT_GE(value, grid.lower);
            ASSERT_LE(value, grid.upper);
        }
        for (int g = 0; g <= grid.max_grade; ++g) {
            const std::string text = fcl_grade_text(grid, static_cast<std::uint16_t>(g));
            ASSERT_EQ(fcl_snap_grade(grid, std::stod(text)), g) << text;
        }
    }
    EXPECT_EQ(fcl_index_text(kGrid, 37), "37");
    EXPECT_EQ(fcl_index_text({-1.0, 1.0, 5, 255}, 1), "-0.5");
    EXPECT_EQ(fcl_index_text({-53.0, 30.0, 64, 255}, 40), "0");  // at -0.30, not "-0"
    EXPECT_EQ(fcl_grade_text(kGrid, 128), "0.5");
    EXPECT_EQ(fcl_grade_text(kGrid, 51), "0.2");
}

}  // namespace
