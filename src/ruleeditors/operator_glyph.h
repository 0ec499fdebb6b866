#pragma once
// The operator symbols of the rule editors: AND "&", OR "≥1", average "∅",
// product "∗", sum "+", gamma "γ" with its value; a weighting shows its
// factor. Shared by every view that draws operators.

#include <QString>
#include <cstdint>

class QPainter;
class QRect;

// The symbol of an operator type (operator_sign of the drawing tools);
// empty for a weighting and unknown types.
QString operator_glyph(std::int16_t op_type);

// Paints the symbol of an operator centred in `box`, in the painter's font
// at character height `ch`; gamma gets its value ("%1.2lf") behind it in
// the lower half, in a font of height ch - ch/3.
void paint_operator_glyph(QPainter& painter, const QRect& box, std::int16_t op_type, double param,
                          int ch);
