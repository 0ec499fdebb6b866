#include "widgets/sunken_frame.h"

#include <QPainter>
#include <QPalette>

std::vector<FrameLine> sunken_frame_lines(const QRect& rect, int depth) {
    // Edges as the window system counts them: right and bottom are the first
    // column and row outside the rectangle.
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    std::vector<FrameLine> lines;
    for (int i = 1; i <= depth; ++i) {
        const int l = left - i;
        const int t = top - i;
        const int r = right + i - 1;
        const int b = bottom + i - 1;
        lines.push_back({QLine(l, t, r, t), false});
        lines.push_back({QLine(l, t, l, b), false});
        lines.push_back({QLine(l, b, r, b), true});
        lines.push_back({QLine(r, t, r, b), true});
    }
    return lines;
}

void draw_sunken_frame(QPainter& painter, const QRect& rect, int depth) {
    painter.save();
    const QColor shadow = QPalette().color(QPalette::Dark);
    for (const FrameLine& f : sunken_frame_lines(rect, depth)) {
        painter.setPen(QPen(f.light ? QColor(Qt::white) : shadow, 1));
        painter.drawLine(f.line);
    }
    painter.restore();
}
