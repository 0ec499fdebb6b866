#include "surface/surface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "checks/box_set.h"
#include "checks/firing_regions.h"
#include "engine/operators.h"
#include "engine/quiet_eval.h"
#include "foundation/objlist.h"
#include "model/project.h"

namespace {

bool is_input_of(const Project& project, const Variable* v) {
    for (const Variable* p : objlist_items<Variable>(project.variables)) {
        if (p == v) {
            return v->kind == VAR_INPUT;
        }
    }
    return false;
}

bool is_rule_output_of(const Project& project, const Variable* v) {
    for (const Variable* p : objlist_items<Variable>(project.variables)) {
        if (p == v) {
            return v->kind == VAR_INTERMEDIATE || v->kind == VAR_OUTPUT;
        }
    }
    return false;
}

// Marks the samples of one axis that lie in `interval`: the first and one
// past the last of the (increasing) samples inside it.
std::pair<std::size_t, std::size_t> sample_span(const std::vector<std::uint16_t>& samples,
                                                GridInterval interval) {
    const auto first = std::lower_bound(samples.begin(), samples.end(), interval.first);
    const auto end = std::upper_bound(first, samples.end(), interval.last);
    return {static_cast<std::size_t>(first - samples.begin()),
            static_cast<std::size_t>(end - samples.begin())};
}

// Where a rule concluding the output fires, on the slice the surface cuts
// through the input grid: each firing box that holds the held inputs
// paints its rectangle of samples.
void mark_firing(const Project& project, const std::vector<const Variable*>& inputs,
                 const std::vector<std::uint16_t>& at, Surface* s) {
    FiringRegions regions(&project, engine_full_scale());
    const int dims = static_cast<int>(regions.inputs().size());
    GridRegion firing{BoxSet(dims), 0};
    for (const Member* m : objlist_items<Member>(s->output->members)) {
        const GridRegion r = regions.member_region(m);
        firing.points.add_all(r.points);
        firing.unsure |= r.unsure;
    }
    s->fires_exact = firing.unsure == 0;
    const int kx = regions.dimension_of(s->x);
    const int ky = s->y ? regions.dimension_of(s->y) : -1;
    for (std::size_t b = 0; b < firing.points.size(); ++b) {
        const GridInterval* box = firing.points.box(b);
        bool holds = true;
        for (int k = 0; k < dims && holds; ++k) {
            if (k == kx || k == ky) {
                continue;
            }
            // The held value of dimension k (the regions' inputs are the
            // project's inputs, as the quiet evaluation's are).
            std::uint16_t value = 0;
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                if (inputs[i] == regions.inputs()[static_cast<std::size_t>(k)]) {
                    value = at[i];
                }
            }
            holds = box[k].first <= value && value <= box[k].last;
        }
        if (!holds || kx < 0) {
            continue;
        }
        const auto [c0, c1] = sample_span(s->xs, box[kx]);
        const auto [r0, r1] =
            ky >= 0 ? sample_span(s->ys, box[ky]) : std::pair<std::size_t, std::size_t>{0, 1};
        for (std::size_t r = r0; r < r1; ++r) {
            std::fill(s->fires.begin() + static_cast<std::ptrdiff_t>(s->at(c0, r)),
                      s->fires.begin() + static_cast<std::ptrdiff_t>(s->at(c1, r)), 1);
        }
    }
}

// Below this many points a surface is computed on the calling thread alone;
// above it every further share of this size may go to another thread.
constexpr std::size_t kPointsPerThread = 2048;
constexpr unsigned kMostThreads = 8;

unsigned threads_for(std::size_t points) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::max<std::size_t>(points / kPointsPerThread, 1);
    return static_cast<unsigned>(std::min<std::size_t>(wanted, std::min(cores, kMostThreads)));
}

// A thread running f(args...), or none (not joinable) when the system has
// none to give.
template <typename F, typename... Args>
std::thread start_thread(F&& f, Args&&... args) {
    try {
        return std::thread(std::forward<F>(f), std::forward<Args>(args)...);
    } catch (const std::system_error&) {
        return std::thread();
    }
}

// Evaluates rows of the surface as they are handed out by `next_row`, so
// that a thread the system keeps waiting leaves its rows to the others;
// stops at its first failing point and says which one (row-major) and why.
// Every row is evaluated up to its first failing point, so the least point
// reported is the first one row by row.
struct RowShare {
    std::size_t failed_at = std::numeric_limits<std::size_t>::max();
    std::int16_t error = 0;
};

void evaluate_rows(const Project& project, std::vector<std::uint16_t> at, std::size_t ix,
                   std::size_t iy, std::atomic<std::size_t>* next_row, QuietResult* result,
                   Surface* s, RowShare* share) {
    for (std::size_t r = next_row->fetch_add(1); r < s->ys.size(); r = next_row->fetch_add(1)) {
        if (iy < at.size()) {
            at[iy] = s->ys[r];
        }
        for (std::size_t c = 0; c < s->xs.size(); ++c) {
            at[ix] = s->xs[c];
            const std::size_t k = s->at(c, r);
            if (!evaluate_quietly_at(project, at, result)) {
                share->failed_at = k;
                share->error = result->error();
                return;
            }
            s->index[k] = result->index_of(s->output);
            s->value[k] = result->value_of(s->output);
        }
    }
}

}  // namespace

std::vector<std::uint16_t> surface_samples(const Variable* variable, int resolution) {
    std::vector<std::uint16_t> out;
    const int points = variable ? std::max<int>(variable->resolution, 1) : 1;
    if (resolution <= 0 || resolution >= points) {
        out.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i) {
            out[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
        }
        return out;
    }
    if (resolution == 1) {
        return {0};
    }
    for (int k = 0; k < resolution; ++k) {
        const long i = std::lround(static_cast<double>(k) * (points - 1) / (resolution - 1));
        out.push_back(static_cast<std::uint16_t>(i));
    }
    return out;
}

double surface_value_at(const Variable* variable, std::uint16_t index) {
    return variable->lower_bound + index * variable->step;
}

SurfaceStatus surface_compute(const Project& project, const SurfaceRequest& request, Surface* s,
                              QuietResult* scratch) {
    if (!request.output || !is_rule_output_of(project, request.output)) {
        return SurfaceStatus::NoOutput;
    }
    if (!request.x || !is_input_of(project, request.x) || request.x == request.y ||
        (request.y && !is_input_of(project, request.y))) {
        return SurfaceStatus::NoInput;
    }
    s->output = request.output;
    s->x = request.x;
    s->y = request.y;
    s->xs = surface_samples(request.x, request.resolution);
    s->ys =
        request.y ? surface_samples(request.y, request.resolution) : std::vector<std::uint16_t>{0};
    const std::size_t n = s->xs.size() * s->ys.size();
    s->index.assign(n, 0);
    s->value.assign(n, 0.0);
    s->fires.assign(n, 0);
    s->error = 0;

    const std::vector<const Variable*> inputs = quiet_inputs(project);
    std::vector<std::uint16_t> at(inputs.size());
    std::size_t ix = inputs.size();
    std::size_t iy = inputs.size();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        at[i] = inputs[i]->value_index;
        for (const auto& [v, index] : request.held) {
            if (v == inputs[i]) {
                at[i] = index;
            }
        }
        ix = inputs[i] == s->x ? i : ix;
        iy = inputs[i] == s->y ? i : iy;
    }

    QuietResult own;
    QuietResult* result = scratch ? scratch : &own;
    // The first point on this thread: it brings the project's order and
    // plan up to date, so that the threads below only read the project,
    // each on a state of its own (the points do not depend on each other).
    at[ix] = s->xs[0];
    if (iy < inputs.size()) {
        at[iy] = s->ys[0];
    }
    if (!evaluate_quietly_at(project, at, result)) {
        s->error = result->error();
        return SurfaceStatus::EvalFailed;
    }
    const unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>(threads_for(n), s->ys.size()));
    // The no-rule points need no point's value: on a large surface they are
    // found beside the points.
    std::thread firing =
        threads > 1 ? start_thread(mark_firing, std::cref(project), std::cref(inputs), at, s)
                    : std::thread();
    if (!firing.joinable()) {
        mark_firing(project, inputs, at, s);
    }
    std::vector<RowShare> shares(threads);
    std::vector<QuietResult> results(threads - 1);
    std::vector<std::thread> workers;
    std::atomic<std::size_t> next_row{0};
    workers.reserve(threads - 1);
    for (unsigned j = 1; j < threads; ++j) {
        // A thread the system refuses leaves its rows to the others.
        std::thread w = start_thread(evaluate_rows, std::cref(project), at, ix, iy, &next_row,
                                     &results[j - 1], s, &shares[j]);
        if (w.joinable()) {
            workers.push_back(std::move(w));
        }
    }
    evaluate_rows(project, at, ix, iy, &next_row, result, s, &shares[0]);
    for (std::thread& w : workers) {
        w.join();
    }
    if (firing.joinable()) {
        firing.join();
    }
    // As one thread going row by row would fail: at the first failing point.
    const RowShare* failed = nullptr;
    for (const RowShare& share : shares) {
        if (share.failed_at != std::numeric_limits<std::size_t>::max() &&
            (!failed || share.failed_at < failed->failed_at)) {
            failed = &share;
        }
    }
    if (failed) {
        s->error = failed->error;
        return SurfaceStatus::EvalFailed;
    }
    return SurfaceStatus::Ok;
}

std::vector<double> surface_levels(double low, double high, int count) {
    std::vector<double> out;
    if (!(low < high) || count <= 0 || !std::isfinite(low) || !std::isfinite(high)) {
        return out;
    }
    const double raw = (high - low) / (count + 1);
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    double step = decade;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        if (f * decade >= raw * 0.75) {
            step = f * decade;
            break;
        }
    }
    for (double k = std::floor(low / step) + 1; k * step < high; k += 1.0) {
        const double level = k * step;
        // A level a rounding error off zero is zero.
        out.push_back(std::abs(level) < step * 1e-9 ? 0.0 : level);
    }
    return out;
}

std::vector<ContourSegment> surface_contours(const Surface& s, std::span<const double> levels) {
    std::vector<ContourSegment> out;
    const std::size_t nx = s.columns();
    const std::size_t ny = s.rows();
    if (nx < 2 || ny < 2) {
        return out;
    }
    for (const double level : levels) {
        for (std::size_t r = 0; r + 1 < ny; ++r) {
            for (std::size_t c = 0; c + 1 < nx; ++c) {
                // Corners counter-clockwise from the lower left.
                const double v[4] = {s.value[s.at(c, r)], s.value[s.at(c + 1, r)],
                                     s.value[s.at(c + 1, r + 1)], s.value[s.at(c, r + 1)]};
                const double px[4] = {0, 1, 1, 0};
                const double py[4] = {0, 0, 1, 1};
                // Spelt out: GCC's sanitizer build takes the loop's index
                // for uninitialised.
                const int mask = (v[0] >= level ? 1 : 0) | (v[1] >= level ? 2 : 0) |
                                 (v[2] >= level ? 4 : 0) | (v[3] >= level ? 8 : 0);
                if (mask == 0 || mask == 15) {
                    continue;
                }
                // The crossing on edge i (from corner i to corner i+1).
                auto cross = [&](int i, double* x, double* y) {
                    const int j = (i + 1) % 4;
                    const double t = (level - v[i]) / (v[j] - v[i]);
                    *x = static_cast<double>(c) + px[i] + t * (px[j] - px[i]);
                    *y = static_cast<double>(r) + py[i] + t * (py[j] - py[i]);
                };
                std::vector<int> edges;
                for (int i = 0; i < 4; ++i) {
                    const bool a = (mask >> i) & 1;
                    const bool b = (mask >> ((i + 1) % 4)) & 1;
                    if (a != b) {
                        edges.push_back(i);
                    }
                }
                if (edges.size() == 4) {
                    // A saddle: the mean decides whether the high corners join.
                    const double mean = (v[0] + v[1] + v[2] + v[3]) / 4;
                    const bool joined = (mean >= level) == static_cast<bool>(mask & 1);
                    edges = joined ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{3, 0, 1, 2};
                }
                for (std::size_t e = 0; e + 1 < edges.size(); e += 2) {
                    ContourSegment seg{0, 0, 0, 0, level};
                    cross(edges[e], &seg.x0, &seg.y0);
                    cross(edges[e + 1], &seg.x1, &seg.y1);
                    out.push_back(seg);
                }
            }
        }
    }
    return out;
}

Rgb surface_colour(double t) {
    static constexpr Rgb stops[] = {{48, 18, 160},  {30, 110, 230}, {30, 190, 190}, {110, 210, 70},
                                    {250, 220, 40}, {240, 120, 30}, {190, 20, 30}};
    constexpr int last = static_cast<int>(std::size(stops)) - 1;
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    const double at = t * last;
    const int i = std::min(static_cast<int>(at), last - 1);
    const double f = at - i;
    auto mix = [f](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
    };
    return {mix(stops[i].r, stops[i + 1].r), mix(stops[i].g, stops[i + 1].g),
            mix(stops[i].b, stops[i + 1].b)};
}

double surface_scale_position(const Variable* output, double value) {
    const double span = output->upper_bound - output->lower_bound;
    return span > 0 ? (value - output->lower_bound) / span : 0.0;
}
