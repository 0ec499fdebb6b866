#include "ruleeditors/rule_table_picture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "engine/operators.h"
#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "ruleeditors/activity_marks.h"
#include "widgets/font_service.h"

namespace {

// A negative `rows` stands for one body row per rule; 0 is taken literally and leaves only the
// header.
int body_rows(const std::vector<RuleTableRow>& rules, int rows) {
    return rows < 0 ? static_cast<int>(rules.size()) : rows;
}

// A one-pixel frame just inside `r`: `top_left` above and left, the other
// colour below and right.
void frame(QPainter& p, const QRect& r, const QColor& top_left, const QColor& bottom_right) {
    p.setPen(top_left);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // The second pair of lines also covers the bottom left and top right corner pixels, so those
    // two take the bottom_right colour.
    p.setPen(bottom_right);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void text(QPainter& p, const QRect& r, const QString& s, bool centred, int indent) {
    p.setPen(Qt::black);
    const QRect box = centred ? r : r.adjusted(indent, 0, 0, 0);
    p.drawText(box,
               Qt::AlignVCenter | Qt::TextSingleLine | (centred ? Qt::AlignHCenter : Qt::AlignLeft),
               s);
}

QString name_of(const Member* m) {
    return m ? QString::fromUtf8(m->name) : QString();
}

}  // namespace

QFont rule_table_font() {
    return font_create_points(QStringLiteral("Arial"), 10);
}

RuleTableMetrics rule_table_metrics(const QFont& font, const QPaintDevice* device) {
    // The same point size gives different pixel counts on screen and printer, so metrics hold only
    // for the device they were taken of.
    const QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
    return rule_table_metrics(fm.averageCharWidth(), fm.height() + fm.leading());
}

QSize rule_table_picture_size(const RuleSet* rule_set, const RuleTableMetrics& metrics, int rows) {
    // A null rule set counts as having no variables, which leaves the three fixed columns: 6 + 8 +
    // 6 = 20 w. Two inputs and one output add 3 × 17 w, giving 71 w.
    const int nin = rule_set ? objlist_count(rule_set->inputs) : 0;
    const int nout = rule_set ? objlist_count(rule_set->outputs) : 0;
    const int n = body_rows(rule_table_rows(rule_set), rows);
    const RuleTableLayout l = rule_table_layout(nin, nout, metrics, n);
    return QSize(l.head.width(), l.head.height() + l.body.height());
}

void paint_rule_table(QPainter& p, const RuleSet* rule_set, QPoint origin,
                      const RuleTableMetrics& metrics, int first_rule, int rows,
                      RuleNumberForm numbers) {
    if (!rule_set) {
        return;
    }
    const std::vector<RuleTableRow> rules = rule_table_rows(rule_set);
    const int nin = objlist_count(rule_set->inputs);
    const int nout = objlist_count(rule_set->outputs);
    const int n = body_rows(rules, rows);
    const RuleTableLayout l = rule_table_layout(nin, nout, metrics, n);
    const int w = metrics.char_w;
    const QColor shadow = QGuiApplication::palette().color(QPalette::Dark);
    const QColor face = QGuiApplication::palette().color(QPalette::Button);

    p.save();
    p.translate(origin);
    p.setBackgroundMode(Qt::TransparentMode);

    // The header.
    p.fillRect(l.head, face);
    const int columns = nin + nout + 3;
    int c = 0;
    const auto head_cell = [&](const QString& s, bool centred) {
        const QRect r = rule_table_cell(l, c++, l.head.top());
        frame(p, r, Qt::white, shadow);
        text(p, r, s, centred, w);
    };
    head_cell(QStringLiteral("Nr."), true);
    for (const Variable* v : objlist_items<Variable>(rule_set->inputs)) {
        head_cell(QString::fromUtf8(v->name), false);
    }
    head_cell(QStringLiteral("Op."), true);
    head_cell(QStringLiteral("W"), true);
    for (const Variable* v : objlist_items<Variable>(rule_set->outputs)) {
        head_cell(QString::fromUtf8(v->name), false);
    }

    // The body.
    p.fillRect(l.body, Qt::white);
    for (int r = 0; r < n; ++r) {
        const int top = l.body.top() + r * l.row_h;
        const int index = first_rule + r;
        const RuleTableRow* rule =
            index >= 0 && index < static_cast<int>(rules.size()) ? &rules[index] : nullptr;
        for (int k = 0; k < columns; ++k) {
            frame(p, rule_table_cell(l, k, top), shadow, Qt::white);
        }
        const QString number = QString::fromStdString(rule_table_number(index + 1, numbers));
        const QRect nr = rule_table_cell(l, 0, top).adjusted(0, 0, -w, 0);
        p.setPen(Qt::black);
        const int advance = p.fontMetrics().horizontalAdvance(number);
        if (advance <= nr.width()) {
            p.drawText(nr, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, number);
        } else {
            // A whole number wider than the column is narrowed into the
            // cell rather than written over its frame.
            const QRect cell = rule_table_cell(l, 0, top).adjusted(w / 4, 0, -w / 4, 0);
            p.save();
            p.translate(cell.left(), 0);
            p.scale(static_cast<qreal>(cell.width()) / advance, 1.0);
            p.drawText(QRect(0, cell.top(), advance, cell.height()),
                       Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, number);
            p.restore();
        }
        if (!rule) {
            continue;
        }
        for (int k = 0; k < nin; ++k) {
            text(p, rule_table_cell(l, 1 + k, top), name_of(rule->inputs[k]), false, w);
        }
        text(p, rule_table_cell(l, nin + 1, top),
             QString::fromLatin1(rule_table_op_name(rule->op->op_type)), true, 0);
        text(p, rule_table_cell(l, nin + 2, top), QString::fromStdString(rule_table_weight(*rule)),
             true, 0);
        for (int k = 0; k < nout; ++k) {
            text(p, rule_table_cell(l, nin + 3 + k, top), name_of(rule->outputs[k]), false, w);
        }
    }
    p.restore();
}

void paint_rule_table_grades(QPainter& p, const RuleSet* rule_set, QPoint origin,
                             const RuleTableMetrics& metrics, const std::vector<Grade>& grades,
                             int first_rule, int rows) {
    if (!rule_set) {
        return;
    }
    const int n = rows < 0 ? static_cast<int>(grades.size()) : rows;
    const RuleTableLayout l = rule_table_layout(objlist_count(rule_set->inputs),
                                                objlist_count(rule_set->outputs), metrics, n);
    const QColor shadow = QGuiApplication::palette().color(QPalette::Dark);
    p.save();
    p.translate(origin);
    p.setBackgroundMode(Qt::TransparentMode);
    const QRect head = rule_table_grade_cell(l, l.head.top());
    p.fillRect(head, QGuiApplication::palette().color(QPalette::Button));
    frame(p, head, Qt::white, shadow);
    text(p, head, QStringLiteral("Grad"), true, 0);
    for (int r = 0; r < n; ++r) {
        const QRect cell = rule_table_grade_cell(l, l.body.top() + r * l.row_h);
        p.fillRect(cell, Qt::white);
        const int index = first_rule + r;
        if (index >= 0 && index < static_cast<int>(grades.size())) {
            const Grade grade = grades[static_cast<std::size_t>(index)];
            p.fillRect(cell.adjusted(1, 1, -1, -1), activity_fill(grade, engine_full_scale()));
            p.setPen(Qt::black);
            p.drawText(cell.adjusted(0, 0, -metrics.char_w, 0),
                       Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                       activity_text(grade));
        }
        frame(p, cell, shadow, Qt::white);
    }
    p.restore();
}
