// An attribute's points as a table of numbers: the texts of a point that
// type back onto it, the reading of typed rows with the model's rules and
// their messages, and the replacement of an attribute's points.

#include "vareditor/point_table.h"

#include <gtest/gtest.h>

#include "foundation/memory.h"
#include "grid_variable.h"
#include "support/memory_fill.h"
#include "support/project_builder.h"

namespace {

using Pts = builder::Points;

TEST(PointTableTexts, EveryGridPointTypesBackOntoItself) {
    struct Grid {
        std::uint16_t resolution;
        double lower;
        double upper;
    };
    const Grid grids[] = {
        {101, 0.0, 10.0},  {256, 0.0, 10.0}, {11, 0.0, 1.0},     {3, -1.0, 1.0},
        {1000, -7.3, 2.9}, {256, 1e6, 2e6},  {4096, 0.0, 0.001}, {2, 1e20, 3e20},
    };
    for (const Grid& g : grids) {
        const GridVariable v = grid(g.resolution, g.lower, g.upper);
        for (int x = 0; x < g.resolution; ++x) {
            const std::string text = point_position_text(*v, static_cast<std::uint16_t>(x));
            double read = 0.0;
            ASSERT_TRUE(text_read_real(text, &read)) << text;
            EXPECT_GE(read, g.lower) << text;
            EXPECT_LE(read, g.upper) << text;
            EXPECT_EQ(variable_index_for(v.get(), read), x) << text << " on " << g.resolution;
            EXPECT_LE(std::abs(read - (g.lower + x * v->step)), v->step / 10.0) << text;
        }
    }
    for (const std::uint16_t levels : {std::uint16_t{256}, std::uint16_t{2}, std::uint16_t{4096}}) {
        for (int y = 0; y < levels; ++y) {
            const std::string text = point_grade_text(static_cast<Grade>(y), levels);
            double read = -1.0;
            ASSERT_TRUE(text_read_real(text, &read)) << text;
            EXPECT_EQ(point_grade_index(read, levels), y) << text << " of " << levels;
        }
    }
}

TEST(PointTableTexts, AreTheShortestThatShowThePoint) {
    const GridVariable tenth = grid(101, 0.0, 10.0);
    const GridVariable fine = grid(256, 0.0, 10.0);
    const GridVariable tenths = grid(11, 0.0, 1.0);
    EXPECT_EQ(point_position_text(*tenth, 0), "0");
    EXPECT_EQ(point_position_text(*tenth, 20), "2");
    EXPECT_EQ(point_position_text(*tenth, 25), "2.5");
    EXPECT_EQ(point_position_text(*tenth, 100), "10");
    EXPECT_EQ(point_position_text(*tenths, 7), "0.7");
    // 8.98039...: "8.98" would land on 228, "9" is off by half a step.
    EXPECT_EQ(point_position_text(*fine, 229), "8.981");
    EXPECT_EQ(point_position_text(*grid(3, -1.0, 1.0), 0), "-1");
    EXPECT_EQ(point_grade_text(0, 256), "0");
    EXPECT_EQ(point_grade_text(255, 256), "1");
    EXPECT_EQ(point_grade_text(127, 256), "0.5");
    EXPECT_EQ(point_grade_text(128, 256), "0.502");
}

TEST(PointTableRead, TypedRowsBecomeTheModelsPoints) {
    struct Case {
        const char* what;
        std::vector<PointRow> rows;
        Pts points;
    };
    const Case cases[] = {
        {"corners of a trapezoid, the ends added with the grades next to them",
         {{"2", "0"}, {"4", "1"}, {"6", "1"}, {"8", "0"}},
         {{0, 0}, {20, 0}, {40, 255}, {60, 255}, {80, 0}, {100, 0}}},
        {"rows at the bounds are the ends",
         {{"0", "1"}, {"3", "1"}, {"10", "0"}},
         {{0, 255}, {30, 255}, {100, 0}}},
        {"a decimal comma, blanks around a number",
         {{" 2,5 ", "0,5"}, {"7.5", " 1 "}},
         {{0, 127}, {25, 127}, {75, 255}, {100, 255}}},
        {"a single row holds its grade over the whole interval",
         {{"5", "0.25"}},
         {{0, 63}, {50, 63}, {100, 63}}},
    };
    const GridVariable v = grid(101, 0.0, 10.0);
    for (const Case& c : cases) {
        std::vector<MBPoint> out;
        const PointTableCheck check = point_table_read(*v, 256, c.rows, &out);
        EXPECT_EQ(check.fault, PointTableFault::none) << c.what;
        EXPECT_EQ(pts(out), c.points) << c.what;
    }
    // On a grid of 0.1, "0.7" is index 7 although 0.7 / 0.1 falls a hair
    // short of 7; 0.79 lies between 7 and 8 and goes down to 7: refused
    // as no step right of the row before.
    const GridVariable tenths = grid(11, 0.0, 1.0);
    std::vector<MBPoint> out;
    EXPECT_EQ(point_table_read(*tenths, 256, {{"0.7", "0.2"}, {"0.8", "0.7"}}, &out).fault,
              PointTableFault::none);
    EXPECT_EQ(pts(out), (Pts{{0, 51}, {7, 51}, {8, 178}, {10, 178}}));
    EXPECT_EQ(point_table_read(*tenths, 256, {{"0.7", "0.2"}, {"0.79", "0.7"}}, &out).fault,
              PointTableFault::order);

    // A variable of singletons keeps exactly the rows typed.
    const GridVariable spikes = grid(101, 0.0, 10.0);
    spikes->curve_type = CURVE_SINGLETON;
    EXPECT_EQ(point_table_read(*spikes, 256, {{"4", "1"}}, &out).fault, PointTableFault::none);
    EXPECT_EQ(pts(out), (Pts{{40, 255}}));
}

TEST(PointTableRead, RefusesWhatTheModelCannotHoldNamingTheRow) {
    struct Case {
        std::vector<PointRow> rows;
        PointTableFault fault;
        int row;
        int column;
        const char* message;
    };
    const Case cases[] = {
        {{},
         PointTableFault::empty,
         -1,
         -1,
         "Die Tabelle enthält keinen Punkt.\nEine Zugehörigkeitsfunktion braucht mindestens "
         "einen."},
        {{{"0", "0"}, {"1", "0"}, {"2", "0"}, {"3", "0"}, {"4", "0"}, {"5", "0"}},
         PointTableFault::too_many,
         -1,
         -1,
         "Die Variable hat nur 5 Rasterpunkte:\nmehr Punkte kann eine Zugehörigkeitsfunktion "
         "nicht haben."},
        {{{"1", "0"}, {"abc", "1"}},
         PointTableFault::not_a_number,
         1,
         0,
         "Zeile 2: Die Position ist keine Zahl."},
        {{{"1", ""}},
         PointTableFault::not_a_number,
         0,
         1,
         "Zeile 1: Der Zugehörigkeitsgrad ist keine Zahl."},
        {{{"1", "0.5x"}},
         PointTableFault::not_a_number,
         0,
         1,
         "Zeile 1: Der Zugehörigkeitsgrad ist keine Zahl."},
        {{{"-0.5", "0"}},
         PointTableFault::outside,
         0,
         0,
         "Zeile 1: Die Position muß im Intervall von 0 bis 4 liegen."},
        {{{"1", "0"}, {"4.01", "0"}},
         PointTableFault::outside,
         1,
         0,
         "Zeile 2: Die Position muß im Intervall von 0 bis 4 liegen."},
        {{{"1", "1.5"}},
         PointTableFault::grade_range,
         0,
         1,
         "Zeile 1: Der Zugehörigkeitsgrad muß zwischen 0 und 1 liegen."},
        {{{"1", "-0,1"}},
         PointTableFault::grade_range,
         0,
         1,
         "Zeile 1: Der Zugehörigkeitsgrad muß zwischen 0 und 1 liegen."},
        {{{"3", "0"}, {"2", "1"}},
         PointTableFault::order,
         1,
         0,
         "Zeile 2: Die Position muß mindestens einen Rasterschritt (1)\nrechts von der Zeile "
         "davor liegen."},
        {{{"1", "0"}, {"2", "1"}, {"2.5", "1"}}, PointTableFault::order, 2, 0, nullptr},
    };
    const GridVariable v = grid(5, 0.0, 4.0);
    for (const Case& c : cases) {
        std::vector<MBPoint> out = {{7, 7}};
        const PointTableCheck check = point_table_read(*v, 256, c.rows, &out);
        EXPECT_EQ(check.fault, c.fault) << c.rows.size();
        EXPECT_EQ(check.row, c.row);
        EXPECT_EQ(check.column, c.column);
        EXPECT_EQ(pts(out), (Pts{{7, 7}})) << "left alone on a refusal";
        if (c.message != nullptr) {
            EXPECT_EQ(point_table_message(*v, check), c.message);
        }
    }
}

TEST(PointTableRead, RowsOfAnAttributeReadBackToItsPoints) {
    const GridVariable v = grid(256, -5.0, 5.0);
    Member* m = builder::member(v.get(), "m", {{0, 10}, {1, 0}, {77, 128}, {229, 255}, {255, 3}});
    std::vector<MBPoint> out;
    ASSERT_EQ(point_table_read(*v, 256, point_rows(*v, m->points, 256), &out).fault,
              PointTableFault::none);
    EXPECT_EQ(pts(out), builder::points_of(m->points));
}

TEST(MemberReplacePoints, SwapsTheListOnlyWhenTheNewOneIsBuilt) {
    const GridVariable v = grid(101, 0.0, 10.0);
    Member* m = builder::member(v.get(), "m");
    const std::int32_t blocks = mem_stats().used_blocks;
    ASSERT_TRUE(member_replace_points(m, {{0, 0}, {40, 255}, {100, 0}}));
    EXPECT_EQ(builder::points_of(m->points), (Pts{{0, 0}, {40, 255}, {100, 0}}));
    // One point and its list node more than the two points of a new
    // attribute: the old list is gone.
    EXPECT_EQ(mem_stats().used_blocks, blocks + 2);
    {
        MemoryFill fill;
        EXPECT_FALSE(member_replace_points(m, {{0, 9}, {50, 9}, {60, 9}, {100, 9}}));
    }
    EXPECT_EQ(builder::points_of(m->points), (Pts{{0, 0}, {40, 255}, {100, 0}}));
    EXPECT_EQ(mem_stats().used_blocks, blocks + 2) << "nothing left of the refused list";
    EXPECT_FALSE(member_replace_points(nullptr, {{0, 0}}));
}

}  // namespace
