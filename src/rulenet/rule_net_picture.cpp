/*
 * Draws the rule net diagram: paint_rule_net lays down the connection lines, then calls the two
 * symbol painters, whose white background covers whatever runs beneath them. Symbols are drawn in
 * local coordinates after a translate and laid out on the character cell of cw by ch pixels. The
 * three painters bracket their work in save and restore, while the small helpers leave pen and
 * brush changed for their caller.
 */
#include "rulenet/rule_net_picture.h"

#include <QPainter>
#include <QPolygon>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// The face of the function icon, the grey of a button.
const QColor kButtonFace(192, 192, 192);

// A frame drawn inside `box`, `width` pixels wide.
void inside_frame(QPainter& p, const QRect& box, int width) {
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the rectangle shrinks by half the width: at width 3 it moves in
    // by 1.5 pixels and the stroke's outer edge meets the edge of the box.
    const qreal half = width / 2.0;
    p.drawRect(QRectF(box).adjusted(half, half, -half, -half));
}

// An arrow along the axis (y = ch) from x = a to x = b.
void arrow(QPainter& p, int a, int b, int cw, int ch) {
    p.setPen(QPen(Qt::black, 1));
    // The shaft stops at the base of the head, one cw short of the tip; the head reaches ch / 3 to
    // either side, 5 pixels for ch = 16.
    p.drawLine(a, ch, b - cw, ch);
    p.setBrush(Qt::black);
    p.drawPolygon(
        QPolygon({QPoint(b, ch), QPoint(b - cw, ch - ch / 3), QPoint(b - cw, ch + ch / 3)}));
    p.setBrush(Qt::NoBrush);
}

// Three membership functions in a grey box from x = a to a + 4 cw.
void function_icon(QPainter& p, int a, int cw, int ch) {
    const int top = ch - ch / 2;
    const int bottom = ch + ch / 2;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kButtonFace);
    p.drawRect(a, top, 4 * cw, bottom - top);
    p.setBrush(Qt::NoBrush);
    const int t = top + 2;
    const int u = bottom - 2;
    p.setPen(QPen(Qt::red, 1));
    p.drawPolyline(QPolygon({QPoint(a + 2, t), QPoint(a + cw, t), QPoint(a + 2 * cw, u)}));
    p.setPen(QPen(Qt::green, 1));
    p.drawPolyline(QPolygon({QPoint(a + cw, u), QPoint(a + 2 * cw, t), QPoint(a + 3 * cw, u)}));
    p.setPen(QPen(Qt::blue, 1));
    p.drawPolyline(
        QPolygon({QPoint(a + 2 * cw, u), QPoint(a + 3 * cw, t), QPoint(a + 4 * cw - 2, t)}));
}

}  // namespace

void paint_variable_symbol(QPainter& p, const Variable* variable, QPoint origin, int cw, int ch,
                           bool active) {
    p.save();
    p.translate(origin);
    const QRect box(QPoint(0, 0), net_variable_size(cw, ch));
    p.fillRect(box, Qt::white);
    inside_frame(p, box, active ? 3 : 1);
    // The name's field is 15 cw wide and starts at cw unless the kind puts something to its left.
    // In units of cw, an input has its name at 1 to 16, the arrow at 17 to 20 and the icon at 21
    // to 25; an output has the icon at 1 to 5, the arrow at 6 to 9 and the name at 10 to 25.
    int name_x = cw;
    switch (variable->kind) {
        case VAR_INPUT:
            arrow(p, 17 * cw, 20 * cw, cw, ch);
            function_icon(p, 21 * cw, cw, ch);
            break;
        case VAR_INTERMEDIATE:
            arrow(p, cw, 4 * cw, cw, ch);
            arrow(p, 22 * cw, 25 * cw, cw, ch);
            name_x = 5 * cw;
            break;
        case VAR_OUTPUT:
            function_icon(p, cw, cw, ch);
            arrow(p, 6 * cw, 9 * cw, cw, ch);
            name_x = 10 * cw;
            break;
        default:
            break;
    }
    p.setPen(Qt::black);
    p.drawText(QRect(name_x, 0, 15 * cw, 2 * ch),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QString::fromUtf8(variable->name));
    p.restore();
}

void paint_ruleset_symbol(QPainter& p, const RuleSet* rule_set, QPoint origin, int cw, int ch,
                          bool active) {
    p.save();
    p.translate(origin);
    p.fillRect(QRect(QPoint(0, 0), net_ruleset_size(cw, ch)), Qt::white);
    // The triangle keeps its wide pen inside the symbol.
    const int in = active ? 1 : 0;
    p.setPen(QPen(Qt::black, active ? 3 : 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // The tip lies at half the height of the left side: for cw = 8 and ch = 16 the corners are (1,
    // 0), (1, 80) and (119, 40), or (2, 1), (2, 79) and (118, 40) when active.
    p.drawPolygon(QPolygon({QPoint(1 + in, in), QPoint(1 + in, 5 * ch - in),
                            QPoint(15 * cw - 1 - in, 2 * ch + ch / 2)}));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 6 * ch, 15 * cw, ch), Qt::AlignCenter | Qt::TextSingleLine,
               QString::fromUtf8(rule_set->name));
    p.restore();
}

void paint_rule_net(QPainter& p, const Project* project, int cw, int ch, NetSymbol active) {
    if (!project) {
        return;
    }
    p.save();
    p.setPen(QPen(Qt::black, 1));
    for (const NetLine& line : net_lines(project, cw, ch)) {
        p.drawLine(line.line);
    }
    for (const Variable* v : objlist_items<Variable>(project->variables)) {
        // The active symbol is held back until both loops are done, so that no overlapping
        // neighbour covers its wide frame.
        if (v != active.variable) {
            paint_variable_symbol(p, v, QPoint(v->net_x, v->net_y), cw, ch, false);
        }
    }
    for (const RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
        if (r != active.rule_set) {
            paint_ruleset_symbol(p, r, QPoint(r->net_x, r->net_y), cw, ch, false);
        }
    }
    if (active.variable) {
        const Variable* v = active.variable;
        paint_variable_symbol(p, v, QPoint(v->net_x, v->net_y), cw, ch, true);
    } else if (active.rule_set) {
        const RuleSet* r = active.rule_set;
        paint_ruleset_symbol(p, r, QPoint(r->net_x, r->net_y), cw, ch, true);
    }
    p.restore();
}
