/*
 * Converts between real positions or membership values and a variable's integer grid, in both
 * directions. Towards the grid, a polyline is cut at the bounds, snapped point by point, pulled
 * apart where points share an index and stretched over the whole grid. Towards text, candidates
 * with more and more decimals go through the same snapping functions until one returns to its
 * index or grade, so a change in their rounding affects both directions. No state is kept between
 * calls.
 */
#include "exchange/fcl_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>

double fcl_grid_step(const FclGrid& grid) {
    return (grid.upper - grid.lower) / (grid.resolution - 1);
}

// Finite bounds are not enough: upper - lower can overflow to infinity, and step > 0.0 rejects
// equal or reversed bounds and a step that underflows to zero.
bool fcl_grid_usable(const FclGrid& grid) {
    const double step = fcl_grid_step(grid);
    return std::isfinite(grid.upper - grid.lower) && std::isfinite(step) && step > 0.0;
}

std::uint16_t fcl_snap_index(const FclGrid& grid, double x) {
    // Halves round up: on 0 .. 10 with 5 points the step is 2.5, so 3.75 gives 1.5 + 0.5 and index
    // 2.
    const double i = std::floor((x - grid.lower) / fcl_grid_step(grid) + 0.5);
    // Written as a negation so that NaN ends here too and never reaches the integer cast.
    if (!(i > 0.0)) {
        return 0;
    }
    if (i >= grid.resolution - 1) {
        return static_cast<std::uint16_t>(grid.resolution - 1);
    }
    return static_cast<std::uint16_t>(i);
}

std::uint16_t fcl_snap_grade(const FclGrid& grid, double mu) {
    const double g = std::floor(mu * grid.max_grade + 0.5);
    if (!(g > 0.0)) {
        return 0;
    }
    if (g >= grid.max_grade) {
        return grid.max_grade;
    }
    return static_cast<std::uint16_t>(g);
}

namespace {

// Needs p.x != q.x; cut calls it only when the two ends lie strictly on either side of a bound.
double interpolate(const FclPoint& p, const FclPoint& q, double x) {
    return p.mu + (x - p.x) * (q.mu - p.mu) / (q.x - p.x);
}

// The polyline restricted to [lower, upper], with interpolated points where a
// segment crosses a bound.
std::vector<FclPoint> cut(const std::vector<FclPoint>& points, double lower, double upper) {
    std::vector<FclPoint> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const FclPoint& p = points[i];
        if (i > 0) {
            const FclPoint& q = points[i - 1];
            // The strict comparisons leave a point exactly on a bound to the test below, so it is
            // not entered twice. A segment across the whole range yields both bounds: (0, 0) to
            // (10, 1) cut to 2 .. 8 gives (2, 0.2) and (8, 0.8).
            if (q.x < lower && p.x > lower) {
                out.push_back({lower, interpolate(q, p, lower)});
            }
            if (q.x < upper && p.x > upper) {
                out.push_back({upper, interpolate(q, p, upper)});
            }
        }
        if (p.x >= lower && p.x <= upper) {
            out.push_back(p);
        }
    }
    return out;
}

// Moves points that share an index apart (see the header).
void separate(std::vector<GridPoint>* g, std::uint16_t last_index) {
    std::vector<GridPoint>& v = *g;
    std::size_t i = 1;
    while (i < v.size()) {
        GridPoint& a = v[i - 1];
        GridPoint& b = v[i];
        if (a.x != b.x) {
            ++i;
            continue;
        }
        // After an erase i stays, since the next point may share this index too.
        if (a.y == b.y) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const bool left_free = a.x > 0 && (i == 1 || v[i - 2].x + 1 < a.x);
        if (a.y < b.y) {
            // Rising edge: the foot goes left.
            if (left_free) {
                --a.x;
            } else if (a.x == 0 && i == 1) {
                // A rising edge on index 0 has no room for its foot, so the curve starts at the
                // top.
                v.erase(v.begin());
                continue;
            } else {
                // This may reach the next point or step past the grid; the two passes in
                // fcl_curve_to_grid settle that.
                ++b.x;
            }
        } else {
            // Falling edge: the foot goes right.
            if (b.x < last_index) {
                ++b.x;
            } else if (i + 1 == v.size()) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            } else if (left_free) {
                --a.x;
            } else {
                ++b.x;
            }
        }
        ++i;
    }
}

}  // namespace

FclCurveStatus fcl_curve_to_grid(const FclGrid& grid, const std::vector<FclPoint>& points,
                                 std::vector<GridPoint>* out) {
    out->clear();
    // Relies on ascending x. Past this test cut returns at least one point, which g.front() and
    // g.back() below need.
    if (points.empty() || points.back().x < grid.lower || points.front().x > grid.upper) {
        return FclCurveStatus::outside;
    }
    const std::uint16_t last_index = static_cast<std::uint16_t>(grid.resolution - 1);
    std::vector<GridPoint> g;
    for (const FclPoint& p : cut(points, grid.lower, grid.upper)) {
        g.push_back({fcl_snap_index(grid, p.x), fcl_snap_grade(grid, p.mu)});
    }
    separate(&g, last_index);
    // What separate could not settle (crowded corners) is pushed apart in
    // order; the grid must still hold them all.
    long previous = -1;
    std::vector<long> xs;
    for (const GridPoint& p : g) {
        previous = std::max<long>(p.x, previous + 1);
        xs.push_back(previous);
    }
    long following = last_index + 1;
    // The forward pass made the indices strictly increasing but may have run past the end; this
    // one presses them back. On a grid of 3 points, four corners at 0, 1, 2, 3 become -1, 0, 1, 2,
    // and the negative front shows that they do not fit.
    for (std::size_t k = xs.size(); k-- > 0;) {
        following = std::min<long>(xs[k], following - 1);
        xs[k] = following;
    }
    if (!xs.empty() && xs.front() < 0) {
        return FclCurveStatus::too_dense;
    }
    for (std::size_t k = 0; k < g.size(); ++k) {
        g[k].x = static_cast<std::uint16_t>(xs[k]);
    }
    if (g.front().x > 0) {
        g.insert(g.begin(), GridPoint{0, g.front().y});
    }
    if (g.back().x < last_index) {
        g.push_back({last_index, g.back().y});
    }
    *out = std::move(g);
    return FclCurveStatus::ok;
}

std::string fcl_number_text(double value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

namespace {

// The shortest text of `value` that `accept` takes: plain decimals first
// ("50.2", not "5.02e+01"), else the exact text.
template <typename Accept>
std::string shortest(double value, Accept accept) {
    for (int decimals = 0; decimals <= 17; ++decimals) {
        // to_chars, unlike printf, ignores the locale's decimal comma.
        char buf[400];
        const auto written =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
        if (written.ec != std::errc()) {
            break;
        }
        // A tiny negative rounding error of zero: "0", not "-0".
        char* begin = buf;
        if (buf[0] == '-' &&
            std::all_of(buf + 1, written.ptr, [](char c) { return c == '0' || c == '.'; })) {
            ++begin;
        }
        // A candidate is judged by the value a reader would get from it.
        double back = 0.0;
        const auto result = std::from_chars(begin, written.ptr, back);
        if (result.ec == std::errc() && result.ptr == written.ptr && accept(back)) {
            return std::string(begin, written.ptr);
        }
    }
    return fcl_number_text(value);
}

}  // namespace

std::string fcl_index_text(const FclGrid& grid, std::uint16_t index) {
    if (index == 0) {
        return fcl_number_text(grid.lower);
    }
    if (index + 1 >= grid.resolution) {
        return fcl_number_text(grid.upper);
    }
    // On 0 .. 100 with 256 points, index 1 lies at 0.39215...; "0" snaps to index 0, "0.4" snaps
    // back to 1 and is taken.
    const double x = grid.lower + index * fcl_grid_step(grid);
    return shortest(x, [&](double back) {
        return back >= grid.lower && back <= grid.upper && fcl_snap_index(grid, back) == index;
    });
}

std::string fcl_grade_text(const FclGrid& grid, std::uint16_t grade) {
    if (grade == 0) {
        return "0";
    }
    if (grade >= grid.max_grade) {
        return "1";
    }
    // With max_grade 255, grade 128 becomes "0.5", while grade 127 needs "0.498", because 0.5 and
    // 0.50 both snap to 128.
    const double mu = static_cast<double>(grade) / grid.max_grade;
    return shortest(mu, [&](double back) {
        return back >= 0.0 && back <= 1.0 && fcl_snap_grade(grid, back) == grade;
    });
}
