#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "model/curve.h"
#include "model/text.h"
#include "model_fixture.h"

namespace {

// Copies the vertices in list order into plain pairs, so that curves can be compared by value.
std::vector<std::pair<int, int>> points_of(const Member* m) {
    std::vector<std::pair<int, int>> out;
    for (const MBPoint* p : objlist_items<MBPoint>(m->points)) {
        out.emplace_back(p->x, p->y);
    }
    return out;
}

using VariableTest = ModelTest;

TEST_F(VariableTest, NewRecordsHaveTheirDefaults) {
    Variable* v = variable_create();
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name, "");
    EXPECT_EQ(v->resolution, 0);
    EXPECT_EQ(v->channel_id, -1);
    EXPECT_TRUE(v->members && v->input_of && v->output_of);
    Member* m = member_create(256);
    ASSERT_NE(m, nullptr);
    // A new member is zero everywhere, with one vertex at each end of its grid.
    EXPECT_EQ(points_of(m), (std::vector<std::pair<int, int>>{{0, 0}, {255, 0}}));
    EXPECT_TRUE(m->result_points && m->sources);
    member_free(m);
    variable_free(v);
    EXPECT_EQ(global_lock_mask, 0);
}

// Each x is scaled by 511 / 255 and y is kept: 100 gives 200.4 and becomes 200, while the last
// index 255 lands exactly on 511.
TEST_F(VariableTest, ResolutionChangeRescalesThePoints) {
    Variable* v = builder::variable(project, "x", {"a"});
    Member* a = member_find(v, "a");
    builder::set_points(a, {{0, 0}, {100, 7}, {255, 9}});
    v->value_index = 40;
    // Set first so that clearing has something to clear; the modified state found at the end then
    // comes from the edit.
    set_modified();
    clear_modified();
    EXPECT_EQ(variable_edit_apply(project->variables, v, {"x", "", "0", "100", "512"}), 0);
    EXPECT_EQ(points_of(a), (std::vector<std::pair<int, int>>{{0, 0}, {200, 7}, {511, 9}}));
    EXPECT_EQ(v->resolution, 512);
    EXPECT_EQ(v->value_index, 0);
    // 512 points enclose 511 steps.
    EXPECT_DOUBLE_EQ(v->step, 100.0 / 511);
    EXPECT_EQ(get_modified(), 1);
}

TEST_F(VariableTest, EditIsCheckedInOrderAndARefusalChangesNothing) {
    Variable* v = builder::variable(project, "x", {"a", "b"});
    builder::variable(project, "y", {});
    // b's vertices 10 and 11 land on one grid index when 256 becomes 20.
    builder::set_points(member_find(v, "b"), {{0, 0}, {10, 5}, {11, 9}, {255, 0}});
    struct Case {
        VariableEdit edit;
        std::int16_t code;
    };
    const Case cases[] = {
        {{"y", "", "5", "1", "0"}, kErrVariableName},  // name first
        {{"neu", "", "5", "1", "0"}, kErrBounds},      // then bounds
        {{"neu", "", "0", "100", "0"}, kErrResolution},
        {{"neu", "", "0", "100", "1"}, kErrResolution},
        {{"neu", "", "0", "100", "40000"}, kErrResolution},
        {{"neu", "", "0", "100", "70000"}, kErrResolution},
        {{"neu", "", "0", "100", ""}, kErrResolution},
        {{"neu", "kg", "-5", "5", "20"}, kErrRescale},
        {{"neu", "", "0", "inf", "256"}, kErrNotANumber},
        {{"neu", "", "abc", "100", "256"}, kErrNotANumber},
        {{"neu", "", "0", "9,5x", "256"}, kErrNotANumber},
        {{"x", "", "0", "100", "256"}, 0},  // unchanged name passes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit.name) + " " + c.edit.lower + " " + c.edit.upper + " " +
                     c.edit.resolution);
        const Member* failing = nullptr;
        EXPECT_EQ(variable_edit_check(project->variables, v, c.edit, &failing), c.code);
        if (c.code == kErrRescale) {
            ASSERT_NE(failing, nullptr);
            EXPECT_STREQ(failing->name, "b");
        }
        if (c.code != 0) {
            EXPECT_EQ(variable_edit_apply(project->variables, v, c.edit), c.code);
            EXPECT_STREQ(v->name, "x");
            EXPECT_STREQ(v->unit, "");
            EXPECT_EQ(v->lower_bound, 0.0);
            EXPECT_EQ(v->resolution, 256);
        }
    }
}

// A bound typed with a decimal comma is that number, not its whole part.
TEST_F(VariableTest, BoundsTakeADecimalComma) {
    Variable* v = builder::variable(project, "x", {});
    EXPECT_EQ(variable_edit_apply(project->variables, v, {"x", "", "-0,5", "9,5", "256"}), 0);
    EXPECT_EQ(v->lower_bound, -0.5);
    EXPECT_EQ(v->upper_bound, 9.5);
    // A bound left out (null) stays as it is.
    EXPECT_EQ(variable_edit_apply(project->variables, v, {"x", "", nullptr, "10", "256"}), 0);
    EXPECT_EQ(v->lower_bound, -0.5);
    EXPECT_EQ(v->upper_bound, 10.0);
}

// Every value of a grid of 0.1, as it is shown, gives its own index: the
// division's rounding error does not drop it to the point below. Between
// grid points a value still rounds down.
TEST_F(VariableTest, AValueOnTheGridLandsOnItsPoint) {
    Variable* v = builder::variable(project, "x", {}, 101, 0.0, 10.0);
    for (int i = 0; i <= 100; ++i) {
        SCOPED_TRACE(i);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", i * 0.1);
        variable_value_to_index(v, text_to_real(shown));
        EXPECT_EQ(v->value_index, i);
        variable_value_to_index(v, i * v->step);
        EXPECT_EQ(v->value_index, i);
    }
    variable_value_to_index(v, 0.7 + 0.099);
    EXPECT_EQ(v->value_index, 7);
}

// Bounds equal to the stored ones are not tested again, so a variable that already has them
// reversed can still be renamed. The step becomes (1 - 5) / 255.
TEST_F(VariableTest, UnchangedBoundsSkipTheirCheck) {
    Variable* v = builder::variable(project, "x", {});
    v->lower_bound = 5.0;
    v->upper_bound = 1.0;
    EXPECT_EQ(variable_edit_apply(project->variables, v, {"z", "", "5", "1", "256"}), 0);
    EXPECT_STREQ(v->name, "z");
    EXPECT_DOUBLE_EQ(v->step, -4.0 / 255);
}

TEST_F(VariableTest, NamesAreCutAtTheirCharacterLimit) {
    Variable* v = builder::variable(project, "x", {});
    // 16 two-byte characters: 15 of them fit.
    const char* name = "ääääääääääääääää";
    EXPECT_EQ(variable_edit_apply(project->variables, v, {name, "", "0", "100", "256"}), 0);
    EXPECT_EQ(text_chars(v->name), 15u);
    // Fifteen whole characters take 30 bytes. The limit counts characters, so the cut does not
    // split one.
    EXPECT_EQ(std::strlen(v->name), 30u);
}

TEST_F(VariableTest, ValueToIndexClampsAtTheBounds) {
    Variable* v = builder::variable(project, "x", {});  // 0 .. 100 on 256 points
    struct Case {
        double value;
        int index;
        int inside;
    };
    // The index is cut, not rounded: 50 * 255 / 100 is 127.5 and gives 127. The result is 1
    // strictly between the bounds and 0 on or beyond them, where the index is held at the nearest
    // end.
    const Case cases[] = {{-1.0, 0, 0},    {0.0, 0, 0},     {50.0, 127, 1},
                          {99.99, 254, 1}, {100.0, 255, 0}, {1e9, 255, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(variable_value_to_index(v, c.value), c.inside) << c.value;
        EXPECT_EQ(v->value_index, c.index) << c.value;
    }
    v->value_index = 51;
    // 51 * 100 / 255 is exactly 20.
    EXPECT_DOUBLE_EQ(variable_index_to_value(v), 20.0);
    EXPECT_EQ(variable_value_to_index(nullptr, 1.0), 0);
}

TEST_F(VariableTest, CopyDuplicatesAttributesButNoConnections) {
    Variable* v = builder::variable(project, "x", {"a", "b", "c"});
    builder::set_points(member_find(v, "b"), {{0, 0}, {30, 200}, {255, 0}});
    member_find(v, "c")->grade = 77;
    v->unit[0] = 'm';
    RuleSet* r = builder::rule_set(project, "R");
    // Connected so that the copy has something it must not take over.
    ASSERT_EQ(connect_input(v, r), MODEL_OK);
    Variable* copy = variable_copy(v);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "x");
    EXPECT_STREQ(copy->unit, "m");
    EXPECT_EQ(copy->resolution, 256);
    ASSERT_EQ(objlist_count(copy->members), 3);
    for (const Member* m : objlist_items<Member>(v->members)) {
        const Member* d = member_find(copy, m->name);
        ASSERT_NE(d, nullptr);
        // The copy owns new member records that point back to it, not to v.
        EXPECT_NE(d, m);
        EXPECT_EQ(d->variable, copy);
        EXPECT_EQ(d->grade, m->grade);
        EXPECT_EQ(d->colour_index, m->colour_index);
        EXPECT_EQ(points_of(d), points_of(m));
    }
    EXPECT_TRUE(objlist_is_empty(copy->input_of));
    EXPECT_FALSE(variable_is_connected(copy));
    variable_free(copy);
}

// The curve of "left" has its centre near 13 and that of "right" near 152, so the zero functions
// fall between them.
TEST_F(VariableTest, SortOrdersByCentreAndKeepsTies) {
    Variable* v = builder::variable(project, "x", {"right", "zero1", "left", "zero2"});
    builder::set_points(member_find(v, "right"), {{0, 0}, {200, 255}, {255, 0}});
    builder::set_points(member_find(v, "left"), {{0, 255}, {40, 0}, {255, 0}});
    variable_sort_members(v);
    std::vector<std::string> names;
    for (const Member* m : objlist_items<Member>(v->members)) {
        names.push_back(m->name);
    }
    // Zero functions sit at resolution / 2 = 128, in their old order.
    EXPECT_EQ(names, (std::vector<std::string>{"left", "zero1", "zero2", "right"}));
}

// The centre is moment / area. The triangle has area 20 * 255 / 2 and is symmetrical about 10; the
// block has area 5 * 100 and moment 500 * 2.5.
TEST_F(VariableTest, CentroidOfCurves) {
    Member* m = member_create(21);
    builder::set_points(m, {{0, 0}, {10, 255}, {20, 0}});
    double area = 0;
    double moment = 0;
    ASSERT_TRUE(curve_centroid(m->points, &area, &moment));
    EXPECT_DOUBLE_EQ(area, 2550.0);
    EXPECT_DOUBLE_EQ(moment / area, 10.0);
    EXPECT_EQ(member_centre(m, 21), 10);
    builder::set_points(m, {{0, 100}, {5, 100}, {5, 0}, {20, 0}});  // a vertical step adds nothing
    ASSERT_TRUE(curve_centroid(m->points, &area, &moment));
    EXPECT_DOUBLE_EQ(area, 500.0);
    EXPECT_DOUBLE_EQ(moment, 1250.0);
    builder::set_points(m, {{0, 0}, {60000, 255}});  // off the grid, as a foreign file may hold
    // The centroid is at 40000 and the result is held at 32767.
    EXPECT_EQ(member_centre(m, 21), 32767);
    builder::set_points(m, {});
    EXPECT_FALSE(curve_centroid(m->points, &area, &moment));
    // Without an area the centre falls back to half the resolution, 21 / 2 cut to 10.
    EXPECT_EQ(member_centre(m, 21), 10);
    member_free(m);
}

// Names are case-sensitive. Renaming passes the member itself, which is then left out of the
// comparison.
TEST_F(VariableTest, MemberNamesAreUniquePerVariable) {
    Variable* v = builder::variable(project, "x", {"a", "b"});
    Member* a = member_find(v, "a");
    EXPECT_FALSE(member_name_ok(v, nullptr, "a"));
    EXPECT_TRUE(member_name_ok(v, nullptr, "A"));
    EXPECT_TRUE(member_name_ok(v, a, "a"));  // unchanged on rename
    EXPECT_FALSE(member_name_ok(v, a, "b"));
    Member* dup = member_create(256);
    text_set(dup->name, "b", kNameChars);
    EXPECT_EQ(member_insert(v, dup), MODEL_PRESENT);
    EXPECT_EQ(member_insert(v, a), MODEL_PRESENT);
    EXPECT_EQ(member_insert(nullptr, dup), MODEL_INVALID);
    // A member that belongs to another variable stays there.
    Variable* w = builder::variable(project, "w", {"c"});
    Member* c = member_find(w, "c");
    EXPECT_EQ(member_insert(v, c), MODEL_INVALID);
    EXPECT_EQ(c->variable, w);
    EXPECT_EQ(objlist_count(v->members), 2);
    EXPECT_EQ(member_next_colour_index(v), 3);  // the builder numbers from 1
    EXPECT_EQ(member_next_colour_index(builder::variable(project, "e", {})), 1);
    // The refused insertions left dup with the caller.
    member_free(dup);
}

TEST_F(VariableTest, PointsCopyIsDeep) {
    Member* m = member_create(256);
    builder::set_points(m, {{0, 1}, {9, 2}, {255, 3}});
    ObjList* copy = points_copy(m->points);
    ASSERT_EQ(objlist_count(copy), 3);
    EXPECT_NE(objlist_first(copy), objlist_first(m->points));
    EXPECT_EQ(static_cast<MBPoint*>(objlist_last(copy))->y, 3);
    // Frees the points along with the list. With shared points, m would be left holding freed
    // ones.
    objlist_destroy_all(copy);
    EXPECT_EQ(points_copy(nullptr), nullptr);
    member_free(m);
}

}  // namespace
