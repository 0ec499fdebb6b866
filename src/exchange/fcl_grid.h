#pragma once
// Between the real units of FCL and a variable's grid: snapping term
// polylines onto grid indices and grades, and writing grid positions back as
// the shortest decimal texts that snap to the same place again.

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/fcl_ast.h"

struct GridPoint {
    std::uint16_t x;  // grid index
    std::uint16_t y;  // grade 0 .. max_grade
};

// The grid of one variable: `resolution` points from lower to upper.
struct FclGrid {
    double lower;
    double upper;
    std::uint16_t resolution;  // 2 .. 32767
    std::uint16_t max_grade;   // grade_levels - 1
};

// (upper - lower) / (resolution - 1), as the model computes a variable's step.
double fcl_grid_step(const FclGrid& grid);
// True when the grid's width and step are finite and the step positive: a
// grid that fails would put inf or nan into positions, which FCL cannot hold.
bool fcl_grid_usable(const FclGrid& grid);

// The nearest grid index of x (clamped to the grid).
std::uint16_t fcl_snap_index(const FclGrid& grid, double x);
// The nearest grade of mu in 0 .. 1 (clamped).
std::uint16_t fcl_snap_grade(const FclGrid& grid, double mu);

enum class FclCurveStatus {
    ok,
    outside,    // the term lies wholly outside [lower, upper]
    too_dense,  // more corners than the grid has points
};

// The membership function of a term (`points` in real units, x never
// decreasing, at least one point) on the grid:
// - a term reaching past a bound is cut there, its grade at the bound
//   interpolated; only a term wholly outside is refused;
// - x snaps to the nearest index, mu to the nearest grade;
// - two points on one index (a vertical edge) are kept one step apart: the
//   lower of the two moves outwards, unless it would leave the grid, where
//   it is dropped (it belongs to the part beyond the bound); equal points
//   merge;
// - the curve is extended to index 0 and resolution - 1 with its first and
//   last grade.
// The result has strictly increasing x from 0 to resolution - 1.
FclCurveStatus fcl_curve_to_grid(const FclGrid& grid, const std::vector<FclPoint>& points,
                                 std::vector<GridPoint>* out);

// The shortest decimal text of a double that reads back as the same double.
std::string fcl_number_text(double value);
// The shortest decimal text of the real position of `index` that lies within
// the bounds and snaps back to `index`.
std::string fcl_index_text(const FclGrid& grid, std::uint16_t index);
// The shortest decimal text of grade / max_grade that snaps back to `grade`.
std::string fcl_grade_text(const FclGrid& grid, std::uint16_t grade);
