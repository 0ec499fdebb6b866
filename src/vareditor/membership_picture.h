#pragma once
// The picture of a variable's membership functions, one painter shared by
// the membership-function editor and the printed variables page: the grade
// grid, the clipped result areas of intermediate and output variables, the
// curves in their attribute colours, the crisp value, and the point marks
// of one attribute. Singletons (a singleton variable's attributes, or an
// attribute of one point) are spikes at their first point, their results
// bars of the grade they reached.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <vector>

#include "vareditor/mbf_geometry.h"

class QPainter;
struct MBPoint;
struct ObjList;
struct Variable;

struct MembershipStyle {
    QColor area;              // the fill of result areas and their outline
    QColor grid = Qt::black;  // the lines at a quarter, half and three quarters
    int pen_width = 0;        // of grid, curves and value line; 0 is one pixel
    bool value_line = true;   // the crisp value of inputs and outputs, in red
};

// Scratch of the painter, kept by the caller between paints to spare an
// allocation per curve.
struct MembershipScratch {
    std::vector<DevicePoint> device;
    std::vector<QPoint> polyline;
    std::vector<ColumnSpan> spans;
    std::vector<PixelRect> rects;
};

// Paints `variable` on the grid of the mapping, whose pixel (0, 0) is the
// painter's origin. The background is the caller's. Result curves are
// closed down to grade 0 in the model on the way (mbf_close_result_curve).
void paint_membership(QPainter& painter, Variable& variable, const MbfMapping& m,
                      const MembershipStyle& style, MembershipScratch& scratch);

// The marks of `points` (mbf_mark_rect for cw and ch): `active` filled
// black, the others white; only marks meeting `dirty` are painted.
void paint_membership_marks(QPainter& painter, const MbfMapping& m, const ObjList* points,
                            const MBPoint* active, int cw, int ch, const QRect& dirty);
