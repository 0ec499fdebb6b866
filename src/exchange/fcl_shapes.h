#pragma once
// The membership forms of the FCL and .fis dialects: piecewise-linear ones
// turned into point lists in real units, curved ones evaluated and sampled
// onto a variable's grid as polylines.

#include <string>
#include <vector>

#include "exchange/fcl_ast.h"
#include "exchange/fcl_grid.h"

enum class FclShapeStatus {
    ok,
    unknown,     // no form of that name
    nonlinear,   // a known form that is not piecewise linear (gauss, Sigmoid, ...)
    bad_params,  // wrong number of parameters or corners out of order
};

// Points of the form `name` (any letter case) with `params`: trian/Triangle
// a b c, trape/Trapezoid a b c d, Rectangle a b, Ramp a b (0 at a, 1 at b),
// Discrete x y x y ...; the forms of the fuzzylite dialect take an optional
// last parameter, the height. On bad_params `*detail` says what is wrong.
FclShapeStatus fcl_shape_points(const std::string& name, const std::vector<double>& params,
                                std::vector<FclPoint>* points, std::string* detail);

// The curved form `name` of the FCL dialects with `params` as written:
// fuzzylite's Gaussian, GaussianProduct, Bell, SShape, ZShape, PiShape,
// Sigmoid, SigmoidDifference, SigmoidProduct, Cosine, Concave, Spike (each
// with an optional last parameter, the height) and jFuzzyLogic's gauss mean
// sd, gbell a b mean, sigm gain centre, dsigm gain1 centre1 gain2 centre2.
// unknown for any other name.
FclShapeStatus fcl_shape_curve(const std::string& name, const std::vector<double>& params,
                               FclCurve* curve, std::string* detail);

// The curve of `form` with `params` in the order fcl_ast.h gives and
// `height`, checked: counts, finite numbers, positive widths, ends in
// order. `name` is the form as written, for messages and the report.
FclShapeStatus fcl_form_curve(FclForm form, const std::string& name,
                              const std::vector<double>& params, double height, FclCurve* curve,
                              std::string* detail);

// The grade of `curve` at x, 0 .. 1.
double fcl_curve_grade(const FclCurve& curve, double x);

// A hedge applied to a grade, and its word.
double fcl_hedge_grade(FclHedge hedge, double mu);
const char* fcl_hedge_name(FclHedge hedge);
// The largest difference over grades 0 .. 1 between the hedges applied to a
// grade and the grade itself: what leaving them out costs.
double fcl_hedges_gap(const std::vector<FclHedge>& hedges);

// How many points a curve gets on its grid unless told otherwise. On a grid
// of 256 points the curved forms stay within 0.5 % of the grade span with
// 32 points (16 give up to 1.6 %, 8 up to 7 %); 64 gain little, as the
// rounding of grades to 1/255 alone costs 0.2 %. 32 marks are still few
// enough to pick one by one in the membership editor.
constexpr int kFclCurvePoints = 32;

// The curve as a polyline of at most `max_points` points (2 or more) on the
// grid, x strictly increasing from 0 to resolution - 1: the points are
// chosen so that the largest difference between the curve and the
// polyline, as the engine interpolates it at every grid index, is as small
// as the search finds. `*deviation` receives that difference (0 .. 1).
void fcl_sample_curve(const FclGrid& grid, const FclCurve& curve, int max_points,
                      std::vector<GridPoint>* out, double* deviation);

// The grade the engine gives index `v` on the polyline `points` (grid
// units, strictly increasing x), rounded half up as fuzzification rounds.
double fcl_polyline_grade_at(const std::vector<GridPoint>& points, int v);
