#include "vareditor/member_shapes.h"

#include <cmath>

#include "exchange/fcl_grid.h"
#include "exchange/fcl_shapes.h"

namespace {

const ShapeInfo kInfos[] = {
    {"Dreieck", {"Fuß links", "Spitze", "Fuß rechts"}, false},
    {"Trapez", {"Fuß links", "Schulter links", "Schulter rechts", "Fuß rechts"}, false},
    {"Schulter links", {"Grad 1 bis", "Grad 0 ab"}, false},
    {"Schulter rechts", {"Grad 0 bis", "Grad 1 ab"}, false},
    {"Glocke", {"Mitte", "Halbe Breite", "Steilheit"}, true},
    {"Gauß", {"Mitte", "Standardabweichung"}, true},
};

ShapeResult refused(std::string message) {
    ShapeResult r;
    r.message = std::move(message);
    return r;
}

FclGrid grid_of(const Variable& v, std::uint16_t grade_levels) {
    return {v.lower_bound, v.upper_bound, v.resolution,
            static_cast<std::uint16_t>(grade_levels > 1 ? grade_levels - 1 : 1)};
}

// A corner inside the interval moves to the grid point at or below it, as
// a typed position does; one outside stays, to be cut at the bound.
double snapped(const Variable& v, double x) {
    if (x < v.lower_bound || x > v.upper_bound) {
        return x;
    }
    return v.lower_bound + variable_index_for(&v, x) * v.step;
}

std::vector<MBPoint> model_points(const std::vector<GridPoint>& grid) {
    std::vector<MBPoint> points;
    for (const GridPoint& g : grid) {
        points.push_back({g.x, g.y});
    }
    return points;
}

ShapeResult corners(ShapeKind kind, const std::vector<double>& p, const Variable& v,
                    std::uint16_t grade_levels) {
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (!(p[i - 1] <= p[i])) {
            return refused("Die Ecken der Form müssen von links nach rechts aufsteigen.");
        }
    }
    std::vector<double> at;
    for (const double x : p) {
        at.push_back(snapped(v, x));
    }
    std::vector<FclPoint> outline;
    std::string detail;
    switch (kind) {
        case ShapeKind::triangle:
            fcl_shape_points("TRIANGLE", at, &outline, &detail);
            break;
        case ShapeKind::trapezoid:
            fcl_shape_points("TRAPEZOID", at, &outline, &detail);
            break;
        case ShapeKind::left_shoulder:
            outline = {{v.lower_bound, 1.0}, {at[0], 1.0}, {at[1], 0.0}};
            break;
        case ShapeKind::right_shoulder:
            outline = {{at[0], 0.0}, {at[1], 1.0}, {v.upper_bound, 1.0}};
            break;
        default:
            break;
    }
    std::vector<GridPoint> grid;
    switch (fcl_curve_to_grid(grid_of(v, grade_levels), outline, &grid)) {
        case FclCurveStatus::ok:
            break;
        case FclCurveStatus::outside:
            return refused("Die Form liegt ganz außerhalb des Intervalls der Variablen.");
        case FclCurveStatus::too_dense:
            return refused("Die Form hat mehr Ecken, als die Variable Rasterpunkte hat.");
    }
    ShapeResult r;
    r.ok = true;
    r.points = model_points(grid);
    return r;
}

ShapeResult curve(ShapeKind kind, const std::vector<double>& p, int curve_points, const Variable& v,
                  std::uint16_t grade_levels) {
    if (!(p[1] > 0.0)) {
        return refused(kind == ShapeKind::bell ? "Die halbe Breite muß größer als 0 sein."
                                               : "Die Standardabweichung muß größer als 0 sein.");
    }
    if (kind == ShapeKind::bell && !(p[2] > 0.0)) {
        return refused("Die Steilheit muß größer als 0 sein.");
    }
    if (curve_points < 2) {
        return refused("Eine Kurve braucht mindestens 2 Punkte.");
    }
    FclCurve form;
    std::string detail;
    const FclForm which = kind == ShapeKind::bell ? FclForm::bell : FclForm::gaussian;
    if (fcl_form_curve(which, shape_info(kind).name, p, 1.0, &form, &detail) !=
        FclShapeStatus::ok) {
        return refused("Die Kurve läßt sich mit diesen Werten nicht bilden.");
    }
    std::vector<GridPoint> grid;
    ShapeResult r;
    fcl_sample_curve(grid_of(v, grade_levels), form, curve_points, &grid, &r.deviation);
    r.ok = true;
    r.points = model_points(grid);
    return r;
}

}  // namespace

const ShapeInfo& shape_info(ShapeKind kind) {
    return kInfos[static_cast<int>(kind)];
}

std::vector<double> shape_defaults(ShapeKind kind, const Variable& v) {
    const double lo = v.lower_bound;
    const double w = v.upper_bound - v.lower_bound;
    auto at = [&](double fraction) { return lo + fraction * w; };
    switch (kind) {
        case ShapeKind::triangle:
            return {at(0.25), at(0.5), at(0.75)};
        case ShapeKind::trapezoid:
            return {at(0.2), at(0.4), at(0.6), at(0.8)};
        case ShapeKind::left_shoulder:
            return {at(0.25), at(0.5)};
        case ShapeKind::right_shoulder:
            return {at(0.5), at(0.75)};
        case ShapeKind::bell:
            return {at(0.5), 0.25 * w, 2.0};
        case ShapeKind::gaussian:
            return {at(0.5), 0.125 * w};
    }
    return {};
}

ShapeResult shape_points(ShapeKind kind, const std::vector<double>& params, int curve_points,
                         const Variable& variable, std::uint16_t grade_levels) {
    const ShapeInfo& info = shape_info(kind);
    if (params.size() != info.labels.size()) {
        return refused("Die Form braucht " + std::to_string(info.labels.size()) + " Werte.");
    }
    for (const double p : params) {
        if (!std::isfinite(p)) {
            return refused("Die Werte der Form müssen Zahlen sein.");
        }
    }
    const FclGrid grid = grid_of(variable, grade_levels);
    if (variable.resolution < 2 || !fcl_grid_usable(grid)) {
        return refused("Das Intervall der Variablen hat kein Raster für eine Form.");
    }
    return info.curved ? curve(kind, params, curve_points, variable, grade_levels)
                       : corners(kind, params, variable, grade_levels);
}
