#pragma once
// The geometry and the editing rules of the membership-function editor,
// without widgets: the mapping between grid index / grade and pixels, the
// point marks and their hit test, the move rule of a dragged or typed point,
// inserting and deleting points, closing a result curve for filling, and
// reducing a curve to what a pixel grid can show.

#include <cstdint>
#include <vector>

#include "model/variable.h"

// The editor's client area and the grid it shows: logical x is the grid
// index 0 .. resolution - 1, logical y the grade 0 .. grade_levels - 1 with
// grade 0 at the bottom. The grid spans the pixels inset_x .. width - 1 -
// inset_x and height - 1 - inset_y .. inset_y: without an inset the last
// index and grade 0 fall on the last visible column and row; the editor
// keeps half a mark free on every side (mbf_mark_inset), so the marks of
// points on the edges are whole.
struct MbfMapping {
    int width;
    int height;
    std::uint16_t resolution;
    std::uint16_t grade_levels;
    int inset_x = 0;
    int inset_y = 0;
};

// The room a mark needs beyond its centre (mbf_mark_rect): cw / 2 across,
// ch / 4 up and down.
struct MarkInset {
    int x;
    int y;
};
MarkInset mbf_mark_inset(int cw, int ch);

struct DevicePoint {
    int x;
    int y;
    bool operator==(const DevicePoint&) const = default;
};

// Logical coordinates as a conversion gives them; a pixel outside the
// client area gives values outside the grid.
struct LogicalPoint {
    int x;
    int y;
    bool operator==(const LogicalPoint&) const = default;
};

// Both directions scale with rounding to the nearest integer, halves away
// from zero; a degenerate side (one pixel, or one grid step) maps to the
// grid's first pixel, and that pixel to 0. Pixels in the inset lie off
// the grid.
DevicePoint mbf_to_device(const MbfMapping& m, int x, int y);
LogicalPoint mbf_to_logical(const MbfMapping& m, int dx, int dy);

// The grade of grid line k (1, 2, 3): (grade_levels - 1) * k / 4, truncated.
int mbf_grid_grade(std::uint16_t grade_levels, int k);

// A point mark: 2*(cw/2) + 1 pixels wide and 2*(ch/4) + 1 high, centred on
// its point's pixel.
struct MarkRect {
    int left;
    int top;
    int width;
    int height;
    bool contains(DevicePoint p) const {
        return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height;
    }
};
MarkRect mbf_mark_rect(DevicePoint centre, int cw, int ch);

// The index of the mark under `pos` among the marks centred on `centres`
// (the points in list order), or -1. Marks later in the list lie on top of
// earlier ones and win.
int mbf_mark_hit(const std::vector<DevicePoint>& centres, int cw, int ch, DevicePoint pos);

// Where a point may go: the first point only up and down at x = 0, the last
// at x = resolution - 1, an interior one strictly between its neighbours;
// every grade from 0 to grade_levels - 1.
struct MoveBounds {
    int x_low;
    int x_high;
    int y_low;
    int y_high;
};
MoveBounds mbf_move_bounds(const MBPoint* prev, const MBPoint* next, std::uint16_t resolution,
                           std::uint16_t grade_levels);

// (x, y) clamped into the bounds. Works on wide values, so a point pushed
// past the end of a large grid stops at its bound instead of wrapping round.
MBPoint mbf_clamp(const MoveBounds& b, long long x, long long y);

// The move rule of a drag: the point displaced by the logical distance
// from the reference pixel r to the current pixel c, clamped.
MBPoint mbf_move(const MbfMapping& m, const MoveBounds& b, MBPoint point, DevicePoint r,
                 DevicePoint c);

// Typed coordinates: x = floor((position - lower_bound) / step), y =
// floor((grade_levels - 1) * grade), clamped; a value that is not a number
// goes to the lower bound. The floor forgives the rounding error of the
// division (kGridTolerance, as variable_index_for), so the position a
// point shows, typed back, is that point.
MBPoint mbf_typed(const Variable& v, const MoveBounds& b, std::uint16_t grade_levels,
                  double position, double grade);

// The point of `points` before which a new point at x goes: the first one
// whose x >= x, when 0 < x < resolution - 1 and no point sits at x already.
// Null when the insertion is refused.
MBPoint* mbf_insert_place(const ObjList* points, int x, std::uint16_t resolution);

enum class PointEdit { Done, Refused, NoMemory };

// Inserts a new point (x, y) into `points` at its place (mbf_insert_place);
// y is clamped to the grades. The new point is stored in `*made` when given.
PointEdit mbf_insert_point(ObjList* points, int x, int y, std::uint16_t resolution,
                           std::uint16_t grade_levels, MBPoint** made = nullptr);

// Removes and frees `point`; the end points at x = 0 and x = resolution - 1
// are refused, as is a point not in the list.
PointEdit mbf_delete_point(ObjList* points, MBPoint* point, std::uint16_t resolution);

// Closes a result curve down to grade 0 so that it can be filled: a point
// (0, 0) goes in front of a first point above grade 0, a point (last x, 0)
// after a last one above grade 0. The points stay in the list, so a curve
// is closed once. False when memory runs out (the list keeps what it has).
bool mbf_close_result_curve(ObjList* result_points);

// The pixel polyline of `points`, reduced to what the pixel grid can show:
// of the vertices falling into one pixel column only the first, the lowest,
// the highest and the last are kept (in their order), which covers the same
// pixels as the whole run. `out` is replaced.
void mbf_device_polyline(const MbfMapping& m, const ObjList* points, std::vector<DevicePoint>& out);

// One pixel column of a filled area: the pixel rows top .. bottom.
struct ColumnSpan {
    int x;
    int top;
    int bottom;
};

// The area between a pixel polyline whose x never decreases (a curve from
// mbf_device_polyline) and the row of grade 0, column by column: in every
// column from the first vertex to the last, from the highest pixel the
// curve reaches there down to grade 0. Filling these spans and drawing the
// polyline gives the picture of the filled polygon, in time proportional to
// the columns instead of columns times edges. `out` is replaced.
void mbf_area_columns(const MbfMapping& m, const std::vector<DevicePoint>& polyline,
                      std::vector<ColumnSpan>& out);

struct PixelRect {
    int left;
    int top;
    int width;
    int height;
};

// The same area as the spans (adjacent columns, one common bottom row) as
// few non-overlapping rectangles as a stack sweep gives: wide ones low down,
// narrow ones only where the curve rises or falls. Rows fill much faster
// than single columns. `out` is replaced.
void mbf_area_rects(const std::vector<ColumnSpan>& spans, std::vector<PixelRect>& out);
