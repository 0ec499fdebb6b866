#pragma once
// The sunken frame drawn around the controls of the variable window and its
// coordinate bar: lines one (and two) pixels outside the rectangle, in the
// button-shadow colour above and left of it, in white on its right and
// bottom edge and beyond.

#include <QLine>
#include <QRect>
#include <vector>

class QPainter;

struct FrameLine {
    QLine line;
    bool light;  // white; otherwise the button-shadow colour
};

// The lines of a frame `depth` pixels wide around `rect`, from the inside
// out, shadow before light in each ring.
std::vector<FrameLine> sunken_frame_lines(const QRect& rect, int depth);

// Draws them with one-pixel solid pens.
void draw_sunken_frame(QPainter& painter, const QRect& rect, int depth);
