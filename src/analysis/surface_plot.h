#pragma once
// The geometry of the window "Kennfeld" without a widget: where the map,
// its axes and the colour scale lie in the plot, which sample a pixel
// shows, where a value of an input lies, and the axes' ticks.

#include <QRect>
#include <QSize>
#include <vector>

#include "surface/surface.h"

struct SurfacePlotFrame {
    QRect map;    // the heat map (or the curve's area)
    QRect scale;  // the colour bar (empty for a curve)
};

// The parts of a plot of `size`, with room for the axes' numbers in
// characters of the given size.
SurfacePlotFrame surface_plot_frame(QSize size, int char_width, int char_height, bool curve);

// The sample column (row) a pixel of the map shows, or -1 outside it; rows
// count from the bottom.
int surface_column_at(const Surface& surface, const QRect& map, int x);
int surface_row_at(const Surface& surface, const QRect& map, int y);

// The pixel where a grid index of the x (y) input lies, between the centres
// of the samples around it.
double surface_x_pixel(const Surface& surface, const QRect& map, double index);
double surface_y_pixel(const Surface& surface, const QRect& map, double index);

// For a curve: the pixel row of an output value.
double surface_curve_y(const Surface& surface, const QRect& map, double value);

// The numbers along an axis from `low` to `high`: both ends and round steps
// between them.
std::vector<double> surface_ticks(double low, double high);
