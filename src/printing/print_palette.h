#pragma once
// The pens of attribute curves on paper. The screen's six colours differ
// in hue alone, and the seventh repeats the first: printed in grey, or on a
// printer short of one ink, neighbours look alike. On paper an attribute's
// pen is chosen by its place in its variable, and each of the eight pens
// differs from every other in grey level or in its dash pattern, so that
// neighbouring attributes never share one and any eight are told apart.

#include <QPen>

constexpr int kPrintPens = 8;

// The pen of the attribute at `position` (0 the first) of its variable,
// `width` pixels wide; the ninth is the first again.
QPen print_member_pen(int position, qreal width);
