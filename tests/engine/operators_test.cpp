// Grade arithmetic and the seven operators on the scale S = 255.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/grade.h"
#include "engine/operators.h"
#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "support/recording_platform.h"

namespace {

constexpr Grade S = 255;

// Input nodes carrying the given grades, as an operator node sees them.
class Inputs {
  public:
    Inputs(std::initializer_list<int> grades) : nodes_(grades.size()), list_(objlist_create()) {
        std::size_t i = 0;
        for (int g : grades) {
            nodes_[i].grade = static_cast<Grade>(g);
            objlist_append(list_, &nodes_[i++]);
        }
    }
    ~Inputs() { objlist_destroy(list_); }
    const ObjList* list() const { return list_; }

  private:
    std::vector<FuzzyOp> nodes_;
    ObjList* list_;
};

TEST(GradeArithmetic, ScaledProductRounds) {
    struct Case {
        Grade a, b, S, expected;
    } cases[] = {
        {255, 255, 255, 255},
        {128, 128, 255, 64},
        {1, 127, 255, 0},
        {2, 64, 255, 1},
        {0, 255, 255, 0},
        {65535, 65535, 65535, 65535},
        {7, 9, 0, 0},  // a scale that holds
                       // only 0 (a file with
                       // grade_levels 1)
        // Only an even scale meets exact halves: they round up.
        {1, 128, 256, 1},
        {3, 6, 4, 5},
        {1, 1, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grade_mul(c.a, c.b, c.S), c.expected) << c.a << " * " << c.b << " / " << c.S;
    }
}

TEST(GradeArithmetic, PowerTruncatesAndReportsFailure) {
    RecordingPlatform platform;
    EXPECT_EQ(grade_pow(255, 0.5, S), 255);
    EXPECT_EQ(grade_pow(64, 0.5, S), 127);  // sqrt(64/255) * 255 = 127.75
    EXPECT_EQ(grade_pow(0, 2.0, S), 0);
    EXPECT_TRUE(platform.boxes.empty());

    EXPECT_EQ(grade_pow(0, -1.0, S), 0);  // 1/0
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "Fehler beim Berechnen von 0.000000 ^ -1.000000");
    EXPECT_EQ(grade_pow(10, std::nan(""), S), 0);
    EXPECT_EQ(platform.boxes.size(), 2u);
}

// ⌊v + 0.5⌋ kept on a grid of 101 points (and of one), at the edges of
// each rounding step.
TEST(GradeArithmetic, GridIndexRoundsHalfUpAndClamps) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        std::uint16_t resolution, expected;
    } cases[] = {
        {std::nan(""), 101, 0},
        {-inf, 101, 0},
        {-3.0, 101, 0},
        {0.49999, 101, 0},
        {0.5, 101, 1},
        {1.49999, 101, 1},
        {99.49, 101, 99},
        {99.5, 101, 100},
        {100.0, 101, 100},
        {1e300, 101, 100},
        {inf, 101, 100},
        {7.0, 1, 0},
        {7.0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid_index_round(c.v, c.resolution), c.expected) << c.v << " on " << c.resolution;
    }
}

TEST(Operators, EmptyInputs) {
    const Inputs none{};
    Grade w = 99;
    EXPECT_EQ(op_and(none.list(), S), S);
    EXPECT_EQ(op_or(none.list(), S), 0);
    EXPECT_EQ(op_average(none.list(), S), 0);
    EXPECT_EQ(op_product(none.list(), S), S);
    EXPECT_EQ(op_sum(none.list(), S), 0);
    EXPECT_TRUE(op_weighting(none.list(), 0.5, S, &w));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(op_and(nullptr, S), S);
}

TEST(Operators, Values) {
    EXPECT_EQ(op_and(Inputs{200, 100, 150}.list(), S), 100);
    EXPECT_EQ(op_or(Inputs{200, 100, 250}.list(), S), 250);
    EXPECT_EQ(op_sum(Inputs{200, 100}.list(), S), 222);  // 200 + 100 - 78
    EXPECT_EQ(op_average(Inputs{1, 2}.list(), S), 1);
    EXPECT_EQ(op_average(Inputs{7}.list(), S), 7);
    EXPECT_EQ(op_product(Inputs{128, 128}.list(), S), 64);
    EXPECT_EQ(op_gamma(Inputs{255, 255}.list(), 0.5, S), 255);
    // γ goes onto each complement before their product is taken; the
    // textbook form, γ on the complement of the product, gives about 130.
    EXPECT_EQ(op_gamma(Inputs{200, 100}.list(), 0.5, S), 90);
    EXPECT_EQ(op_gamma(Inputs{200, 100}.list(), 0.25, S), 42);
    EXPECT_EQ(op_gamma(Inputs{64, 128, 192}.list(), 0.7, S), 102);
}

TEST(Operators, Weighting) {
    struct Case {
        int x;
        double factor;
        int expected;
    } cases[] = {
        {255, 0.5, 128},
        {3, 0.5, 2},
        {200, 0.0, 0},
        // Factors outside what the dialogs accept stay on the scale.
        {200, 2.0, 255},
        {200, -1.0, 0},
        {200, std::numeric_limits<double>::infinity(), 255},
        {200, -std::numeric_limits<double>::infinity(), 0},
        {200, std::nan(""), 0},
        {200, 1e300, 255},
    };
    for (const Case& c : cases) {
        Grade g = 1;
        ASSERT_TRUE(op_weighting(Inputs{c.x}.list(), c.factor, S, &g));
        EXPECT_EQ(g, c.expected) << c.x << " x " << c.factor;
    }
    Grade g = 77;
    EXPECT_FALSE(op_weighting(Inputs{1, 2}.list(), 0.5, S, &g));
    EXPECT_EQ(g, 77);
}

TEST(Operators, GammaEndsAreProductAndSum) {
    RecordingPlatform platform;
    const std::initializer_list<int> sets[] = {
        {200, 100}, {255, 255}, {0, 17}, {64, 128, 192}, {1, 254}, {37}, {250, 5, 99, 180}};
    for (const auto& grades : sets) {
        const Inputs in(grades);
        EXPECT_EQ(op_gamma(in.list(), 0.0, S), op_product(in.list(), S));
        EXPECT_EQ(op_gamma(in.list(), 1.0, S), op_sum(in.list(), S));
    }
    EXPECT_TRUE(platform.boxes.empty());
}

TEST(Operators, GammaOutsideItsRangeStaysDefined) {
    RecordingPlatform platform;
    const Inputs in{0, 128, 255};
    for (double gamma :
         {-3.0, 5.0, 1e308, -1e308, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const Grade g = op_gamma(in.list(), gamma, S);
        EXPECT_LE(g, S) << gamma;
    }
}

}  // namespace

namespace {

// A project file may set any number of grade levels, 1 (S = 0) and 0
// (S = 65535) included; nothing divides by zero or overflows then.
TEST(Operators, DegenerateScales) {
    RecordingPlatform platform;
    // The sum wraps in 16 bits; a grade above a tiny scale saturates the
    // truncated power.
    struct Case {
        Grade scale, sum, average, gamma, gamma_without_zero;
    } cases[] = {
        {0, 0, 21845, 0, 0},
        {1, 1, 21845, 0, 1},
        {65535, 65535, 21845, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const Inputs in{0, 1, 65535};
        EXPECT_LE(op_product(in.list(), c.scale), c.scale);
        EXPECT_LE(op_and(in.list(), c.scale), c.scale);
        EXPECT_EQ(op_sum(in.list(), c.scale), c.sum);
        EXPECT_EQ(op_average(in.list(), c.scale), c.average);
        EXPECT_EQ(op_gamma(in.list(), 0.5, c.scale), c.gamma);
        EXPECT_EQ(op_gamma(Inputs{1, 65535}.list(), 0.5, c.scale), c.gamma_without_zero);
        Grade g = 0;
        EXPECT_TRUE(op_weighting(Inputs{65535}.list(), 0.9, c.scale, &g));
        EXPECT_LE(g, c.scale);
    }
}

}  // namespace
