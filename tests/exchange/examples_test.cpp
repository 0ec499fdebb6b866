// The example projects: each committed .fp is what import-fcl makes of its
// .fcl, and the controllers answer as examples/README.md says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exchange/fcl_fixture.h"
#include "projectfile/project_file.h"
#include "support/project_bytes.h"

namespace {

const char* const kExamples[] = {"01-pendulum", "02-tank", "03-heating"};

TEST(Examples, CommittedProjectsAreWhatTheImportMakes) {
    RecordingPlatform platform;
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        const std::string fcl = source_file(std::string("examples/") + name + ".fcl");
        const std::string fp = source_file(std::string("examples/") + name + ".fp");
        ASSERT_FALSE(fcl.empty());
        FclProject p;
        ASSERT_TRUE(p.import(fcl)) << p.error.pos.line << ": " << p.error.message;
        EXPECT_TRUE(p.warnings.empty());
        const std::vector<std::uint8_t> made = bytes_of(p.get());
        EXPECT_TRUE(made == std::vector<std::uint8_t>(fp.begin(), fp.end()))
            << "re-import " << name << ".fcl with orbweaver-cli import-fcl";
    }
    EXPECT_TRUE(mem_clean());
}

struct Point {
    double a;
    double b;
    double out;
};

struct Expectation {
    const char* example;
    const char* a;
    const char* b;
    // +1: the output must not fall as the input rises, -1: not rise.
    int sense_a;
    int sense_b;
    // The largest step the wrong way along an axis, in output grid steps
    // (centre of gravity over max-min rules ripples a little where rules
    // take over from each other).
    int ripple;
    std::vector<Point> points;
};

const Expectation kExpectations[] = {
    {"01-pendulum",
     "angle",
     "speed",
     +1,
     +1,
     1,
     {{0, 0, 0},
      {10, 0, 10},
      {-10, 0, -10},
      {0, 40, 10},
      {10, -40, 0},
      {5, 20, 10},
      {30, 120, 26.75},
      {-30, -120, -26.75}}},
    {"02-tank",
     "level",
     "rate",
     -1,
     -1,
     2,
     {{0, 0, 0}, {-1, 0, 0.83}, {1, 0, -0.83}, {0, -0.1, 0.37}, {0, 0.1, -0.37}}},
    {"03-heating",
     "error",
     "outside",
     +1,
     -1,
     1,
     {{0, 5, 25}, {0, -20, 34}, {0, 20, 17}, {5, -20, 86}, {5, 5, 75}, {-5, 5, 0}}},
};

TEST(Examples, AnswerAtTheDocumentedPointsAndKeepTheirSense) {
    RecordingPlatform platform;
    for (const Expectation& e : kExpectations) {
        SCOPED_TRACE(e.example);
        FclProject p;
        ASSERT_TRUE(p.import(source_file(std::string("examples/") + e.example + ".fcl")));
        for (const Point& pt : e.points) {
            const std::vector<double> out = evaluate_real(p.get(), {{e.a, pt.a}, {e.b, pt.b}});
            ASSERT_EQ(out.size(), 1u);
            EXPECT_NEAR(out[0], pt.out, 1e-9) << e.a << " " << pt.a << ", " << e.b << " " << pt.b;
        }
        // Every grid point of both inputs.
        const Variable* va = p.variable(e.a);
        const Variable* vb = p.variable(e.b);
        std::vector<std::vector<int>> out(va->resolution, std::vector<int>(vb->resolution));
        for (int i = 0; i < va->resolution; ++i) {
            for (int j = 0; j < vb->resolution; ++j) {
                out[i][j] = evaluate(p.get(), {{e.a, i}, {e.b, j}})[0];
            }
        }
        int worst = 0;
        for (int i = 0; i < va->resolution; ++i) {
            for (int j = 0; j < vb->resolution; ++j) {
                if (i > 0) {
                    worst = std::max(worst, (out[i - 1][j] - out[i][j]) * e.sense_a);
                }
                if (j > 0) {
                    worst = std::max(worst, (out[i][j - 1] - out[i][j]) * e.sense_b);
                }
            }
        }
        EXPECT_LE(worst, e.ripple);
        if (std::string(e.example) != "03-heating") {
            // Odd: force(-a, -s) = -force(a, s), valve(-l, -r) = -valve(l, r)
            // on the symmetric grids.
            const char* output = std::string(e.example) == "01-pendulum" ? "force" : "valve";
            const int last = p.variable(output)->resolution - 1;
            int skew = 0;
            for (int i = 0; i < va->resolution; ++i) {
                for (int j = 0; j < vb->resolution; ++j) {
                    const int mirror = last - out[va->resolution - 1 - i][vb->resolution - 1 - j];
                    skew = std::max(skew, std::abs(out[i][j] - mirror));
                }
            }
            // A centre half-way between two grid points rounds upwards, so
            // the tank's mirror point may lie one step lower.
            EXPECT_LE(skew, std::string(e.example) == "01-pendulum" ? 0 : 1);
        }
    }
}

}  // namespace
