#pragma once
// The ready-made shapes of a membership function, without widgets: the
// corner forms an engineer names (triangle, trapezoid, the two shoulders)
// and the curved bell and Gaussian, each from its parameters in the
// variable's units onto the variable's grid. The curved ones become a
// polyline of a chosen number of points, sampled as an import samples them
// (exchange/fcl_shapes.h), with the largest difference it leaves.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/variable.h"

enum class ShapeKind { triangle, trapezoid, left_shoulder, right_shoulder, bell, gaussian };

constexpr std::array<ShapeKind, 6> kShapeKinds = {
    ShapeKind::triangle,       ShapeKind::trapezoid, ShapeKind::left_shoulder,
    ShapeKind::right_shoulder, ShapeKind::bell,      ShapeKind::gaussian,
};

// What the dialog shows of a shape: its German name, the labels of its
// parameters (as many as it takes, at most four) and whether it is curved
// (sampled with a number of points).
struct ShapeInfo {
    const char* name;
    std::vector<const char*> labels;
    bool curved;
};
const ShapeInfo& shape_info(ShapeKind kind);

// Parameters that spread the shape over the variable's interval: the
// middle of it for the peak or centre, a quarter or so for the widths.
std::vector<double> shape_defaults(ShapeKind kind, const Variable& variable);

// The parameters, in the order of the labels:
// - triangle: left foot, peak, right foot (ascending);
// - trapezoid: left foot, left shoulder, right shoulder, right foot
//   (ascending);
// - left shoulder: grade 1 up to the first, falling to 0 at the second;
// - right shoulder: grade 0 up to the first, rising to 1 at the second;
// - bell: centre, half width (grade 0.5 there), slope: 1 / (1 + |(x -
//   centre) / width|^(2 slope)), width and slope positive;
// - Gaussian: centre and standard deviation (positive).
// Corners are snapped as typed positions are (the grid point at or below);
// a shape reaching past a bound is cut there.
struct ShapeResult {
    bool ok = false;
    std::string message;          // German, when not ok
    std::vector<MBPoint> points;  // from index 0 to resolution - 1
    // Curved shapes: the largest difference in grade (0 ... 1) between the
    // curve and the polyline at the grid points; -1 for the corner forms.
    double deviation = -1.0;
};

// The shape on the variable's grid; a curved one with at most
// `curve_points` points (2 or more).
ShapeResult shape_points(ShapeKind kind, const std::vector<double>& params, int curve_points,
                         const Variable& variable, std::uint16_t grade_levels);
