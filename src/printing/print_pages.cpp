#include "printing/print_pages.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <string>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "ruleeditors/rule_table_picture.h"
#include "rulenet/rule_net_picture.h"
#include "ruletext/ruletext_generate.h"
#include "vareditor/member_palette.h"
#include "vareditor/membership_picture.h"

namespace {

// Lines as wide as a printed pixel of a 150 dpi printer.
int pen_width(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return std::max(1, (device ? device->logicalDpiX() : 96) / 150);
}

QFont bold(QFont font) {
    font.setBold(true);
    return font;
}

// Rule texts and tables in 10 points, as the table window shows them: a
// rule set's lines are long.
constexpr int kRulePoints = 10;

// The rule text in the fixed font.
QFont text_font() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kRulePoints);
    return font;
}

QFont table_font() {
    QFont font = print_page_font();
    font.setPointSize(kRulePoints);
    return font;
}

QString bound_text(double value) {
    return QString::asprintf("%2.2f", value);
}

QString variable_title(const Variable* v) {
    const QString name = QString::fromUtf8(v->name);
    return v->unit[0] ? QStringLiteral("%1 (%2)").arg(name, QString::fromUtf8(v->unit)) : name;
}

// One variable in its cell: the title line; the curves in a framed chart
// with the bounds under its ends; the legend of the attributes at the
// right, a line in each attribute's colour and its name.
void paint_variable(QPainter& painter, const QRect& cell, Variable* v) {
    const QFont font = print_page_font();
    const QFontMetrics fm(font, painter.device());
    const int line = fm.height();
    const int a = fm.averageCharWidth();
    const int pen = pen_width(painter);

    painter.setFont(bold(font));
    painter.setPen(QPen(Qt::black, pen));
    painter.drawText(QRect(cell.left(), cell.top(), cell.width(), line), Qt::AlignLeft,
                     variable_title(v));
    painter.setFont(font);

    int legend = 0;
    for (const Member* m : objlist_items<Member>(v->members)) {
        legend = std::max(legend, fm.horizontalAdvance(QString::fromUtf8(m->name)));
    }
    legend = std::min(legend + 4 * a, cell.width() / 3);
    const QRect chart(cell.left() + a, cell.top() + line + line / 2, cell.width() - legend - 3 * a,
                      cell.height() - 3 * line);
    if (chart.width() < 4 * pen || chart.height() < 4 * pen) {
        return;
    }

    painter.save();
    painter.translate(chart.topLeft());
    const MbfMapping m{chart.width(), chart.height(), v->resolution, grade_levels};
    MembershipScratch scratch;
    paint_membership(painter, *v, m,
                     MembershipStyle{QColor(192, 192, 192), QColor(160, 160, 160), pen, false},
                     scratch);
    painter.restore();
    painter.setPen(QPen(Qt::black, pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(chart);

    const QRect bounds(chart.left(), chart.bottom() + line / 4, chart.width(), line);
    painter.drawText(bounds, Qt::AlignLeft, bound_text(v->lower_bound));
    painter.drawText(bounds, Qt::AlignRight, bound_text(v->upper_bound));

    int y = chart.top();
    const int x = chart.right() + 2 * a;
    for (const Member* member : objlist_items<Member>(v->members)) {
        if (y + line > chart.bottom()) {
            break;
        }
        painter.setPen(QPen(QColor(member_colour(member->colour_index)), 2 * pen));
        painter.drawLine(x, y + line / 2, x + 2 * a, y + line / 2);
        painter.setPen(QPen(Qt::black, pen));
        painter.drawText(QRect(x + 3 * a, y, cell.right() - x - 3 * a, line), Qt::AlignLeft,
                         QString::fromUtf8(member->name));
        y += line;
    }
}

// A rule set's part of its page: the name, the rule text, and the table
// where the rule set can be shown as one.
struct RuleSetBlock {
    const RuleSet* rule_set;
    QString name;
    QStringList lines;
    QSize table;  // empty without a table
};

}  // namespace

QFont print_page_font() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QRect paint_page_frame(QPainter& painter, const QRect& page, const QString& title) {
    const QFont font = print_page_font();
    const QFontMetrics fm(font, painter.device());
    const int h = fm.height();
    const int a = fm.averageCharWidth();
    const int w = page.width();
    const int pen = pen_width(painter);
    painter.save();
    painter.setFont(font);
    // Inside the page by half a pen, so the outline is printed whole.
    painter.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    const qreal half = pen / 2.0;
    painter.drawRect(
        QRectF(page.left() + half, page.top() + h + half, w - pen, page.height() - h - pen));
    const int e = fm.horizontalAdvance(title);
    const QRect box(page.left() + (w - e) / 2 - 4 * a, page.top(), e + 8 * a, 2 * h);
    painter.drawRect(QRectF(box).adjusted(half, half, -half, -half));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, title);
    painter.restore();
    return QRect(page.left() + pen + a, page.top() + 2 * h + a, w - 2 * (pen + a),
                 page.height() - 2 * h - 2 * a - pen);
}

void paint_overview_page(QPainter& painter, const QRect& page, Project* project) {
    const QRect inner = paint_page_frame(painter, page, QStringLiteral("Regelmengenübersicht"));
    // The net is laid out in the character cells of the screen, as the
    // frame measures them; on paper a cell becomes one of the page font,
    // smaller when the diagram would not fit.
    const QFont screen = QApplication::font();
    const QFontMetrics sm(screen);
    const int cw = std::max(1, sm.averageCharWidth());
    const int ch = std::max(1, sm.height());
    const QRect extent = rule_net_extent(project, cw, ch);
    if (extent.isEmpty() || inner.isEmpty()) {
        return;
    }
    const QFontMetrics pm(print_page_font(), painter.device());
    const qreal scale = std::min({static_cast<qreal>(pm.averageCharWidth()) / cw,
                                  static_cast<qreal>(inner.width()) / extent.width(),
                                  static_cast<qreal>(inner.height()) / extent.height()});
    QFont names = screen;
    names.setPixelSize(std::max(1, QFontInfo(screen).pixelSize()));
    painter.save();
    painter.setClipRect(inner);
    painter.translate(inner.left() + (inner.width() - extent.width() * scale) / 2, inner.top());
    painter.scale(scale, scale);
    painter.translate(-extent.topLeft());
    painter.setFont(names);
    paint_rule_net(painter, project, cw, ch);
    painter.restore();
}

void paint_variables_page(QPainter& painter, const QRect& page, const ObjList* variables) {
    const QRect inner = paint_page_frame(painter, page, QStringLiteral("Variablen"));
    const int n = objlist_count(variables);
    if (n <= 0 || inner.isEmpty()) {
        return;
    }
    // Up to four variables one under another; more go into columns.
    const int cols = (n + 3) / 4;
    const int rows = (n + cols - 1) / cols;
    const int w = inner.width() / cols;
    const int h = inner.height() / rows;
    int i = 0;
    painter.save();
    for (Variable* v : objlist_items<Variable>(variables)) {
        const QRect cell(inner.left() + (i % cols) * w, inner.top() + (i / cols) * h, w, h);
        paint_variable(painter, cell.adjusted(0, 0, -w / 20, -h / 10), v);
        ++i;
    }
    painter.restore();
}

void paint_rulesets_page(QPainter& painter, const QRect& page, const ObjList* rule_sets) {
    const QRect inner = paint_page_frame(painter, page, QStringLiteral("Regelmengen"));
    std::vector<RuleSetBlock> blocks;
    for (RuleSet* rule_set : objlist_items<RuleSet>(rule_sets)) {
        std::string text;
        ruletext_generate_text(rule_set, &text);
        QString shown = QString::fromUtf8(text.c_str());
        shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
        while (shown.endsWith(QLatin1Char('\n'))) {
            shown.chop(1);
        }
        blocks.push_back(
            {rule_set, QString::fromUtf8(rule_set->name), shown.split(QLatin1Char('\n')), QSize()});
    }
    if (blocks.empty() || inner.isEmpty()) {
        return;
    }

    const QFont heading = bold(print_page_font());
    const QFont body = text_font();
    const QFont table = table_font();
    const QFontMetrics hm(heading, painter.device());
    const QFontMetrics bm(body, painter.device());
    const RuleTableMetrics tm = rule_table_metrics(table, painter.device());
    int height = 0;
    int width = 0;
    for (RuleSetBlock& b : blocks) {
        if (ruleset_can_show(b.rule_set, EDIT_TABLE)) {
            b.table = rule_table_picture_size(b.rule_set, tm);
            height += b.table.height() + hm.height();
            width = std::max(width, b.table.width());
        }
        height += 2 * hm.height() + static_cast<int>(b.lines.size()) * bm.lineSpacing();
        width = std::max(width, hm.horizontalAdvance(b.name));
        for (const QString& l : b.lines) {
            width = std::max(width, bm.horizontalAdvance(l));
        }
    }
    // Everything on the one page: a long text is printed smaller.
    const qreal scale = std::min({1.0, static_cast<qreal>(inner.height()) / std::max(height, 1),
                                  static_cast<qreal>(inner.width()) / std::max(width, 1)});
    painter.save();
    painter.translate(inner.topLeft());
    painter.scale(scale, scale);
    painter.setPen(QPen(Qt::black, pen_width(painter)));
    int y = 0;
    for (const RuleSetBlock& b : blocks) {
        painter.setFont(heading);
        painter.drawText(0, y + hm.ascent(), b.name);
        y += hm.height() + hm.height() / 2;
        painter.setFont(body);
        for (const QString& l : b.lines) {
            painter.drawText(0, y + bm.ascent(), l);
            y += bm.lineSpacing();
        }
        if (!b.table.isEmpty()) {
            y += hm.height() / 2;
            painter.setFont(table);
            paint_rule_table(painter, b.rule_set, QPoint(0, y), tm);
            y += b.table.height() + hm.height() / 2;
        }
        y += hm.height() / 2;
    }
    painter.restore();
}
