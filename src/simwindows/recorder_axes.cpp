#include "simwindows/recorder_axes.h"

#include <algorithm>
#include <cmath>

#include "engine/trace_history.h"
#include "model/variable.h"
#include "simwindows/recorder_plot.h"

namespace {

// The sample of `step` in a trace, newest first; false when it holds none.
bool sample_of(const Trace& trace, std::uint64_t newest, std::uint64_t step,
               std::uint16_t* sample) {
    if (step > newest) {
        return false;
    }
    const std::uint64_t k = newest - step;
    if (k >= trace_size(trace)) {
        return false;
    }
    *sample = trace_sample(trace, static_cast<std::size_t>(k));
    return true;
}

// Digits after the point that tell values `step` apart.
int decimals_for(double step) {
    if (!(step > 0) || !std::isfinite(step)) {
        return 3;
    }
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
}

}  // namespace

StepScale step_scale(RecorderZoom zoom, std::uint64_t first_kept, std::uint64_t steps, int cursor_x,
                     int width) {
    StepScale s;
    s.zoom = zoom;
    s.width = std::max(width, 0);
    if (steps <= first_kept || s.width == 0) {
        return s;
    }
    s.last = steps - 1;
    if (zoom == RecorderZoom::PixelPerStep) {
        s.newest_x = std::clamp(cursor_x, 0, s.width - 1);
        const std::uint64_t back = static_cast<std::uint64_t>(s.newest_x);
        s.first = std::max(first_kept, s.last >= back ? s.last - back : 0);
    } else {
        s.first = first_kept;
    }
    s.count = s.last - s.first + 1;
    return s;
}

bool step_scale_per_column(const StepScale& s) {
    return s.zoom == RecorderZoom::WholeRun && s.count > static_cast<std::uint64_t>(s.width);
}

double step_x(const StepScale& s, std::uint64_t step) {
    if (s.zoom == RecorderZoom::PixelPerStep) {
        return static_cast<double>(s.newest_x) - static_cast<double>(s.last - step);
    }
    if (s.count <= 1) {
        return 0.0;
    }
    const double k = static_cast<double>(step - s.first);
    if (step_scale_per_column(s)) {
        return std::floor(k * s.width / static_cast<double>(s.count));
    }
    return k * (s.width - 1) / static_cast<double>(s.count - 1);
}

std::optional<std::uint64_t> step_at(const StepScale& s, int x) {
    if (s.count == 0 || x < 0 || x >= s.width) {
        return std::nullopt;
    }
    if (s.zoom == RecorderZoom::PixelPerStep) {
        if (x > s.newest_x) {
            return std::nullopt;
        }
        const std::uint64_t back = static_cast<std::uint64_t>(s.newest_x - x);
        if (back >= s.count) {
            return std::nullopt;
        }
        return s.last - back;
    }
    if (s.count == 1) {
        return s.first;
    }
    if (step_scale_per_column(s)) {
        return column_steps(s, x).first;
    }
    const double k =
        std::round(static_cast<double>(x) * static_cast<double>(s.count - 1) / (s.width - 1));
    return s.first + static_cast<std::uint64_t>(k);
}

StepRange column_steps(const StepScale& s, int x) {
    // Step k (from first) lies in column floor(k * width / count): column x
    // holds k from ceil(x * count / width) to ceil((x + 1) * count / width) - 1.
    const auto w = static_cast<std::uint64_t>(s.width);
    const auto col = static_cast<std::uint64_t>(std::max(x, 0));
    const std::uint64_t lo = (col * s.count + w - 1) / w;
    const std::uint64_t hi = ((col + 1) * s.count + w - 1) / w - 1;
    return {s.first + lo, s.first + hi};
}

QPolygon fitted_curve(const Trace& trace, const StepScale& s, int height) {
    QPolygon points;
    if (s.count == 0 || !trace.variable) {
        return points;
    }
    const std::uint16_t resolution = trace.variable->resolution;
    for (std::uint64_t step = s.first; step <= s.last; ++step) {
        std::uint16_t sample = 0;
        if (sample_of(trace, s.last, step, &sample)) {
            points.append(QPoint(static_cast<int>(std::lround(step_x(s, step))),
                                 plot_y(sample, resolution, height)));
        }
    }
    return points;
}

std::vector<QLine> column_curve(const Trace& trace, const StepScale& s, int height) {
    std::vector<QLine> lines;
    const std::size_t held = trace_size(trace);
    if (s.count == 0 || held == 0 || !trace.variable || s.width <= 0) {
        return lines;
    }
    const std::uint16_t resolution = trace.variable->resolution;
    // The trace's oldest shown step; a trace added late starts further right.
    const std::uint64_t oldest =
        std::max(s.first, s.last + 1 - std::min<std::uint64_t>(held, s.last + 1));
    lines.reserve(static_cast<std::size_t>(s.width));
    // Column by column over its steps, the extremes taken of the samples
    // and turned into rows once per column (rows fall as samples rise).
    bool have_previous = false;
    int previous_row = 0;
    const int first_column = static_cast<int>(step_x(s, oldest));
    for (int x = first_column; x < s.width; ++x) {
        const StepRange r = column_steps(s, x);
        const std::uint64_t from = std::max(r.first, oldest);
        if (from > r.last) {
            continue;
        }
        std::uint16_t low = 0xffff, high = 0;
        for (std::uint64_t k = s.last - from + 1; k-- > s.last - r.last;) {
            const std::uint16_t sample = trace_sample(trace, static_cast<std::size_t>(k));
            low = std::min(low, sample);
            high = std::max(high, sample);
        }
        int top = plot_y(high, resolution, height);
        int bottom = plot_y(low, resolution, height);
        const int newest_row = plot_y(
            trace_sample(trace, static_cast<std::size_t>(s.last - r.last)), resolution, height);
        if (have_previous) {
            top = std::min(top, previous_row);
            bottom = std::max(bottom, previous_row);
        }
        lines.emplace_back(x, top, x, bottom);
        previous_row = newest_row;
        have_previous = true;
    }
    return lines;
}

double round_step(double raw) {
    if (!(raw > 0) || !std::isfinite(raw)) {
        return 1.0;
    }
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        // A hair of tolerance: 0.3 / 0.1 must not become 5.
        if (f * decade >= raw * (1 - 1e-9)) {
            return f * decade;
        }
    }
    return 10.0 * decade;
}

std::vector<std::uint64_t> step_ticks(const StepScale& s, int min_gap) {
    std::vector<std::uint64_t> out;
    if (s.count == 0) {
        return out;
    }
    double per_step = 1.0;
    if (s.zoom == RecorderZoom::WholeRun && s.count > 1) {
        per_step = step_scale_per_column(s) ? static_cast<double>(s.width) / s.count
                                            : static_cast<double>(s.width - 1) / (s.count - 1);
    }
    const double raw = std::max(min_gap, 1) / std::max(per_step, 1e-12);
    const auto every = static_cast<std::uint64_t>(std::max(1.0, round_step(std::ceil(raw))));
    for (std::uint64_t t = (s.first + every - 1) / every * every; t <= s.last; t += every) {
        out.push_back(t);
    }
    return out;
}

std::vector<double> value_ticks(const Variable* v, int height, int min_gap) {
    std::vector<double> out;
    if (!v || v->resolution < 2 || !(v->step > 0) || height < 2) {
        return out;
    }
    const double low = v->lower_bound;
    const double high = v->lower_bound + (v->resolution - 1) * v->step;
    const double every = round_step((high - low) * std::max(min_gap, 1) / (height - 1));
    const double eps = every * 1e-9;
    for (double k = std::ceil(low / every - 1e-9); k * every <= high + eps; k += 1.0) {
        const double t = k * every;
        out.push_back(std::abs(t) < eps ? 0.0 : t);
    }
    return out;
}

double value_row(const Variable* v, double value, int height) {
    const int bottom = height - 1;
    if (!v || v->resolution < 2 || !(v->step > 0)) {
        return bottom;
    }
    const double index = (value - v->lower_bound) / v->step;
    return bottom - static_cast<double>(bottom) / (v->resolution - 1) * index;
}

QString recorder_readout(const TraceHistory& history, std::uint64_t step) {
    QString text = QStringLiteral("Schritt %1:").arg(step);
    const std::uint64_t newest = history.steps > 0 ? history.steps - 1 : 0;
    bool first = true;
    for (const Trace& t : history.traces) {
        if (!t.variable) {
            continue;
        }
        const Variable* v = t.variable;
        text += first ? QStringLiteral(" ") : QStringLiteral(", ");
        first = false;
        text += QString::fromUtf8(v->name) + QStringLiteral(" = ");
        std::uint16_t sample = 0;
        if (history.steps == 0 || !sample_of(t, newest, step, &sample)) {
            text += QStringLiteral("—");
            continue;
        }
        text += QString::number(v->lower_bound + sample * v->step, 'f', decimals_for(v->step));
        if (v->unit[0]) {
            text += QStringLiteral(" ") + QString::fromUtf8(v->unit);
        }
    }
    return text;
}

QString axis_number(double value, double every) {
    return QString::number(value, 'f', decimals_for(every));
}

QString axis_title(const Variable* v) {
    if (!v) {
        return {};
    }
    QString title = QString::fromUtf8(v->name);
    if (v->unit[0]) {
        title += QStringLiteral(" [") + QString::fromUtf8(v->unit) + QStringLiteral("]");
    }
    return title;
}
