// The control surface: samples, values equal to the step's, the no-rule
// points, contour levels and lines, the colour scale and the picture.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/quiet_eval.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"
#include "surface/surface.h"
#include "surface/surface_image.h"

namespace {

using namespace builder;

// a, b on 0 … 10 (11 points), c on 0 … 4: "a low AND b low → u one" and
// "a high AND c high → u zero". Where a is high and c is low nothing
// fires, and nothing fires for a between 4 and 6 (neither low nor high).
struct Fixture {
    Project* p = nullptr;
    Variable *a, *b, *c, *u;
    Fixture() {
        p = project_create();
        project_new(p, "", "", "");
        a = variable(p, "a", {}, 11, 0.0, 10.0);
        b = variable(p, "b", {}, 11, 0.0, 10.0);
        c = variable(p, "c", {}, 5, 0.0, 4.0);
        u = variable(p, "u", {}, 11, 0.0, 1.0);
        Member* a_low = member(a, "low", {{0, 255}, {4, 0}, {10, 0}});
        Member* a_high = member(a, "high", {{0, 0}, {6, 0}, {10, 255}});
        Member* b_low = member(b, "low", {{0, 255}, {10, 0}});
        member(c, "low", {{0, 255}, {2, 0}, {4, 0}});
        Member* c_high = member(c, "high", {{0, 0}, {2, 0}, {4, 255}});
        Member* zero = member(u, "zero", {{0, 255}, {5, 0}, {10, 0}});
        Member* one = member(u, "one", {{0, 0}, {5, 0}, {10, 255}});
        RuleSet* r = rule_set(p, "R", {a, b, c}, {u});
        rule(r, OP_AND, {a_low, b_low}, one);
        rule(r, OP_AND, {a_high, c_high}, zero);
        set_kinds(p);
        simulator_init(p);
    }
    ~Fixture() { project_free(p); }
};

class SurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override { set_frame_window(fake_window(1)); }
    void TearDown() override { set_frame_window(nullptr); }
    RecordingPlatform platform;
};

TEST(SurfaceSamples, EveryGridPointOrAnEvenSpread) {
    Variable v{};
    v.resolution = 11;
    struct Case {
        int resolution;
        std::vector<std::uint16_t> samples;
    } cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {500, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {3, {0, 5, 10}},
        {5, {0, 3, 5, 8, 10}},
        {2, {0, 10}},
        {1, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(surface_samples(&v, c.resolution), c.samples) << c.resolution;
    }
}

// Every point of the surface is what a step at those inputs leaves in the
// output, and computing it changes nothing in the model.
TEST_F(SurfaceTest, ValuesAreTheStepsAndTheModelStaysAsItWas) {
    Fixture f;
    f.c->value_index = 4;
    f.u->value_index = 7;  // what an earlier step left
    const auto revision = project_revision(f.p);
    SurfaceRequest req{f.u, f.a, f.b, {}, 0};
    Surface s;
    ASSERT_EQ(surface_compute(*f.p, req, &s), SurfaceStatus::Ok);
    EXPECT_EQ(f.u->value_index, 7);
    EXPECT_EQ(project_revision(f.p), revision);
    EXPECT_TRUE(platform.boxes.empty());
    ASSERT_EQ(s.columns(), 11u);
    ASSERT_EQ(s.rows(), 11u);
    for (std::size_t r = 0; r < s.rows(); ++r) {
        for (std::size_t c = 0; c < s.columns(); ++c) {
            f.a->value_index = s.xs[c];
            f.b->value_index = s.ys[r];
            f.u->value_index = 7;
            ASSERT_TRUE(simulation_step(f.p));
            ASSERT_EQ(s.index[s.at(c, r)], f.u->value_index) << c << "," << r;
            EXPECT_EQ(s.value[s.at(c, r)], variable_index_to_value(f.u));
        }
    }
}

// A surface large enough to be shared out among threads (101 x 101 points)
// is, point by point, what one step at those inputs leaves, with an output
// that keeps its earlier value where no rule fires, and the same on every
// computation.
TEST_F(SurfaceTest, ALargeSurfaceIsTheStepsAtEveryPoint) {
    Project* p = project_create();
    project_new(p, "", "", "");
    Variable* x = variable(p, "x", {}, 101, 0.0, 100.0);
    Variable* y = variable(p, "y", {}, 101, 0.0, 100.0);
    Variable* u = variable(p, "u", {}, 101, 0.0, 1.0);
    Member* xl = member(x, "low", {{0, 255}, {40, 0}, {100, 0}});
    Member* xh = member(x, "high", {{0, 0}, {30, 0}, {100, 255}});
    Member* yl = member(y, "low", {{0, 255}, {60, 0}, {100, 0}});
    Member* yh = member(y, "high", {{0, 0}, {70, 0}, {100, 255}});
    Member* lo = member(u, "lo", {{0, 255}, {50, 0}, {100, 0}});
    Member* hi = member(u, "hi", {{0, 0}, {50, 0}, {100, 255}});
    RuleSet* r = rule_set(p, "R", {x, y}, {u});
    rule(r, OP_AND, {xl, yl}, hi);
    rule(r, OP_OR, {xh, yh}, lo);
    set_kinds(p);
    simulator_init(p);
    u->value_index = 33;
    SurfaceRequest req{u, x, y, {}, 0};
    Surface s;
    ASSERT_EQ(surface_compute(*p, req, &s), SurfaceStatus::Ok);
    ASSERT_EQ(s.columns() * s.rows(), 10201u);
    Surface again;
    ASSERT_EQ(surface_compute(*p, req, &again), SurfaceStatus::Ok);
    EXPECT_EQ(again.index, s.index);
    EXPECT_EQ(again.fires, s.fires);
    std::size_t differ = 0;
    for (std::size_t row = 0; row < s.rows(); ++row) {
        for (std::size_t c = 0; c < s.columns(); ++c) {
            x->value_index = s.xs[c];
            y->value_index = s.ys[row];
            u->value_index = 33;
            ASSERT_TRUE(simulation_step(p));
            differ += s.index[s.at(c, row)] != u->value_index ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0u);
    project_free(p);
}

// The hatched points are exactly those where no attribute of the output
// gets a grade above 0, on the slice through the held input.
TEST_F(SurfaceTest, NoRulePointsAreWhereNoOutputAttributeGetsAGrade) {
    Fixture f;
    for (std::uint16_t held : {0, 2, 3, 4}) {
        SurfaceRequest req{f.u, f.a, f.b, {{f.c, held}}, 0};
        Surface s;
        ASSERT_EQ(surface_compute(*f.p, req, &s), SurfaceStatus::Ok);
        EXPECT_TRUE(s.fires_exact);
        int hatched = 0;
        QuietResult q;
        for (std::size_t r = 0; r < s.rows(); ++r) {
            for (std::size_t c = 0; c < s.columns(); ++c) {
                std::vector<std::uint16_t> at = {s.xs[c], s.ys[r], held};
                evaluate_quietly_at(*f.p, at, &q);
                bool any = false;
                for (const Member* m : objlist_items<Member>(f.u->members)) {
                    any = any || q.grade_of(m) > 0;
                }
                EXPECT_EQ(s.fires[s.at(c, r)] != 0, any) << held << ": " << c << "," << r;
                hatched += any ? 0 : 1;
            }
        }
        // a from 4 to 6 is always uncovered; with c low, all of a ≥ 4 too.
        EXPECT_GE(hatched, 3 * 11) << held;
        if (held <= 2) {
            EXPECT_GE(hatched, 7 * 11) << held;
        }
    }
}

TEST_F(SurfaceTest, OneInputGivesTheCurveAndWrongChoicesAreRefused) {
    Fixture f;
    Surface s;
    ASSERT_EQ(surface_compute(*f.p, {f.u, f.a, nullptr, {{f.c, 4}}, 0}, &s), SurfaceStatus::Ok);
    EXPECT_EQ(s.rows(), 1u);
    EXPECT_EQ(s.columns(), 11u);
    EXPECT_EQ(s.fires[5], 0);  // a = 5: neither low nor high
    EXPECT_EQ(s.fires[0], 1);
    EXPECT_EQ(s.fires[10], 1);
    EXPECT_EQ(surface_compute(*f.p, {f.a, f.b, nullptr, {}, 0}, &s), SurfaceStatus::NoOutput);
    EXPECT_EQ(surface_compute(*f.p, {f.u, f.u, nullptr, {}, 0}, &s), SurfaceStatus::NoInput);
    EXPECT_EQ(surface_compute(*f.p, {f.u, f.a, f.a, {}, 0}, &s), SurfaceStatus::NoInput);
}

TEST(SurfaceLevels, RoundStepsStrictlyInside) {
    struct Case {
        double low, high;
        int count;
        std::vector<double> levels;
    } cases[] = {
        {0, 1, 4, {0.2, 0.4, 0.6, 0.8}},
        {0, 10, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-50, 50, 3, {-40, -20, 0, 20, 40}},
        {-3, 3, 5, {-2, -1, 0, 1, 2}},
        {1, 1, 5, {}},
        {2, 1, 5, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = surface_levels(c.low, c.high, c.count);
        ASSERT_EQ(got.size(), c.levels.size()) << c.low << " " << c.high;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.levels[i], 1e-12);
        }
    }
}

Surface plane(std::size_t nx, std::size_t ny, double (*f)(double, double)) {
    static Variable out{};
    out.lower_bound = 0;
    out.upper_bound = 10;
    Surface s;
    s.output = &out;
    s.y = &out;
    for (std::size_t c = 0; c < nx; ++c) {
        s.xs.push_back(static_cast<std::uint16_t>(c));
    }
    for (std::size_t r = 0; r < ny; ++r) {
        s.ys.push_back(static_cast<std::uint16_t>(r));
    }
    for (std::size_t r = 0; r < ny; ++r) {
        for (std::size_t c = 0; c < nx; ++c) {
            s.value.push_back(f(static_cast<double>(c), static_cast<double>(r)));
        }
    }
    s.fires.assign(s.value.size(), 1);
    s.index.assign(s.value.size(), 0);
    return s;
}

// The contour of x + y at a level runs through the points where the plane
// has that value, cell by cell without gaps.
TEST(SurfaceContours, LinesLieOnTheirLevel) {
    const Surface s = plane(5, 4, [](double x, double y) { return x + y; });
    const double levels[] = {0.5, 3.5, 6.5};
    const std::vector<ContourSegment> segments = surface_contours(s, levels);
    int at[3] = {0, 0, 0};
    for (const ContourSegment& seg : segments) {
        EXPECT_NEAR(seg.x0 + seg.y0, seg.level, 1e-12);
        EXPECT_NEAR(seg.x1 + seg.y1, seg.level, 1e-12);
        at[seg.level == 0.5 ? 0 : seg.level == 3.5 ? 1 : 2] += 1;
    }
    // A cell is crossed where its lowest corner lies below the level and its
    // highest above: 0.5 in the corner cell, 3.5 in the six cells with
    // x + y of 2 or 3, 6.5 in the far corner cell.
    EXPECT_EQ(at[0], 1);
    EXPECT_EQ(at[1], 6);
    EXPECT_EQ(at[2], 1);
    // A level outside the values gives nothing, and so does a flat plane.
    const double outside[] = {100.0};
    EXPECT_TRUE(surface_contours(s, outside).empty());
    const Surface flat = plane(3, 3, [](double, double) { return 1.0; });
    const double one[] = {0.5};
    EXPECT_TRUE(surface_contours(flat, one).empty());
}

// A saddle yields two pieces, never crossing lines.
TEST(SurfaceContours, SaddleGivesTwoPieces) {
    const Surface s = plane(2, 2, [](double x, double y) { return x == y ? 1.0 : 0.0; });
    const double level[] = {0.5};
    const std::vector<ContourSegment> segments = surface_contours(s, level);
    ASSERT_EQ(segments.size(), 2u);
    for (const ContourSegment& seg : segments) {
        // Each piece joins two neighbouring edges (cuts off one corner).
        EXPECT_FALSE(seg.x0 == seg.x1 || seg.y0 == seg.y1);
    }
}

TEST(SurfaceColour, ScaleRunsFromBlueToRedAndClamps) {
    const Rgb low = surface_colour(0.0);
    const Rgb high = surface_colour(1.0);
    EXPECT_GT(low.b, low.r);
    EXPECT_GT(high.r, high.b);
    EXPECT_EQ(surface_colour(-5.0), low);
    EXPECT_EQ(surface_colour(7.0), high);
    EXPECT_EQ(surface_colour(std::nan("")), low);
    // Neighbouring positions give neighbouring colours: no jumps.
    for (int i = 0; i < 100; ++i) {
        const Rgb a = surface_colour(i / 100.0);
        const Rgb b = surface_colour((i + 1) / 100.0);
        EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 30) << i;
    }
    Variable out{};
    out.lower_bound = -10;
    out.upper_bound = 30;
    EXPECT_DOUBLE_EQ(surface_scale_position(&out, 10.0), 0.5);
    EXPECT_DOUBLE_EQ(surface_scale_position(&out, -10.0), 0.0);
}

TEST_F(SurfaceTest, PictureShowsColoursHatchingAndContours) {
    Fixture f;
    Surface s;
    ASSERT_EQ(surface_compute(*f.p, {f.u, f.a, f.b, {{f.c, 4}}, 0}, &s), SurfaceStatus::Ok);
    SurfaceImage image;
    const std::vector<double> levels = {0.25};
    surface_render(s, levels, 110, 110, &image);
    ASSERT_EQ(image.rgb.size(), 110u * 110u * 3u);
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * 110 + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    // Column 5 (a = 5) fires nowhere: its cells are partly hatched.
    int hatch = 0;
    int black = 0;
    for (int y = 0; y < 110; ++y) {
        for (int x = 50; x < 60; ++x) {
            hatch += pixel(x, y) == Rgb{60, 60, 60} ? 1 : 0;
        }
        for (int x = 0; x < 110; ++x) {
            black += pixel(x, y) == Rgb{0, 0, 0} ? 1 : 0;
        }
    }
    EXPECT_GT(hatch, 100);
    EXPECT_GT(black, 10);
    // The lower left (a, b low: u high) in the colour of its value.
    const Rgb corner = pixel(2, 107);
    EXPECT_EQ(corner, surface_colour(surface_scale_position(f.u, s.value[0])));
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

TEST(SurfacePng, ChunksAndStoredRowsAreWellFormed) {
    SurfaceImage image;
    image.width = 300;
    image.height = 100;  // 90 100 bytes of rows: two deflate blocks
    image.rgb.assign(300 * 100 * 3, 0);
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        image.rgb[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::vector<std::uint8_t> png = png_encode(image);
    ASSERT_GT(png.size(), 8u + 25u + 12u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(be32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), 300u);
    EXPECT_EQ(be32(png, 20), 100u);
    // The IEND chunk's CRC is fixed.
    EXPECT_EQ(be32(png, png.size() - 4), 0xAE426082u);
    // IDAT: zlib header, blocks of at most 65 535 bytes, Adler-32 at the end.
    const std::size_t idat = 8 + 25;
    EXPECT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    const std::size_t raw = 100 * (300 * 3 + 1);
    EXPECT_EQ(be32(png, idat), 2 + raw + 2 * 5 + 4);
    const std::size_t block = idat + 8 + 2;
    EXPECT_EQ(png[block], 0);  // not the last
    EXPECT_EQ(png[block + 1] | (png[block + 2] << 8), 65535);
    EXPECT_EQ(png[block + 5], 0);  // the first row's filter byte
}

}  // namespace
