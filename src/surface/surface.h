#pragma once
// The control surface of one output: its crisp value over one or two
// inputs, the others held, each point evaluated quietly (engine/quiet_eval.h)
// so that the model is left as it was. The points where no rule concluding
// the output fires come from the checks' firing regions
// (checks/firing_regions.h), exact sets over the input grid, not from
// looking at grades point by point.
//
// Samples lie on the inputs' own grid: all of its points, or `resolution`
// of them spread evenly from the lower to the upper bound.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/variable.h"

class QuietResult;
struct Project;

struct SurfaceRequest {
    const Variable* output = nullptr;  // a rule output (intermediate or final)
    const Variable* x = nullptr;       // an input
    const Variable* y = nullptr;       // an input, or null for the characteristic curve
    // Grid indices of other inputs; an input not named keeps its value_index.
    std::vector<std::pair<const Variable*, std::uint16_t>> held;
    int resolution = 0;  // samples per axis; 0 or more than the grid: every grid point
};

enum class SurfaceStatus {
    Ok,
    NoOutput,    // output is no rule output of the project
    NoInput,     // x or y is no input of the project, or both are the same
    EvalFailed,  // a point's evaluation failed (error() has its message's code)
};

struct Surface {
    const Variable* output = nullptr;
    const Variable* x = nullptr;
    const Variable* y = nullptr;
    std::vector<std::uint16_t> xs;  // the grid index of each column
    std::vector<std::uint16_t> ys;  // of each row (one row, index 0, without y)
    // Row by row from the lowest y: the output's grid index and value, and
    // whether a rule concluding the output fires there.
    std::vector<std::uint16_t> index;
    std::vector<double> value;
    std::vector<std::uint8_t> fires;
    bool fires_exact = true;  // false: fires also marks points that depend on an earlier step
    std::int16_t error = 0;

    std::size_t columns() const { return xs.size(); }
    std::size_t rows() const { return ys.size(); }
    std::size_t at(std::size_t column, std::size_t row) const { return row * xs.size() + column; }
};

// The grid indices `resolution` samples take on a variable's grid.
std::vector<std::uint16_t> surface_samples(const Variable* variable, int resolution);

// The real value of grid index `index` of `variable`, as a step computes it.
double surface_value_at(const Variable* variable, std::uint16_t index);

// Evaluates the surface into `*surface`; `scratch` (may be null) is reused
// between calls. A large surface has its rows shared out among a few
// threads, each evaluating on a state of its own while the project is only
// read (the caller must not change it meanwhile); the answer is the same
// as one thread's, a failure that of the first failing point row by row.
SurfaceStatus surface_compute(const Project& project, const SurfaceRequest& request,
                              Surface* surface, QuietResult* scratch = nullptr);

// Contour levels at a round step (1, 2 or 5 × 10^k) strictly between `low`
// and `high`, about `count` of them; none when low >= high.
std::vector<double> surface_levels(double low, double high, int count);

// One piece of a contour line, in sample coordinates: column 0 … columns−1,
// row 0 … rows−1 (a sample's centre at whole numbers).
struct ContourSegment {
    double x0, y0, x1, y1;
    double level;
};

// The contour lines of the values at `levels` (marching squares; a saddle
// decided by the cell's mean). Needs at least two rows and columns.
std::vector<ContourSegment> surface_contours(const Surface& surface,
                                             std::span<const double> levels);

// The colour scale: low values blue, through green and yellow, high ones
// red; `t` is clamped to 0 … 1.
struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
Rgb surface_colour(double t);

// Where `value` lies on the output's scale (its lower to its upper bound).
double surface_scale_position(const Variable* output, double value);
