#pragma once
// Painting an operator's sign (widgets/drawing_tools.h) in a box, gamma with
// its value.

#include <cstdint>

class QPainter;
class QRect;

// Paints the symbol of an operator centred in `box`, in the painter's font
// at character height `ch`; gamma gets its value ("%1.2lf") behind it in
// the lower half, in a font of height ch - ch/3.
void paint_operator_glyph(QPainter& painter, const QRect& box, std::int16_t op_type, double param,
                          int ch);
