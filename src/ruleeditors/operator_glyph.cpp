#include "ruleeditors/operator_glyph.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <algorithm>

#include "model/ruleset.h"
#include "widgets/drawing_tools.h"

void paint_operator_glyph(QPainter& p, const QRect& box, std::int16_t op_type, double param,
                          int ch) {
    const QString glyph = operator_sign(op_type);
    if (glyph.isEmpty()) {
        return;
    }
    p.save();
    QFont font = p.font();
    // setPixelSize needs a size above zero, hence the floor of 1.
    font.setPixelSize(std::max(1, ch));
    p.setFont(font);
    if (op_type != OP_GAMMA) {
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, glyph);
        p.restore();
        return;
    }
    QFont small = font;
    small.setPixelSize(std::max(1, ch - ch / 3));
    const QString value = QString::asprintf("%1.2lf", param);
    const int glyph_w = QFontMetrics(font).horizontalAdvance(glyph);
    const int value_w = QFontMetrics(small).horizontalAdvance(value);
    // A box of 60 with a sign of 10 and a value of 20 leaves 15 on the left; a box too narrow
    // still keeps 2.
    const int left = box.left() + std::max(2, (box.width() - glyph_w - value_w) / 2);
    const QRect g(left, box.top(), glyph_w, box.height() - 2);
    p.drawText(g, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, glyph);
    p.setFont(small);
    const QRect v(left + glyph_w, box.top() + box.height() / 2, value_w + 2, box.height() / 2);
    p.drawText(v, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
    p.restore();
}
