#include "simwindows/recorder_plot.h"

#include <algorithm>
#include <cmath>

#include "engine/trace_history.h"
#include "model/variable.h"

PlotAdvance plot_advance(int& cursor_x, int width, int height, bool any_shown) {
    if (cursor_x >= width) {
        const int half = width / 2;
        cursor_x = half - 1;
        if (!any_shown) {
            return {0, QRect()};
        }
        // For width 200 the cursor becomes 99 and columns 99 to 199 are repainted after a scroll
        // of 100.
        return {half, QRect(width - half - 1, 0, half + 1, height)};
    }
    cursor_x += 1;
    return {0, QRect(cursor_x - 2, 0, 3, height)};
}

int plot_resized_cursor(int cursor_x, int width, std::size_t first_trace_samples) {
    if (cursor_x <= width) {
        return cursor_x;
    }
    return static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(width / 2), first_trace_samples));
}

int plot_y(std::uint16_t sample, std::uint16_t resolution, int height) {
    const int bottom = height - 1;
    if (resolution < 2) {
        return bottom;
    }
    // In whole numbers: bottom / (resolution - 1) * sample in floating point
    // falls a hair short of whole rows for some heights (29 / 100 * 100 is
    // 28.999...), which put the top index one row below the top.
    const long long rows = static_cast<long long>(bottom) * sample / (resolution - 1);
    return bottom - static_cast<int>(rows);
}

QPolygon plot_curve(const Trace& trace, int cursor_x, int width, int height, int left) {
    QPolygon points;
    const std::size_t n = trace_size(trace);
    if (n == 0 || !trace.variable) {
        return points;
    }
    const int x0 = std::min(cursor_x, width - 1);
    const std::uint16_t resolution = trace.variable->resolution;
    // For x0 = 50 and left = 48 this is 4 points, x = 50 down to 47, so the line enters the
    // repainted part from outside.
    const std::size_t wanted = x0 >= left ? static_cast<std::size_t>(x0 - left) + 2 : 1;
    const std::size_t count = std::min(n, wanted);
    points.reserve(static_cast<int>(count));
    for (std::size_t k = 0; k < count; ++k) {
        points.append(
            QPoint(x0 - static_cast<int>(k), plot_y(trace_sample(trace, k), resolution, height)));
    }
    return points;
}
