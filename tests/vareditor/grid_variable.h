#pragma once
// A variable of its own for the tests of one attribute's points: no
// project, freed with its attributes at the end of the scope.

#include <memory>
#include <vector>

#include "support/project_builder.h"

struct GridVariableDeleter {
    void operator()(Variable* v) const { variable_free(v); }
};
using GridVariable = std::unique_ptr<Variable, GridVariableDeleter>;

// An input on [lower, upper] with `resolution` grid points.
inline GridVariable grid(std::uint16_t resolution, double lower, double upper) {
    return GridVariable(builder::variable(nullptr, "v", VAR_INPUT, resolution, lower, upper));
}

// Points as the builder writes them, for comparing.
inline builder::Points pts(const std::vector<MBPoint>& points) {
    builder::Points out;
    for (const MBPoint& p : points) {
        out.emplace_back(p.x, p.y);
    }
    return out;
}
