#include "vareditor/mbf_geometry.h"

#include <algorithm>
#include <cmath>

#include "foundation/memory.h"

namespace {

// a * b / c rounded to the nearest integer, halves away from zero (c > 0).
int scale(long long a, long long b, long long c) {
    const long long q = a * b;
    // Doubling both sides keeps the added half exact for an odd c. Integer division truncates
    // towards zero, so a negative q is negated first and rounds like its positive twin: q = -3, c
    // = 2 gives -(8 / 4) = -2.
    const long long r = q >= 0 ? (2 * q + c) / (2 * c) : -((-2 * q + c) / (2 * c));
    return static_cast<int>(r);
}

int max_grade(std::uint16_t grade_levels) {
    return grade_levels > 0 ? grade_levels - 1 : 0;
}

}  // namespace

DevicePoint mbf_to_device(const MbfMapping& m, int x, int y) {
    const int span_x = m.resolution > 1 ? m.resolution - 1 : 0;
    const int span_y = max_grade(m.grade_levels);
    const int w = m.width - 1 - 2 * m.inset_x;
    const int h = m.height - 1 - 2 * m.inset_y;
    const int bottom = m.height - 1 - m.inset_y;
    DevicePoint d{m.inset_x, std::max(bottom, 0)};
    if (span_x > 0 && w > 0) {
        d.x = m.inset_x + scale(x, w, span_x);
    }
    if (span_y > 0 && h > 0) {
        d.y = bottom - scale(y, h, span_y);
    }
    return d;
}

LogicalPoint mbf_to_logical(const MbfMapping& m, int dx, int dy) {
    const int span_x = m.resolution > 1 ? m.resolution - 1 : 0;
    const int span_y = max_grade(m.grade_levels);
    const int w = m.width - 1 - 2 * m.inset_x;
    const int h = m.height - 1 - 2 * m.inset_y;
    LogicalPoint l{0, 0};
    if (span_x > 0 && w > 0) {
        l.x = scale(dx - m.inset_x, span_x, w);
    }
    if (span_y > 0 && h > 0) {
        l.y = scale(m.height - 1 - m.inset_y - dy, span_y, h);
    }
    return l;
}

int mbf_grid_grade(std::uint16_t grade_levels, int k) {
    // In 32 bits: (levels - 1) * 3 no longer fits 16 bits above 21846 levels.
    return max_grade(grade_levels) * k / 4;
}

MarkInset mbf_mark_inset(int cw, int ch) {
    return {cw / 2, ch / 4};
}

MarkRect mbf_mark_rect(DevicePoint centre, int cw, int ch) {
    const int hw = cw / 2;
    const int hh = ch / 4;
    return {centre.x - hw, centre.y - hh, 2 * hw + 1, 2 * hh + 1};
}

int mbf_mark_hit(const std::vector<DevicePoint>& centres, int cw, int ch, DevicePoint pos) {
    // The index is signed so that the countdown can end at -1; with no marks the loop does not run
    // at all.
    for (int i = static_cast<int>(centres.size()) - 1; i >= 0; --i) {
        if (mbf_mark_rect(centres[static_cast<std::size_t>(i)], cw, ch).contains(pos)) {
            return i;
        }
    }
    return -1;
}

MoveBounds mbf_move_bounds(const MBPoint* prev, const MBPoint* next, std::uint16_t resolution,
                           std::uint16_t grade_levels) {
    const int last = resolution > 0 ? resolution - 1 : 0;
    MoveBounds b{0, 0, 0, max_grade(grade_levels)};
    // A missing predecessor is tested first, so a point alone in its list counts as the first one
    // and stays at x = 0.
    if (prev == nullptr) {
        b.x_low = b.x_high = 0;
    } else if (next == nullptr) {
        b.x_low = b.x_high = last;
    } else {
        // Leaving out both neighbours' positions keeps x strictly increasing along the list:
        // between 4 and 9 a point may take 5 to 8.
        b.x_low = prev->x + 1;
        b.x_high = next->x - 1;
    }
    return b;
}

MBPoint mbf_clamp(const MoveBounds& b, long long x, long long y) {
    x = std::min<long long>(std::max<long long>(x, b.x_low), b.x_high);
    y = std::min<long long>(std::max<long long>(y, b.y_low), b.y_high);
    return {static_cast<std::uint16_t>(x), static_cast<Grade>(y)};
}

MBPoint mbf_move(const MbfMapping& m, const MoveBounds& b, MBPoint point, DevicePoint r,
                 DevicePoint c) {
    // Both pixels are converted and only their distance is applied, so a mark gripped off its
    // centre does not jump to the pointer. If r lies at index 11 and c at 14, a point at 10 goes
    // to 13.
    const LogicalPoint lr = mbf_to_logical(m, r.x, r.y);
    const LogicalPoint lc = mbf_to_logical(m, c.x, c.y);
    return mbf_clamp(b, static_cast<long long>(point.x) + (lc.x - lr.x),
                     static_cast<long long>(point.y) + (lc.y - lr.y));
}

namespace {

// floor(v) clamped into low .. high; NaN gives low. A value a hair below
// a whole number counts as that number: "0.70" / 0.1 is 6.99999... in
// binary, and the point shown at 0.70 must stay at index 7. The hair is
// the model's (kGridTolerance), so the bar, the points dialog and the value
// edit put a typed position on the same grid point.
long long clamp_floor(double v, int low, int high) {
    v += kGridTolerance;
    if (!(v >= low)) {
        return low;
    }
    if (v >= high) {
        return high;
    }
    return static_cast<long long>(std::floor(v));
}

}  // namespace

MBPoint mbf_typed(const Variable& v, const MoveBounds& b, std::uint16_t grade_levels,
                  double position, double grade) {
    // With lower_bound 10 and step 0.5, position 12.3 gives 4.6 and so index 4. A grade of 0.5 on
    // 256 levels gives 127.5 and so 127.
    const long long x = clamp_floor((position - v.lower_bound) / v.step, b.x_low, b.x_high);
    const long long y = clamp_floor(max_grade(grade_levels) * grade, b.y_low, b.y_high);
    return {static_cast<std::uint16_t>(x), static_cast<Grade>(y)};
}

MBPoint* mbf_insert_place(const ObjList* points, int x, std::uint16_t resolution) {
    // The two end positions belong to the end points. The subtraction is done in int, so a
    // resolution of 0 gives -1 and refuses every x.
    if (x <= 0 || x >= resolution - 1) {
        return nullptr;
    }
    // This relies on the points being sorted by x: the first one at or beyond x decides. With
    // points at 0, 5 and 9, x = 7 yields the one at 9, while x = 5 is taken and yields null.
    for (MBPoint* p : objlist_items<MBPoint>(points)) {
        if (p->x >= x) {
            return p->x > x ? p : nullptr;
        }
    }
    return nullptr;
}

PointEdit mbf_insert_point(ObjList* points, int x, int y, std::uint16_t resolution,
                           std::uint16_t grade_levels, MBPoint** made) {
    MBPoint* before = mbf_insert_place(points, x, resolution);
    if (before == nullptr) {
        return PointEdit::Refused;
    }
    const Grade grade = static_cast<Grade>(std::clamp(y, 0, max_grade(grade_levels)));
    MBPoint* point = mbpoint_create(static_cast<std::uint16_t>(x), grade);
    if (point == nullptr) {
        return PointEdit::NoMemory;
    }
    // The list takes over the point only when the insertion succeeds; until then it belongs to
    // this function and must be freed here.
    if (!objlist_insert_before(points, before, point)) {
        mem_free(point);
        return PointEdit::NoMemory;
    }
    if (made != nullptr) {
        *made = point;
    }
    return PointEdit::Done;
}

PointEdit mbf_delete_point(ObjList* points, MBPoint* point, std::uint16_t resolution) {
    if (point == nullptr || point->x == 0 || point->x >= resolution - 1) {
        return PointEdit::Refused;
    }
    // The point is freed only after the list has given it up, so one from elsewhere is left alone.
    // Its x has been read by then, so the pointer must still refer to a live point.
    if (!objlist_remove(points, point)) {
        return PointEdit::Refused;
    }
    mem_free(point);
    return PointEdit::Done;
}

bool mbf_close_result_curve(ObjList* result_points) {
    const auto* first = static_cast<const MBPoint*>(objlist_first(result_points));
    // An empty curve has nothing to close and counts as success.
    if (first == nullptr) {
        return true;
    }
    if (first->y != 0) {
        MBPoint* start = mbpoint_create(0, 0);
        if (start == nullptr) {
            return false;
        }
        if (!objlist_prepend(result_points, start)) {
            mem_free(start);
            return false;
        }
    }
    // The list is not empty here, so last is not null. A single point (3, 5) ends up as (0, 0),
    // (3, 5), (3, 0).
    const auto* last = static_cast<const MBPoint*>(objlist_last(result_points));
    if (last->y != 0) {
        MBPoint* end = mbpoint_create(last->x, 0);
        if (end == nullptr) {
            return false;
        }
        if (!objlist_append(result_points, end)) {
            mem_free(end);
            return false;
        }
    }
    return true;
}

namespace {

// The vertices of one pixel column: the first, the lowest and highest
// pixel rows with the order in which they came, and the last.
struct ColumnRun {
    DevicePoint first;
    DevicePoint last;
    int top;
    int bottom;
    int top_at;  // order of arrival of top and bottom
    int bottom_at;
    // Vertices taken so far, which is also the arrival number of the next one; 0 means that no run
    // is open.
    int count;
};

void push(std::vector<DevicePoint>& out, DevicePoint p) {
    // Dropping repeats lets flush push its four vertices blindly: a column with a single vertex
    // still comes out as one point.
    if (out.empty() || !(out.back() == p)) {
        out.push_back(p);
    }
}

void flush(const ColumnRun& run, std::vector<DevicePoint>& out) {
    push(out, run.first);
    const DevicePoint top{run.first.x, run.top};
    const DevicePoint bottom{run.first.x, run.bottom};
    // The two numbers are equal only when both are 0; then the first vertex is highest and lowest
    // at once and the order does not matter.
    if (run.top_at <= run.bottom_at) {
        push(out, top);
        push(out, bottom);
    } else {
        push(out, bottom);
        push(out, top);
    }
    push(out, run.last);
}

}  // namespace

void mbf_device_polyline(const MbfMapping& m, const ObjList* points,
                         std::vector<DevicePoint>& out) {
    out.clear();
    ColumnRun run{};
    for (const MBPoint* p : objlist_items<MBPoint>(points)) {
        const DevicePoint d = mbf_to_device(m, p->x, p->y);
        // Points sorted by x map to columns that never decrease, so the vertices of one column
        // come in succession. Rows 50, 30, 20, 80, 60, 40 in one column leave 50, 20, 80, 40.
        if (run.count > 0 && d.x == run.first.x) {
            run.last = d;
            if (d.y < run.top) {
                run.top = d.y;
                run.top_at = run.count;
            }
            if (d.y > run.bottom) {
                run.bottom = d.y;
                run.bottom_at = run.count;
            }
            ++run.count;
            continue;
        }
        if (run.count > 0) {
            flush(run, out);
        }
        run = {d, d, d.y, d.y, 0, 0, 1};
    }
    // The last column has no successor to trigger its flush.
    if (run.count > 0) {
        flush(run, out);
    }
}

void mbf_area_columns(const MbfMapping& m, const std::vector<DevicePoint>& polyline,
                      std::vector<ColumnSpan>& out) {
    out.clear();
    if (polyline.empty()) {
        return;
    }
    const int bottom = mbf_to_device(m, 0, 0).y;
    const int first = polyline.front().x;
    // As x never decreases, front and back are the outermost columns, and x - first is a valid
    // index for every vertex.
    out.resize(static_cast<std::size_t>(polyline.back().x - first + 1));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = {first + static_cast<int>(i), bottom, bottom};
    }
    auto raise = [&](int x, int y) {
        ColumnSpan& span = out[static_cast<std::size_t>(x - first)];
        span.top = std::min(span.top, y);
    };
    raise(polyline.front().x, polyline.front().y);
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        const DevicePoint a = polyline[i - 1];
        const DevicePoint b = polyline[i];
        // The end vertex is raised on its own because a vertical segment has no columns between
        // its ends. The loop below is then empty and scale is not called with dx = 0.
        raise(b.x, b.y);
        // The columns strictly between the ends, at the line's height there.
        const int dx = b.x - a.x;
        for (int x = a.x + 1; x < b.x; ++x) {
            // From (10, 50) to (14, 40), column 11 gets 50 + scale(1, -10, 4) = 50 - 3 = 47.
            raise(x, a.y + scale(x - a.x, b.y - a.y, dx));
        }
    }
}

void mbf_area_rects(const std::vector<ColumnSpan>& spans, std::vector<PixelRect>& out) {
    out.clear();
    if (spans.empty()) {
        return;
    }
    const int bottom = spans.front().bottom;
    const int first = spans.front().x;
    // Heights above the row below the bottom one; a column of a span holds
    // at least its bottom row.
    struct Open {
        int start;
        int height;
    };
    // Rectangles still open to the right, with heights strictly increasing towards the top of the
    // stack. Column heights 2, 4, 4, 1 give a 2 by 2 block over the middle columns, a 3 by 1 row
    // under it and a 4 by 1 row at the bottom: 11 pixels, none twice.
    std::vector<Open> stack;
    const std::size_t n = spans.size();
    // One extra round with height 0 closes what is still open after the last column.
    for (std::size_t i = 0; i <= n; ++i) {
        const int h = i < n ? spans[i].bottom - spans[i].top + 1 : 0;
        int start = first + static_cast<int>(i);
        while (!stack.empty() && stack.back().height > h) {
            const Open top = stack.back();
            stack.pop_back();
            // Only the rows above the next lower level are emitted; those beneath belong to a
            // rectangle that is still open or about to be opened.
            const int below = std::max(h, stack.empty() ? 0 : stack.back().height);
            out.push_back({top.start, bottom - top.height + 1,
                           first + static_cast<int>(i) - top.start, top.height - below});
            // The closed columns were higher than h, so a lower rectangle opened now reaches back
            // to where they began.
            start = top.start;
        }
        // A column of the same height as the top entry just widens it, so nothing is pushed.
        if (h > 0 && (stack.empty() || stack.back().height < h)) {
            stack.push_back({start, h});
        }
    }
}
