// Fuzzification, clipping and defuzzification on small curves.

#include <gtest/gtest.h>

#include <cstring>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/defuzz_terms.h"
#include "engine/defuzzify.h"
#include "engine/membership.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using Pts = std::vector<std::pair<int, int>>;

// Checks the way from a crisp value to grades and back on curves small enough to work out by hand.
// Fuzzification reads the variable's value index and sets a grade on each member, clipping cuts a
// member's curve at that grade into a separate result list, and defuzzification turns curves and
// grades into a new value index. The last works without a clipping call before it, so most tests
// set grades directly and call it alone. Variables and members belong to the fixture's project,
// loose point lists to the fixture itself.
Pts to_pairs(const ObjList* points) {
    Pts out;
    for (const MBPoint* p : objlist_items<MBPoint>(points)) {
        out.emplace_back(p->x, p->y);
    }
    return out;
}

// One variable in a project of its own, torn down with it.
class Curves : public ::testing::Test {
  protected:
    void SetUp() override {
        project = project_create();
        // 256 grid points, so valid value indices run from 0 to 255.
        v = builder::variable(project, "z", VAR_OUTPUT, 256);
    }
    void TearDown() override { project_free(project); }

    // The member belongs to the variable and goes away with the project, so tests must not free
    // it.
    Member* add(const char* name, builder::Points xy, int grade = 0) {
        Member* m = builder::member(v, name, xy);
        m->grade = static_cast<Grade>(grade);
        return m;
    }
    ObjList* list(builder::Points xy) {
        ObjList* l = objlist_create();
        builder::set_points(l, xy);
        // The fixture keeps the list and frees it with its points in the destructor. A test that
        // freed it too would free it twice.
        owned.push_back(l);
        return l;
    }
    ~Curves() override {
        for (ObjList* l : owned) {
            objlist_destroy_all(l);
        }
    }

    Project* project = nullptr;
    Variable* v = nullptr;
    std::vector<ObjList*> owned;
};

TEST_F(Curves, FuzzifyInterpolatesRoundingHalfUp) {
    Member* m = add("mid", {{0, 0}, {10, 255}, {20, 0}, {255, 0}});
    // The halves show the rounding: at 5 the rise gives 255 * 5 / 10 = 127.5, so 128, and at 1 it
    // gives 25.5, so 26.
    const std::pair<int, int> cases[] = {{5, 128}, {10, 255}, {15, 128}, {20, 0}, {0, 0}, {1, 26}};
    for (const auto& [value, grade] : cases) {
        v->value_index = static_cast<std::uint16_t>(value);
        ASSERT_TRUE(fuzzify(v));
        EXPECT_EQ(m->grade, grade) << "v = " << value;
    }
}

TEST_F(Curves, FuzzifyKeepsGradeBeyondTheCurveAndFailsWithoutPoints) {
    Member* short_curve = add("short", {{0, 0}, {10, 255}});
    short_curve->grade = 77;
    // The curve ends at 10, so 30 meets no segment. The call still succeeds and leaves the old
    // grade, which is why a recognisable 77 is planted first.
    v->value_index = 30;
    ASSERT_TRUE(fuzzify(v));
    EXPECT_EQ(short_curve->grade, 77);

    Member* broken = add("broken", {{0, 0}, {255, 0}});
    objlist_destroy_all(broken->points);
    // Cleared after the list is freed, so that freeing the project does not reach the dead list. A
    // missing list makes fuzzification fail, unlike a curve that is merely too short.
    broken->points = nullptr;
    EXPECT_FALSE(fuzzify(v));
}

// Crossings are rounded to the grid. For the triangle at level 100 the rise crosses at 10 * 100 /
// 255 = 3.92, so 4, and the fall at 10 + 10 * 155 / 255 = 16.08, so 16. A curve that starts or
// ends above the level gets its end point lowered to the level, as in the fourth and fifth cases.
TEST_F(Curves, Clipping) {
    const Pts triangle = {{0, 0}, {10, 255}, {20, 0}};
    struct Case {
        Pts curve;
        int level;
        Pts expected;
    } cases[] = {
        {triangle, 100, {{0, 0}, {4, 100}, {16, 100}, {20, 0}}},
        {triangle, 0, {{0, 0}, {20, 0}}},
        {triangle, 255, {{0, 0}, {10, 255}, {20, 0}}},
        {{{0, 200}, {10, 0}}, 100, {{0, 100}, {5, 100}, {10, 0}}},
        {{{0, 0}, {10, 200}}, 100, {{0, 0}, {5, 100}, {10, 100}}},
        // Plateau on the level after an arc above it (state 3).
        {{{0, 0}, {4, 200}, {8, 100}, {12, 100}, {16, 0}},
         100,
         {{0, 0}, {2, 100}, {12, 100}, {16, 0}}},
        {{{0, 100}, {5, 100}, {10, 50}}, 100, {{0, 100}, {5, 100}, {10, 50}}},
    };
    for (const Case& c : cases) {
        ObjList* in = objlist_create();
        for (const auto& [x, y] : c.curve) {
            objlist_append(in, mbpoint_create(x, y));
        }
        // The result is a list of its own with its own points, freed separately from the input.
        ObjList* out = clip_curve(in, static_cast<Grade>(c.level));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(to_pairs(out), c.expected) << "level " << c.level;
        objlist_destroy_all(out);
        objlist_destroy_all(in);
    }
    EXPECT_EQ(clip_curve(list({}), 10), nullptr);
    // Two points at the same place on the grid, here 5, form a vertical step above the level, and
    // clipping answers with null as it does for an empty curve.
    EXPECT_EQ(clip_curve(list({{0, 0}, {5, 30}, {5, 40}}), 10), nullptr);
}

TEST_F(Curves, ClipAllAndDrop) {
    Member* a = add("a", {{0, 0}, {10, 255}, {20, 0}}, 100);
    Member* b = add("b", {{0, 0}, {255, 0}}, 0);
    ASSERT_TRUE(clip_all(v));
    EXPECT_EQ(to_pairs(a->result_points), (Pts{{0, 0}, {4, 100}, {16, 100}, {20, 0}}));
    EXPECT_EQ(to_pairs(b->result_points), (Pts{{0, 0}, {255, 0}}));
    // Dropping also resets the pointers to null, so nothing refers to the freed lists.
    drop_clipped(v);
    EXPECT_EQ(a->result_points, nullptr);
    EXPECT_EQ(b->result_points, nullptr);
}

// The triangle is symmetric about 10, so cutting it at any height leaves the centre there. With
// grade 0 there is no area to weigh: the call succeeds and the old value, 99, stays.
TEST_F(Curves, CentreOfGravity) {
    Member* m = add("mid", {{0, 0}, {10, 255}, {20, 0}});
    for (int g : {1, 100, 255}) {
        m->grade = static_cast<Grade>(g);
        v->value_index = 99;
        ASSERT_TRUE(defuzzify(v));
        EXPECT_EQ(v->value_index, 10) << g;
    }
    m->grade = 0;
    v->value_index = 99;
    ASSERT_TRUE(defuzzify(v));
    EXPECT_EQ(v->value_index, 99);
}

// Clipped parts are weighted with the centroid of the unclipped trapezoid,
// a crossing with a point between the midpoint and that centroid; the
// textbook centroids (in brackets) differ.
TEST_F(Curves, CentreOfGravityWeightsClippedSegments) {
    // In the first row the centroid is 100 * (60 + 2 * 100) / (3 * 160) = 54.17. In the second,
    // 58.33 lies halfway between the midpoint 50 and the centroid 66.67. In the last, the flat
    // part has area 50 * 50 = 2500 around 25 and the falling part has clipped area 1875 around
    // 70.83, which gives 195312 / 4375 = 44.64.
    const struct {
        Pts curve;
        int grade;
        int expected;
    } table[] = {
        {{{0, 60}, {100, 100}}, 50, 54},  // whole rise above g: B = 54.17 [50]
        {{{0, 0}, {100, 100}}, 50, 58},   // rising crossing: 58.33 [61.11]
        {{{0, 100}, {100, 0}}, 50, 42},   // falling crossing: 41.67 [38.89]
        {{{0, 0}, {100, 100}}, 100, 67},  // below g: the trapezoid's own centroid
        {{{0, 50}, {100, 50}}, 20, 50},   // flat
        // A flat top above g counts with height g beside the falling
        // crossing: 44.64 (unclipped, 37.5).
        {{{0, 100}, {50, 100}, {100, 0}}, 50, 45},
    };
    for (const auto& c : table) {
        // 101 grid points, so that the index 100 at the right end of the curves is still valid.
        // Each row gets a fresh variable, and no member of an earlier row takes part.
        Variable* w = builder::variable(project, "w", VAR_OUTPUT, 101);
        Member* m = member_create(w->resolution);
        builder::set_points(m->points, {});
        for (const auto& [x, y] : c.curve) {
            objlist_append(m->points, mbpoint_create(x, y));
        }
        member_insert(w, m);
        m->grade = static_cast<Grade>(c.grade);
        ASSERT_TRUE(defuzzify(w));
        EXPECT_EQ(w->value_index, c.expected) << "g = " << c.grade;
    }
}

// The segment terms a plan forms once give the sums of the terms formed at
// every call, bit for bit: rising, falling and flat segments, each clipped
// below, across and above, summed in one order.
TEST(CogTerms, FormedOnceGiveTheSameSums) {
    const MBPoint ends[][2] = {
        {{0, 0}, {43, 255}},    {{43, 255}, {85, 0}}, {{10, 100}, {200, 100}},
        {{5, 37}, {17, 211}},   {{17, 211}, {90, 3}}, {{0, 255}, {1, 0}},
        {{100, 0}, {255, 254}}, {{3, 0}, {250, 0}},   {{7, 13}, {11, 255}},
    };
    const double grades[] = {0, 1, 2, 13, 37, 99, 100, 101, 127.5, 200, 211, 254, 255};
    double area = 0.0;
    double moment = 0.0;
    double clip_area = 0.0;
    double clip_moment = 0.0;
    for (const double g : grades) {
        for (const auto& e : ends) {
            const CogSegment s = cog_segment(&e[0], &e[1]);
            cog_add(s, g, &area, &moment);
            cog_add(cog_clip(s), g, &clip_area, &clip_moment);
            SCOPED_TRACE(testing::Message() << "(" << e[0].x << "," << e[0].y << ")-(" << e[1].x
                                            << "," << e[1].y << ") at " << g);
            ASSERT_EQ(std::memcmp(&area, &clip_area, sizeof area), 0);
            ASSERT_EQ(std::memcmp(&moment, &clip_moment, sizeof moment), 0);
        }
    }
}

// With equal grades of 100, below the peaks' 255, both methods give the later curve's peak at 15.
// At grade 255 the method decides between 5 and 15. A clearly more active curve wins under either
// position, and with no active curve the planted 99 stays.
TEST_F(Curves, MaximumHeight) {
    Member* left = add("left", {{0, 0}, {5, 255}, {10, 0}, {255, 0}});
    Member* right = add("right", {{0, 0}, {10, 0}, {15, 255}, {20, 0}, {255, 0}});
    struct Case {
        int g_left, g_right;
        std::int16_t method;
        int expected;
    } cases[] = {
        {100, 100, DEFUZZ_MAX_LEFT, 15}, {100, 100, DEFUZZ_MAX_RIGHT, 15},
        {255, 255, DEFUZZ_MAX_LEFT, 5},  {255, 255, DEFUZZ_MAX_RIGHT, 15},
        {200, 100, DEFUZZ_MAX_RIGHT, 5}, {0, 0, DEFUZZ_MAX_LEFT, 99},
    };
    for (const Case& c : cases) {
        left->grade = static_cast<Grade>(c.g_left);
        right->grade = static_cast<Grade>(c.g_right);
        v->defuzzify_method = c.method;
        v->value_index = 99;
        ASSERT_TRUE(defuzzify(v));
        EXPECT_EQ(v->value_index, c.expected) << c.g_left << "/" << c.g_right << " m" << c.method;
    }
}

TEST_F(Curves, Singletons) {
    v->curve_type = CURVE_SINGLETON;
    // The first point gives a singleton its position. Neither its height nor the closing point at
    // 255 enters the weighted mean below, where 10 and 30 are weighted by grade alone.
    add("a", {{10, 255}, {255, 0}}, 100);
    add("b", {{30, 200}, {255, 0}}, 50);
    ASSERT_TRUE(defuzzify(v));
    EXPECT_EQ(v->value_index, 17);  // (100 * 10 + 50 * 30) / 150 = 16.67
    // Maximum height: the less active singleton does not win for being
    // taller than the best activation so far, nor does an inactive one.
    v->defuzzify_method = DEFUZZ_MAX_LEFT;
    ASSERT_TRUE(defuzzify(v));
    EXPECT_EQ(v->value_index, 10);
    add("c", {{50, 255}, {255, 0}}, 0);
    v->defuzzify_method = DEFUZZ_MAX_RIGHT;
    ASSERT_TRUE(defuzzify(v));
    EXPECT_EQ(v->value_index, 10);
    // The more active one wins wherever it stands in the list.
    add("d", {{70, 255}, {255, 0}}, 150);
    ASSERT_TRUE(defuzzify(v));
    EXPECT_EQ(v->value_index, 70);
}

// Each step sets up one cause of failure and puts the previous one right first: an unknown method,
// an unknown curve type, then a curve without points. The empty curve fails as a singleton too,
// even at grade 0, so inactivity does not hide it.
TEST_F(Curves, DefuzzifyFailures) {
    Member* m = add("a", {{0, 0}, {10, 255}, {20, 0}}, 100);
    v->defuzzify_method = 3;
    EXPECT_FALSE(defuzzify(v));
    v->defuzzify_method = DEFUZZ_COG;
    v->curve_type = 2;
    EXPECT_FALSE(defuzzify(v));
    v->curve_type = CURVE_FUNCTION;
    objlist_clear_all(m->points);
    EXPECT_FALSE(defuzzify(v));
    v->curve_type = CURVE_SINGLETON;
    m->grade = 0;
    EXPECT_FALSE(defuzzify(v));
}

// Curves from a foreign file need not be ordered, nor stay on the grid or
// the grade scale: every routine still ends with a value on the grid.
TEST_F(Curves, ArbitraryCurvesStayOnTheGrid) {
    // The fixed seed repeats the same curves on every run, so a reported round can be reproduced.
    std::mt19937 random(7);
    // Gives 0 to n - 1. The plain remainder is used with mt19937, whose sequence the standard
    // fixes, so the values are the same on every platform.
    auto any = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    v->resolution = 100;
    Member* a = add("a", {{0, 0}});
    Member* b = add("b", {{0, 0}});
    for (int round = 0; round < 3000; ++round) {
        for (Member* m : {a, b}) {
            objlist_clear_all(m->points);
            // 0 to 5 points, so empty curves occur as well. The points are appended as drawn,
            // neither sorted nor made unique.
            const int n = any(6);
            for (int i = 0; i < n; ++i) {
                const int x = any(3) == 0 ? any(65536) : any(120);
                const int y = any(3) == 0 ? any(65536) : any(256);
                objlist_append(m->points, mbpoint_create(static_cast<std::uint16_t>(x),
                                                         static_cast<Grade>(y)));
            }
            m->grade = static_cast<Grade>(any(4) == 0 ? any(65536) : any(256));
        }
        v->value_index = static_cast<std::uint16_t>(any(4) == 0 ? any(65536) : any(100));
        // Must succeed for every such curve: an empty list is accepted, only a missing one is an
        // error.
        ASSERT_TRUE(fuzzify(v));
        v->curve_type = static_cast<std::int16_t>(any(2));
        v->defuzzify_method = static_cast<std::int16_t>(any(3));
        // Defuzzification may fail or find nothing active and then leaves the index alone. Without
        // this reset the check below would see the random start value, which can lie off the grid.
        v->value_index = 0;
        // The result is ignored on purpose, since empty curves make it false. What counts is that
        // the index stays on the grid either way.
        defuzzify(v);
        EXPECT_LT(v->value_index, v->resolution) << "round " << round;
        if (clip_all(v)) {
            for (Member* m : {a, b}) {
                for (const MBPoint* p : objlist_items<MBPoint>(m->result_points)) {
                    EXPECT_LE(p->y, m->grade);
                }
            }
        }
        // Called whether or not clipping succeeded, so that no result list is carried into the
        // next round.
        drop_clipped(v);
    }
}

TEST_F(Curves, Peak) {
    // Of two equally high points the first is returned, here the one at 3 and not the one at 7.
    const CurvePeak p = curve_peak(list({{0, 0}, {3, 90}, {7, 90}, {9, 10}}));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 90);
    const CurvePeak none = curve_peak(nullptr);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

}  // namespace
