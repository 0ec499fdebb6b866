#pragma once
// An attribute's membership function as a table of numbers, without
// widgets: each row a point, its position in the variable's units and its
// grade 0 ... 1. The texts a row shows for a point, the reading of typed
// rows back into grid points (with the rules the model holds them to and
// the German message of the first row that breaks one), and the
// replacement of an attribute's points by the list read.

#include <cstdint>
#include <string>
#include <vector>

#include "model/variable.h"

// One row as typed: the two cells' texts.
struct PointRow {
    std::string position;
    std::string grade;
};

// The shortest decimal text within a tenth of a step of the position of
// grid index x (lower_bound + x * step) that, typed back, lands on x again:
// read with text_read_real and snapped as typed coordinates are
// (variable_index_for). "2" for index 20 of a 0 ... 10 grid of 101 points,
// "8.981" for index 229 (8.98039...) of 256 points, where "8.98" would
// land on 228.
std::string point_position_text(const Variable& variable, std::uint16_t x);

// The shortest decimal text of grade y (of grade_levels - 1) that snaps
// back to y (point_grade_index), so within a grade step of it: "0", "1",
// "0.5" for 127 of 255 (as typed), "0.502" for 128.
std::string point_grade_text(std::uint16_t y, std::uint16_t grade_levels);

// A grade 0 ... 1 as the grade step at or below it, as the coordinate bar
// takes a typed grade (a rounding error short of a step counts as on it).
Grade point_grade_index(double grade, std::uint16_t grade_levels);

// The rows of a list of points, in order.
std::vector<PointRow> point_rows(const Variable& variable, const ObjList* points,
                                 std::uint16_t grade_levels);
std::vector<PointRow> point_rows(const Variable& variable, const std::vector<MBPoint>& points,
                                 std::uint16_t grade_levels);

enum class PointTableFault {
    none,
    empty,         // no row
    too_many,      // more rows than the variable has grid points
    not_a_number,  // a cell that holds no number (`column` says which)
    outside,       // a position outside the variable's interval
    grade_range,   // a grade outside 0 ... 1
    order,         // a position not right of the row before (on the grid)
};

struct PointTableCheck {
    PointTableFault fault = PointTableFault::none;
    int row = -1;     // 0-based row of the fault, -1 for the whole table
    int column = -1;  // 0 position, 1 grade, -1 the row
};

// Reads the rows into grid points: every cell must be a number
// (text_read_real, a point or a comma); positions within the interval,
// snapped to the grid point at or below them (variable_index_for), each on
// a grid index right of the one before; grades from 0 to 1, snapped as
// point_grade_index does. The model holds a function of points from index
// 0 to resolution - 1: a first row right of the lower bound gets a point at
// index 0 with its grade in front, a last row left of the upper bound one
// at resolution - 1 after it (a function of singletons keeps exactly the
// rows). `*out` receives the points only when the check passes.
PointTableCheck point_table_read(const Variable& variable, std::uint16_t grade_levels,
                                 const std::vector<PointRow>& rows, std::vector<MBPoint>* out);

// The German message of a failed check, naming its row (1-based) and, for
// a position outside, the interval.
std::string point_table_message(const Variable& variable, const PointTableCheck& check);

// Replaces the member's points by `points` (which must hold the model's
// rules: see point_table_read). The old points are freed only once the new
// list is built: false, and the member unchanged, when memory runs out.
bool member_replace_points(Member* member, const std::vector<MBPoint>& points);
