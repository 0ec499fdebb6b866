#pragma once
// The membership forms of the FCL dialects, turned into point lists in real
// units. Only piecewise-linear forms can become a polyline on the grid.

#include <string>
#include <vector>

#include "exchange/fcl_ast.h"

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
