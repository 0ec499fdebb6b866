#pragma once
// The rules of the data recorder's plot, a chart recorder: the newest
// sample stands at the cursor column, older ones one pixel further left
// each. When the cursor reaches the right edge, the picture moves left by
// half the width.

#include <QPolygon>
#include <QRect>
#include <cstddef>
#include <cstdint>

struct Trace;

// What the plot must do after a sample set was taken.
struct PlotAdvance {
    int scroll_by;  // pixels to move the picture left; 0 for none
    QRect repaint;  // what to repaint at once; empty for nothing
};

// Moves the cursor for a new sample in a plot `width` x `height`. At or
// beyond the width it goes back to width / 2 - 1, and, when a curve is
// shown, the picture scrolls left by width / 2 and the uncovered part,
// widened by one pixel to the left, is repainted. Otherwise it moves one
// pixel right and the strip from cursor - 2 to cursor is repainted.
PlotAdvance plot_advance(int& cursor_x, int width, int height, bool any_shown);

// The cursor after the plot was resized to `width`: when it lies beyond
// it, the smaller of width / 2 and the samples of the first trace.
int plot_resized_cursor(int cursor_x, int width, std::size_t first_trace_samples);

// The row of a grid index: (height - 1) - floor((height - 1) * sample /
// (resolution - 1)), computed exactly, so index 0 lies on the bottom row and
// the top index on the top row at every height (a grid of one point lies on
// the bottom row).
int plot_y(std::uint16_t sample, std::uint16_t resolution, int height);

// The points of a trace's curve: the newest sample at x0 = min(cursor_x,
// width - 1), then one pixel left per older sample, as far as one point
// left of `left` (the left edge of what is repainted) or the oldest sample.
QPolygon plot_curve(const Trace& trace, int cursor_x, int width, int height, int left);
