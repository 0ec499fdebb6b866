#include "exchange/fcl_shapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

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

namespace {

struct CurveForm {
    const char* name;  // upper case
    FclForm form;
    int count;    // parameters without the height
    bool height;  // an optional last parameter is the height
    // Where each parameter of the internal order stands in the written one.
    int order[4];
};

const CurveForm kCurveForms[] = {
    {"GAUSSIAN", FclForm::gaussian, 2, true, {0, 1}},
    {"GAUSSIANPRODUCT", FclForm::gaussian_product, 4, true, {0, 1, 2, 3}},
    {"BELL", FclForm::bell, 3, true, {0, 1, 2}},
    {"SSHAPE", FclForm::s_shape, 2, true, {0, 1}},
    {"ZSHAPE", FclForm::z_shape, 2, true, {0, 1}},
    {"PISHAPE", FclForm::pi_shape, 4, true, {0, 1, 2, 3}},
    {"SIGMOID", FclForm::sigmoid, 2, true, {0, 1}},
    {"SIGMOIDDIFFERENCE", FclForm::sigmoid_difference, 4, true, {0, 1, 2, 3}},
    {"SIGMOIDPRODUCT", FclForm::sigmoid_product, 4, true, {0, 1, 2, 3}},
    {"COSINE", FclForm::cosine, 2, true, {0, 1}},
    {"CONCAVE", FclForm::concave, 2, true, {0, 1}},
    {"SPIKE", FclForm::spike, 2, true, {0, 1}},
    // jFuzzyLogic: gauss mean sd, gbell a b mean, sigm gain centre,
    // dsigm gain1 centre1 gain2 centre2.
    {"GAUSS", FclForm::gaussian, 2, false, {0, 1}},
    {"GBELL", FclForm::bell, 3, false, {2, 0, 1}},
    {"SIGM", FclForm::sigmoid, 2, false, {1, 0}},
    {"DSIGM", FclForm::sigmoid_difference, 4, false, {1, 0, 2, 3}},
};

double logistic(double slope, double inflection, double x) {
    return 1.0 / (1.0 + std::exp(-slope * (x - inflection)));
}

double s_curve(double start, double end, double x) {
    if (x <= start) {
        return 0.0;
    }
    if (x >= end) {
        return 1.0;
    }
    const double t = (x - start) / (end - start);
    return t <= 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
}

double gauss(double mean, double sd, double x) {
    return std::exp(-(x - mean) * (x - mean) / (2.0 * sd * sd));
}

double polyline_at(const std::vector<FclPoint>& points, double x) {
    if (points.empty()) {
        return 0.0;
    }
    if (x <= points.front().x) {
        return points.front().mu;
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        const FclPoint& p = points[i - 1];
        const FclPoint& q = points[i];
        if (x <= q.x) {
            return q.x == p.x ? q.mu : p.mu + (x - p.x) * (q.mu - p.mu) / (q.x - p.x);
        }
    }
    return points.back().mu;
}

double form_grade(const FclCurve& c, double x) {
    const std::vector<double>& p = c.params;
    switch (c.form) {
        case FclForm::polyline:
            return polyline_at(c.points, x);
        case FclForm::gaussian:
            return gauss(p[0], p[1], x);
        case FclForm::gaussian_product:
            return (x < p[0] ? gauss(p[0], p[1], x) : 1.0) *
                   (x > p[2] ? gauss(p[2], p[3], x) : 1.0);
        case FclForm::bell:
            return 1.0 / (1.0 + std::pow(std::abs((x - p[0]) / p[1]), 2.0 * p[2]));
        case FclForm::s_shape:
            return s_curve(p[0], p[1], x);
        case FclForm::z_shape:
            return 1.0 - s_curve(p[0], p[1], x);
        case FclForm::pi_shape:
            return s_curve(p[0], p[1], x) * (1.0 - s_curve(p[2], p[3], x));
        case FclForm::sigmoid:
            return logistic(p[1], p[0], x);
        case FclForm::sigmoid_difference:
            return std::abs(logistic(p[1], p[0], x) - logistic(p[2], p[3], x));
        case FclForm::sigmoid_product:
            return logistic(p[1], p[0], x) * logistic(p[2], p[3], x);
        case FclForm::cosine:
            if (x < p[0] - p[1] / 2.0 || x > p[0] + p[1] / 2.0) {
                return 0.0;
            }
            return 0.5 * (1.0 + std::cos(2.0 / p[1] * std::numbers::pi * (x - p[0])));
        case FclForm::concave:
            if (p[0] <= p[1]) {
                return x < p[1] ? (p[1] - p[0]) / (2.0 * p[1] - p[0] - x) : 1.0;
            }
            return x > p[1] ? (p[0] - p[1]) / (p[0] - 2.0 * p[1] + x) : 1.0;
        case FclForm::spike:
            return std::exp(-std::abs(10.0 / p[1] * (x - p[0])));
    }
    return 0.0;
}

}  // namespace

FclShapeStatus fcl_form_curve(FclForm form, const std::string& name,
                              const std::vector<double>& params, double height, FclCurve* curve,
                              std::string* detail) {
    for (const double p : params) {
        if (!std::isfinite(p)) {
            *detail = "the parameters of " + name + " must be finite numbers";
            return FclShapeStatus::bad_params;
        }
    }
    if (!(height >= 0.0 && height <= 1.0)) {
        *detail = "the height of " + name + " must lie between 0 and 1";
        return FclShapeStatus::bad_params;
    }
    const std::vector<double>& p = params;
    auto nonzero = [&](double v, const char* what) {
        if (!(v != 0.0)) {
            *detail = std::string("the ") + what + " of " + name + " must not be 0";
            return false;
        }
        return true;
    };
    auto positive = [&](double v, const char* what) {
        if (!(v > 0.0)) {
            *detail = std::string("the ") + what + " of " + name + " must be positive";
            return false;
        }
        return true;
    };
    auto ordered = [&](double a, double b) {
        if (!(a < b)) {
            *detail = "the ends of " + name + " must be in ascending order";
            return false;
        }
        return true;
    };
    bool good = true;
    switch (form) {
        case FclForm::polyline:
            break;
        case FclForm::gaussian:
            good = nonzero(p[1], "standard deviation");
            break;
        case FclForm::gaussian_product:
            good = nonzero(p[1], "first standard deviation") &&
                   nonzero(p[3], "second standard deviation");
            break;
        case FclForm::bell:
            good = nonzero(p[1], "width");
            break;
        case FclForm::s_shape:
        case FclForm::z_shape:
            good = ordered(p[0], p[1]);
            break;
        case FclForm::pi_shape:
            good = ordered(p[0], p[1]) && ordered(p[2], p[3]);
            break;
        case FclForm::cosine:
            good = positive(p[1], "width");
            break;
        case FclForm::concave:
            if (p[0] == p[1]) {
                *detail = "the inflection and the end of " + name + " must differ";
                good = false;
            }
            break;
        case FclForm::spike:
            good = positive(p[1], "width");
            break;
        case FclForm::sigmoid:
        case FclForm::sigmoid_difference:
        case FclForm::sigmoid_product:
            break;
    }
    if (!good) {
        return FclShapeStatus::bad_params;
    }
    curve->form = form;
    curve->form_name = name;
    curve->params = params;
    curve->height = height;
    return FclShapeStatus::ok;
}

FclShapeStatus fcl_shape_curve(const std::string& name, const std::vector<double>& params,
                               FclCurve* curve, std::string* detail) {
    const std::string form = upper(name);
    for (const CurveForm& f : kCurveForms) {
        if (form != f.name) {
            continue;
        }
        const std::size_t n = params.size();
        const std::size_t count = static_cast<std::size_t>(f.count);
        if (n != count && !(f.height && n == count + 1)) {
            *detail = name + " takes " + std::to_string(f.count) + " parameters" +
                      (f.height ? " (and a height)" : "") + ", not " + std::to_string(n) +
                      " numbers";
            return FclShapeStatus::bad_params;
        }
        std::vector<double> ordered(count);
        for (std::size_t i = 0; i < count; ++i) {
            ordered[i] = params[static_cast<std::size_t>(f.order[i])];
        }
        return fcl_form_curve(f.form, name, ordered, n > count ? params[count] : 1.0, curve,
                              detail);
    }
    return FclShapeStatus::unknown;
}

double fcl_hedge_grade(FclHedge hedge, double mu) {
    switch (hedge) {
        case FclHedge::not_:
            return 1.0 - mu;
        case FclHedge::very:
            return mu * mu;
        case FclHedge::extremely:
            return mu <= 0.5 ? 2.0 * mu * mu : 1.0 - 2.0 * (1.0 - mu) * (1.0 - mu);
        case FclHedge::somewhat:
            return std::sqrt(mu);
        case FclHedge::seldom:
            return mu <= 0.5 ? std::sqrt(0.5 * mu) : 1.0 - std::sqrt(0.5 * (1.0 - mu));
    }
    return mu;
}

const char* fcl_hedge_name(FclHedge hedge) {
    switch (hedge) {
        case FclHedge::not_:
            return "not";
        case FclHedge::very:
            return "very";
        case FclHedge::extremely:
            return "extremely";
        case FclHedge::somewhat:
            return "somewhat";
        case FclHedge::seldom:
            return "seldom";
    }
    return "";
}

double fcl_hedges_gap(const std::vector<FclHedge>& hedges) {
    double worst = 0.0;
    for (int i = 0; i <= 1000; ++i) {
        double mu = i / 1000.0;
        const double plain = mu;
        for (auto h = hedges.rbegin(); h != hedges.rend(); ++h) {
            mu = fcl_hedge_grade(*h, mu);
        }
        worst = std::max(worst, std::abs(mu - plain));
    }
    return worst;
}

double fcl_curve_grade(const FclCurve& curve, double x) {
    double mu = curve.height * form_grade(curve, x);
    for (auto h = curve.hedges.rbegin(); h != curve.hedges.rend(); ++h) {
        mu = fcl_hedge_grade(*h, mu);
    }
    if (!(mu > 0.0)) {
        return 0.0;
    }
    return mu < 1.0 ? mu : 1.0;
}

double fcl_polyline_grade_at(const std::vector<GridPoint>& points, int v) {
    std::size_t k = 1;
    while (k < points.size() && points[k].x < v) {
        ++k;
    }
    if (k >= points.size()) {
        return points.back().y;
    }
    const GridPoint& q = points[k];
    if (q.x == v) {
        return q.y;
    }
    const GridPoint& p = points[k - 1];
    const double slope = (static_cast<double>(q.y) - p.y) / (q.x - p.x);
    return std::floor(p.y + (v - p.x) * slope + 0.5);
}

namespace {

// The search of fcl_sample_curve on targets in grade units.
class Sampler {
  public:
    explicit Sampler(std::vector<double> targets, double max_grade)
        : t_(std::move(targets)), max_grade_(max_grade) {}

    double vertex(int i) const { return std::min(max_grade_, std::floor(t_[i] + 0.5)); }

    // Whether the straight line from vertex a to vertex b stays within
    // `limit` grades of the targets between them.
    bool fits(int a, int b, double limit) const {
        const double ya = vertex(a);
        const double slope = (vertex(b) - ya) / (b - a);
        for (int i = a + 1; i < b; ++i) {
            if (std::abs(std::floor(ya + (i - a) * slope + 0.5) - t_[i]) > limit) {
                return false;
            }
        }
        return true;
    }

    // The greedy walk: from each vertex the farthest next one that fits
    // (searched by doubling, then halving). The indices of the vertices.
    std::vector<int> walk(double limit, std::size_t budget) const {
        const int last = static_cast<int>(t_.size()) - 1;
        std::vector<int> xs{0};
        int a = 0;
        while (a < last) {
            if (xs.size() > budget) {
                break;
            }
            int good = a + 1;
            int step = 2;
            int bad = -1;
            while (true) {
                const int b = std::min(last, a + step);
                if (!fits(a, b, limit)) {
                    bad = b;
                    break;
                }
                good = b;
                if (b == last) {
                    break;
                }
                step *= 2;
            }
            if (bad > 0) {
                while (bad - good > 1) {
                    const int mid = good + (bad - good) / 2;
                    (fits(a, mid, limit) ? good : bad) = mid;
                }
            }
            xs.push_back(good);
            a = good;
        }
        return xs;
    }

  private:
    std::vector<double> t_;
    double max_grade_;
};

}  // namespace

void fcl_sample_curve(const FclGrid& grid, const FclCurve& curve, int max_points,
                      std::vector<GridPoint>* out, double* deviation) {
    const int n = grid.resolution;
    const double s = grid.max_grade;
    const double step = fcl_grid_step(grid);
    std::vector<double> targets(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = i + 1 == n ? grid.upper : grid.lower + i * step;
        targets[static_cast<std::size_t>(i)] = fcl_curve_grade(curve, x) * s;
    }
    const std::size_t budget = static_cast<std::size_t>(std::max(2, max_points));
    const Sampler sampler(targets, s);
    // The smallest limit (in grades) whose walk needs no more points than
    // allowed; a limit of the whole span always does with two.
    double low = 0.0;
    double high = s;
    std::vector<int> best = sampler.walk(high, budget);
    for (int round = 0; round < 40 && high - low > 1e-3; ++round) {
        const double mid = (low + high) / 2.0;
        std::vector<int> xs = sampler.walk(mid, budget);
        if (xs.size() <= budget && xs.back() == n - 1) {
            best = std::move(xs);
            high = mid;
        } else {
            low = mid;
        }
    }
    out->clear();
    for (const int x : best) {
        out->push_back(
            {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(sampler.vertex(x))});
    }
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        worst = std::max(
            worst, std::abs(fcl_polyline_grade_at(*out, i) - targets[static_cast<std::size_t>(i)]));
    }
    *deviation = worst / s;
}
