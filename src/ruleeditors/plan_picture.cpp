#include "ruleeditors/plan_picture.h"

#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QVector>
#include <algorithm>
#include <tuple>

#include "engine/operators.h"
#include "engine/quiet_eval.h"
#include "model/ruleset.h"
#include "ruleeditors/activity_marks.h"
#include "ruleeditors/operator_glyph.h"
#include "ruleeditors/plan_geometry.h"

namespace {

// A frame of `width` pixels inside `box`.
void inside_frame(QPainter& p, const QRect& box, int width) {
    // The frame is built from filled strips, because a pen would add its own outline to the
    // rectangles and make them a pixel larger.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QRect inner = box.adjusted(width, width, -width, -width);
    // No room is left inside, as in a box 6 pixels high with a frame of 3: the box is filled
    // whole, since the side strips would have no height.
    if (inner.isEmpty()) {
        p.drawRect(box);
    } else {
        p.drawRect(QRect(box.left(), box.top(), box.width(), width));
        // QRect::bottom() is the last row inside the box, hence the + 1. A box at 0 with height 32
        // and width 3 has bottom 31, so the strip starts at 29 and covers 29 to 31.
        p.drawRect(QRect(box.left(), box.bottom() - width + 1, box.width(), width));
        p.drawRect(QRect(box.left(), box.top() + width, width, inner.height()));
        p.drawRect(QRect(box.right() - width + 1, box.top() + width, width, inner.height()));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
}

// Each node's grade on its tag, after every box: an operator's tag stands
// over its box's edge.
void paint_grades(QPainter& p, const RuleSet* rule_set, const PlanPaint& how,
                  const QRect& exposed) {
    p.setFont(how.font);
    const QFontMetrics fm(how.font);
    const Grade scale = engine_full_scale();
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        // A tag stands in its box or on its top edge.
        if (!node_rect(n).adjusted(0, -how.ch - 2, 0, 0).intersects(exposed)) {
            continue;
        }
        const Grade grade = plan_node_grade(*how.activity, n);
        const QString text = activity_text(grade);
        const QRect tag =
            plan_grade_rect(n, QSize(fm.horizontalAdvance(text), fm.height()), how.cw, how.ch);
        if (!tag.intersects(exposed)) {
            continue;
        }
        p.fillRect(tag, Qt::white);
        p.fillRect(tag, activity_fill(grade, scale));
        p.setPen(QPen(QColor(128, 128, 128), 0));
        p.drawRect(tag.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(tag, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace

void paint_plan_node(QPainter& p, const FuzzyOp* n, bool bold, const PlanPaint& how) {
    const int w = n->box_width;
    const int h = n->box_height;
    const int cw = how.cw;
    const int ch = how.ch;
    const int frame = bold ? 3 : 1;
    p.setFont(how.font);
    const int text_flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (n->kind == NODE_ATTRIBUTE) {
        p.fillRect(QRect(0, 0, w, h), Qt::white);
        inside_frame(p, QRect(0, ch / 2, w, h - ch / 2), frame);
        const Member* m = n->member;
        const Variable* v = m ? m->variable : nullptr;
        if (v) {
            // The variable's name stands over the frame's top edge, on the
            // plan's white.
            const QRect box(cw, 0, 15 * cw, ch);
            const QString name = QString::fromUtf8(v->name);
            // Only the stretch under the name is whitened, so the frame's top edge stays visible
            // to the right of a short name; the intersection keeps a long one from erasing past
            // its field.
            QRect used = p.boundingRect(box, text_flags, name);
            p.fillRect(used.intersected(box), Qt::white);
            p.drawText(box, text_flags, name);
        }
        if (m) {
            p.drawText(QRect(cw, ch, 15 * cw, 2 * ch), text_flags, QString::fromUtf8(m->name));
        }
        return;
    }
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    inside_frame(p, QRect(0, 0, w, h), frame);
    if (n->op_type == OP_WEIGHT) {
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::asprintf("%1.3lf", n->param));
    } else {
        paint_operator_glyph(p, QRect(0, 0, w, h), n->op_type, n->param, ch);
    }
}

void paint_plan(QPainter& p, const RuleSet* rule_set, const PlanPaint& how) {
    if (!rule_set) {
        return;
    }
    const QRect exposed = how.exposed.translated(how.scroll);
    p.save();
    p.translate(-how.scroll);
    p.setPen(QPen(Qt::black, 0));
    QVector<QLine> lines;
    for (const PlanLine& l : plan_lines(rule_set, how.ch)) {
        if (QRect(l.from, l.to).normalized().adjusted(-1, -1, 1, 1).intersects(exposed)) {
            lines.push_back(QLine(l.from, l.to));
        }
    }
    // Nodes piled on one place (a plan larger than the positions can hold)
    // send the same line many times: each is drawn once.
    auto key = [](const QLine& l) { return std::tuple(l.x1(), l.y1(), l.x2(), l.y2()); };
    std::sort(lines.begin(), lines.end(),
              [&](const QLine& a, const QLine& b) { return key(a) < key(b); });
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    p.drawLines(lines);
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        const QRect box = node_rect(n);
        if (!box.intersects(exposed)) {
            continue;
        }
        p.save();
        p.translate(box.topLeft());
        p.setClipRect(QRect(0, 0, box.width(), box.height()), Qt::IntersectClip);
        paint_plan_node(p, n, n == how.bold, how);
        p.restore();
    }
    if (how.activity) {
        paint_grades(p, rule_set, how, exposed);
    }
    p.restore();
}
