#include "analysis/surface_plot.h"

#include "surface/surface_image.h"

#include <algorithm>
#include <cmath>

namespace {

// Where an index lies among the samples, in sample coordinates.
double sample_position(const std::vector<std::uint16_t>& samples, double index) {
    if (samples.size() < 2 || samples.back() == samples.front()) {
        return 0.0;
    }
    const double t = (index - samples.front()) / (samples.back() - samples.front());
    return std::clamp(t, 0.0, 1.0) * static_cast<double>(samples.size() - 1);
}

}  // namespace

SurfacePlotFrame surface_plot_frame(QSize size, int cw, int ch, bool curve) {
    const int left = 8 * cw;
    const int bottom = 3 * ch;
    const int right = curve ? 2 * cw : 12 * cw;
    const int top = ch;
    SurfacePlotFrame f;
    f.map = QRect(left, top, std::max(size.width() - left - right, 1),
                  std::max(size.height() - top - bottom, 1));
    if (!curve) {
        f.scale = QRect(f.map.right() + 2 * cw, top, 2 * cw, f.map.height());
    }
    return f;
}

int surface_column_at(const Surface& s, const QRect& map, int x) {
    if (x < map.left() || x > map.right() || s.columns() == 0) {
        return -1;
    }
    const std::size_t c = static_cast<std::size_t>(x - map.left()) * s.columns() /
                          static_cast<std::size_t>(map.width());
    return static_cast<int>(std::min(c, s.columns() - 1));
}

int surface_row_at(const Surface& s, const QRect& map, int y) {
    if (y < map.top() || y > map.bottom() || s.rows() == 0) {
        return -1;
    }
    const std::size_t r =
        static_cast<std::size_t>(y - map.top()) * s.rows() / static_cast<std::size_t>(map.height());
    return static_cast<int>(s.rows() - 1 - std::min(r, s.rows() - 1));
}

double surface_x_pixel(const Surface& s, const QRect& map, double index) {
    return map.left() + surface_pixel_x(s, map.width(), sample_position(s.xs, index));
}

double surface_y_pixel(const Surface& s, const QRect& map, double index) {
    return map.top() + surface_pixel_y(s, map.height(), sample_position(s.ys, index));
}

double surface_curve_y(const Surface& s, const QRect& map, double value) {
    const double t = std::clamp(surface_scale_position(s.output, value), 0.0, 1.0);
    return map.top() + (1.0 - t) * (map.height() - 1);
}

std::vector<double> surface_ticks(double low, double high) {
    std::vector<double> out = {low};
    for (double v : surface_levels(low, high, 4)) {
        // Not crowding an end.
        if (std::abs(v - low) > (high - low) * 0.08 && std::abs(high - v) > (high - low) * 0.08) {
            out.push_back(v);
        }
    }
    if (high > low) {
        out.push_back(high);
    }
    return out;
}
