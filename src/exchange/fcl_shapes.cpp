/*
 * Turns a named membership form and its number list into a polyline of (x, y) points with x in
 * ascending order. The name is compared in upper case and picks a branch, which checks the
 * parameter count first, then the order of the corners, and only then builds the points. A last
 * pass over the numbers rejects infinities and NaN. The point list is emptied at the start, so a
 * result other than ok leaves it empty, and the detail text is written only for bad_params.
 */
#include "exchange/fcl_shapes.h"

#include <cctype>
#include <cmath>

namespace {

// The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
// which a plain char above 127 can give.
std::string upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return u;
}

// Forms of jFuzzyLogic and fuzzylite whose curves are not polylines.
const char* const kNonlinear[] = {
    "GAUSS",          "GBELL",    "SIGM",    "DSIGM",           "COSINE",
    "GAUSSIAN",       "BELL",     "SIGMOID", "ZSHAPE",          "SSHAPE",
    "PISHAPE",        "CONCAVE",  "SPIKE",   "GAUSSIANPRODUCT", "SIGMOIDDIFFERENCE",
    "SIGMOIDPRODUCT", "CONSTANT", "LINEAR",  "FUNCTION",        "BINARY",
    "SINGLETONS",     "FREEFORM",
};

// Compares only the first `n` values, so a trailing height takes no part; `v` must hold at least
// `n`. Equal neighbours pass, which allows vertical edges. The negated test also makes a NaN fail.
bool ascending(const std::vector<double>& v, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        if (!(v[i - 1] <= v[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

FclShapeStatus fcl_shape_points(const std::string& name, const std::vector<double>& params,
                                std::vector<FclPoint>* points, std::string* detail) {
    const std::string form = upper(name);
    points->clear();
    const std::size_t n = params.size();
    double height = 1.0;
    // Accepts exactly `corners` numbers, or one more where a height is allowed: Triangle 0 5 10
    // 0.8 has n = 4 = 3 + 1, so height becomes 0.8. Must run before params is indexed.
    auto take_height = [&](std::size_t corners, bool optional_height) {
        if (n == corners + 1 && optional_height) {
            height = params[corners];
            return true;
        }
        return n == corners;
    };
    auto count_error = [&](const char* expected) {
        *detail = name + " takes " + expected + ", not " + std::to_string(n) + " numbers";
        return FclShapeStatus::bad_params;
    };
    auto order_error = [&]() {
        *detail = "the corners of " + name + " must be in ascending order";
        return FclShapeStatus::bad_params;
    };
    const bool fuzzylite = form != "TRIAN" && form != "TRAPE";
    if (form == "TRIAN" || form == "TRIANGLE") {
        if (!take_height(3, fuzzylite)) {
            return count_error(fuzzylite ? "3 corners (and a height)" : "3 corners");
        }
        if (!ascending(params, 3)) {
            return order_error();
        }
        *points = {{params[0], 0.0}, {params[1], height}, {params[2], 0.0}};
    } else if (form == "TRAPE" || form == "TRAPEZOID") {
        if (!take_height(4, fuzzylite)) {
            return count_error(fuzzylite ? "4 corners (and a height)" : "4 corners");
        }
        if (!ascending(params, 4)) {
            return order_error();
        }
        *points = {{params[0], 0.0}, {params[1], height}, {params[2], height}, {params[3], 0.0}};
    } else if (form == "RECTANGLE") {
        if (!take_height(2, true)) {
            return count_error("2 corners (and a height)");
        }
        if (!ascending(params, 2)) {
            return order_error();
        }
        *points = {{params[0], 0.0}, {params[0], height}, {params[1], height}, {params[1], 0.0}};
    } else if (form == "RAMP") {
        if (!take_height(2, true)) {
            return count_error("2 ends (and a height)");
        }
        if (params[0] == params[1]) {
            *detail = "the ends of Ramp must differ";
            return FclShapeStatus::bad_params;
        }
        // A falling ramp is stored from its far end to keep x ascending: Ramp 10 0 gives (0,
        // height), (10, 0).
        if (params[0] < params[1]) {
            *points = {{params[0], 0.0}, {params[1], height}};
        } else {
            *points = {{params[1], height}, {params[0], 0.0}};
        }
    } else if (form == "DISCRETE") {
        if (n < 2) {
            return count_error("pairs of x and y");
        }
        // An odd count ends with the height.
        const std::size_t pairs = n / 2;
        // 0 0 5 1 10 0 0.5 has n = 7: three pairs and height 0.5, giving (0, 0), (5, 0.5), (10,
        // 0).
        if (n % 2 == 1) {
            height = params[n - 1];
        }
        for (std::size_t i = 0; i < pairs; ++i) {
            if (i > 0 && !(params[2 * i - 2] <= params[2 * i])) {
                *detail = "the x values of Discrete must be in ascending order";
                points->clear();
                return FclShapeStatus::bad_params;
            }
            points->push_back({params[2 * i], params[2 * i + 1] * height});
        }
    } else {
        for (const char* nonlinear : kNonlinear) {
            if (form == nonlinear) {
                return FclShapeStatus::nonlinear;
            }
        }
        return FclShapeStatus::unknown;
    }
    // The order checks let infinities through, and a NaN can still sit in a height or a Ramp end,
    // so every parameter is tested here, after the points were built.
    for (const double p : params) {
        if (!std::isfinite(p)) {
            *detail = "the parameters of " + name + " must be finite numbers";
            points->clear();
            return FclShapeStatus::bad_params;
        }
    }
    return FclShapeStatus::ok;
}
