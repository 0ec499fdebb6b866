#include "vareditor/membership_picture.h"

#include <QPainter>
#include <algorithm>

#include "model/variable.h"
#include "widgets/member_palette.h"

namespace {

QPoint to_qpoint(DevicePoint d) {
    return {d.x, d.y};
}

// Leaves the same curve in s.device and s.polyline; the area fill goes on to use the first,
// draw_polyline the second.
void to_polyline(const MbfMapping& m, const ObjList* points, MembershipScratch& s) {
    mbf_device_polyline(m, points, s.device);
    s.polyline.resize(s.device.size());
    std::transform(s.device.begin(), s.device.end(), s.polyline.begin(), to_qpoint);
}

void draw_polyline(QPainter& painter, const MembershipScratch& s) {
    painter.drawPolyline(s.polyline.data(), static_cast<int>(s.polyline.size()));
}

// A singleton stands where its first point stands, as high as that point:
// the defuzzification reads it so.
bool drawn_as_spike(const Variable& variable, const ObjList* points) {
    return variable.curve_type == CURVE_SINGLETON || objlist_count(points) == 1;
}

// The line from the axis up to the first point, `width` pixels wide.
void draw_spike(QPainter& painter, const MbfMapping& m, const ObjList* points, const QColor& colour,
                int width) {
    const auto* p = static_cast<const MBPoint*>(objlist_first(points));
    const QPoint foot = to_qpoint(mbf_to_device(m, p->x, 0));
    const QPoint top = to_qpoint(mbf_to_device(m, p->x, p->y));
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(foot, top);
}

}  // namespace

void paint_membership(QPainter& painter, Variable& variable, const MbfMapping& m,
                      const MembershipStyle& style, MembershipScratch& scratch) {
    const int last_x = variable.resolution > 0 ? variable.resolution - 1 : 0;
    const int top_grade = m.grade_levels > 0 ? m.grade_levels - 1 : 0;
    auto at = [&m](int x, int y) { return to_qpoint(mbf_to_device(m, x, y)); };

    painter.setPen(QPen(style.grid, style.pen_width));
    for (int k = 1; k <= 3; ++k) {
        const int g = mbf_grid_grade(m.grade_levels, k);
        painter.drawLine(at(0, g), at(last_x, g));
    }

    const ObjList* members = variable.members;
    if (variable.kind == VAR_INTERMEDIATE || variable.kind == VAR_OUTPUT) {
        painter.setPen(QPen(style.area, style.pen_width));
        for (Member* member : objlist_items<Member>(members)) {
            if (objlist_is_empty(member->result_points)) {
                continue;
            }
            if (drawn_as_spike(variable, member->points)) {
                // A bar as wide as three curve lines, not closed to an area.
                draw_spike(painter, m, member->result_points, style.area,
                           3 * std::max(1, style.pen_width));
                painter.setPen(QPen(style.area, style.pen_width));
                continue;
            }
            mbf_close_result_curve(member->result_points);
            to_polyline(m, member->result_points, scratch);
            mbf_area_columns(m, scratch.device, scratch.spans);
            mbf_area_rects(scratch.spans, scratch.rects);
            for (const PixelRect& r : scratch.rects) {
                painter.fillRect(r.left, r.top, r.width, r.height, style.area);
            }
            draw_polyline(painter, scratch);
        }
    }

    for (const Member* member : objlist_items<Member>(members)) {
        if (objlist_is_empty(member->points)) {
            continue;
        }
        const QColor colour(member_colour(member->colour_index));
        if (drawn_as_spike(variable, member->points)) {
            draw_spike(painter, m, member->points, colour, std::max(1, style.pen_width));
            continue;
        }
        painter.setPen(QPen(colour, style.pen_width));
        to_polyline(m, member->points, scratch);
        draw_polyline(painter, scratch);
    }

    if (style.value_line && (variable.kind == VAR_INPUT || variable.kind == VAR_OUTPUT)) {
        painter.setPen(QPen(QColor(255, 0, 0), style.pen_width));
        painter.drawLine(at(variable.value_index, 0), at(variable.value_index, top_grade));
    }
}

void paint_membership_marks(QPainter& painter, const MbfMapping& m, const ObjList* points,
                            const MBPoint* active, int cw, int ch, const QRect& dirty) {
    painter.setPen(QPen(Qt::black, 0));
    for (const MBPoint* p : objlist_items<MBPoint>(points)) {
        const MarkRect r = mbf_mark_rect(mbf_to_device(m, p->x, p->y), cw, ch);
        const QRect box(r.left, r.top, r.width, r.height);
        // Skipping marks outside the dirty area keeps the repaint during a drag small.
        if (!dirty.intersects(box)) {
            continue;
        }
        // The active mark is found by pointer, so a null active leaves the marks white. For a box
        // 7 pixels wide the inset below leaves a 4-wide ellipse whose outline covers 5, one pixel
        // free on either side.
        painter.setBrush(p == active ? Qt::black : Qt::white);
        // Inset one pixel: the outline of a w x h box drawn with a cosmetic
        // pen covers w + 1 x h + 1 pixels.
        painter.drawEllipse(box.adjusted(1, 1, -2, -2));
    }
}
