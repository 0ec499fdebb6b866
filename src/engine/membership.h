#pragma once
// Membership functions at run time: fuzzification of a crisp value, the
// curve clipped at an activation (for display), and the curve's peak and
// centroid.

#include <cstdint>

#include "model/curve.h"  // curve_centroid: the area and moment of a curve
#include "model/variable.h"

struct ObjList;
struct Variable;

// Sets `grade` of every attribute of `variable` from its `value_index` by
// linear interpolation between the vertices, rounded half up. An attribute
// whose curve does not reach the value keeps its grade. Fails for an
// attribute without point list (the attributes before it are updated).
bool fuzzify(Variable* variable);

// The grade fuzzify gives a curve at grid index v. False, and *grade
// untouched, when no vertex lies at or right of v (the attribute then keeps
// its grade).
bool curve_grade_at(const ObjList* points, std::uint16_t v, Grade* grade);

// A new list of new MBPoints: the polyline min(curve, level). Null for an
// empty or null curve, for two consecutive vertices with the same x and
// when memory runs out (nothing is left allocated then). The caller owns
// the list and its points.
ObjList* clip_curve(const ObjList* points, Grade level);

// Replaces `result_points` of every attribute by its curve clipped at its
// `grade`. On failure the attributes done so far hold their new curves; the
// caller drops them all with drop_clipped().
bool clip_all(Variable* variable);

// Frees and nulls `result_points` of every attribute.
void drop_clipped(Variable* variable);

struct CurvePeak {
    std::uint16_t x;
    Grade y;
};

// The first vertex, in list order, with the largest y; (0, 0) for an empty
// or null list.
CurvePeak curve_peak(const ObjList* points);
