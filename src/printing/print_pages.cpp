#include "printing/print_pages.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "printing/print_axis.h"
#include "printing/print_matrix.h"
#include "printing/print_palette.h"
#include "ruleeditors/rule_table_picture.h"
#include "rulenet/rule_net_picture.h"
#include "ruletext/ruletext_generate.h"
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

QString variable_title(const Variable* v) {
    const QString name = QString::fromUtf8(v->name);
    return v->unit[0] ? QStringLiteral("%1 (%2)").arg(name, QString::fromUtf8(v->unit)) : name;
}

// The defuzzification an output variable is read with, in the words of
// its dialog.
QString defuzzify_text(const Variable* v) {
    QString method;
    switch (v->defuzzify_method) {
        case DEFUZZ_COG:
            method = QStringLiteral("Schwerpunkt");
            break;
        case DEFUZZ_MAX_LEFT:
            method = QStringLiteral("Maximalhöhe (linker Vorrang)");
            break;
        case DEFUZZ_MAX_RIGHT:
            method = QStringLiteral("Maximalhöhe (rechter Vorrang)");
            break;
        default:
            method = QStringLiteral("unbekannt");
            break;
    }
    if (v->curve_type == CURVE_SINGLETON) {
        method += QStringLiteral(", Singletons");
    }
    return QStringLiteral("Defuzzifizierung: ") + method;
}

// The grid the variable is computed on: its points and their distance.
QString grid_text(const Variable* v) {
    QString text = QStringLiteral("Raster: %1 Punkte, Schritt %2")
                       .arg(v->resolution)
                       .arg(QString::number(v->step, 'g', 4));
    if (v->unit[0]) {
        text += QLatin1Char(' ') + QString::fromUtf8(v->unit);
    }
    return text;
}

// A singleton stands where its first point stands, as the defuzzification
// reads it.
bool printed_as_spike(const Variable& v, const Member& m) {
    return v.curve_type == CURVE_SINGLETON || objlist_count(m.points) == 1;
}

// The curves on the chart's grid (its origin the painter's): the grade
// lines at a quarter, half and three quarters in light grey, each
// attribute in the pen of its place, singletons as spikes.
void paint_curves(QPainter& painter, const Variable& v, const MbfMapping& m, int pen) {
    auto at = [&m](int x, int y) {
        const DevicePoint d = mbf_to_device(m, x, y);
        return QPoint(d.x, d.y);
    };
    const int last_x = v.resolution > 0 ? v.resolution - 1 : 0;
    painter.setPen(QPen(QColor(215, 215, 215), pen));
    for (int k = 1; k <= 3; ++k) {
        const int g = mbf_grid_grade(m.grade_levels, k);
        painter.drawLine(at(0, g), at(last_x, g));
    }
    std::vector<DevicePoint> device;
    std::vector<QPoint> line;
    int position = 0;
    for (const Member* member : objlist_items<Member>(v.members)) {
        const QPen curve = print_member_pen(position++, 2 * pen);
        if (objlist_is_empty(member->points)) {
            continue;
        }
        if (printed_as_spike(v, *member)) {
            const auto* p = static_cast<const MBPoint*>(objlist_first(member->points));
            QPen spike = curve;
            spike.setStyle(Qt::SolidLine);
            spike.setWidth(3 * pen);
            painter.setPen(spike);
            painter.drawLine(at(p->x, 0), at(p->x, p->y));
            continue;
        }
        mbf_device_polyline(m, member->points, device);
        line.resize(device.size());
        std::transform(device.begin(), device.end(), line.begin(),
                       [](DevicePoint d) { return QPoint(d.x, d.y); });
        painter.setPen(curve);
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
}

// One variable in its cell: the title line; the curves in a framed chart,
// the grades 0, 0.5 and 1 at its left and round values under it; the grid
// (and for an output its defuzzification) under those; the legend of the
// attributes at the right, a line in each attribute's pen and its name.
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

    // Under the chart: the value labels, the grid, the defuzzification.
    const bool output = v->kind == VAR_OUTPUT;
    const int under = line + line / 4 + line * (output ? 2 : 1);
    // The legend's columns as wide as the longest name; as many as its
    // attributes need beside the chart, at most three fifths of the cell.
    int name_w = 0;
    for (const Member* m : objlist_items<Member>(v->members)) {
        name_w = std::max(name_w, fm.horizontalAdvance(QString::fromUtf8(m->name)));
    }
    const int chart_h = cell.height() - line - line / 2 - under;
    // The legend goes down beside the lines under the chart too.
    const int per_col = std::max(1, (cell.height() - line - line / 2) / line);
    const int legend_cols = std::max(1, (objlist_count(v->members) + per_col - 1) / per_col);
    const int col_w = std::min(name_w + 5 * a, cell.width() / 3);
    const int legend = std::min(legend_cols * col_w, cell.width() * 3 / 5);
    const int grades_w = fm.horizontalAdvance(QStringLiteral("0.5")) + a;
    const QRect chart(cell.left() + grades_w + a, cell.top() + line + line / 2,
                      cell.width() - legend - grades_w - 4 * a, chart_h);
    if (chart.width() < 4 * pen || chart.height() < 4 * pen) {
        return;
    }

    painter.save();
    painter.translate(chart.topLeft());
    const MbfMapping m{chart.width(), chart.height(), v->resolution, grade_levels};
    paint_curves(painter, *v, m, pen);
    painter.restore();
    painter.setPen(QPen(Qt::black, pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(chart);

    // The grades at the left, a tick at each.
    const int tick = a / 2;
    const struct {
        const char* label;
        int k;  // quarters
    } grades[] = {{"0", 0}, {"0.5", 2}, {"1", 4}};
    for (const auto& g : grades) {
        const int y = chart.bottom() - (chart.height() - 1) * g.k / 4;
        painter.drawLine(chart.left() - tick, y, chart.left(), y);
        painter.drawText(
            QRect(chart.left() - tick - grades_w, y - line / 2, grades_w - a / 2, line),
            Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(g.label));
    }

    // Round values under the chart, as many as their labels leave room for.
    AxisTicks ticks;
    for (int most = 11; most >= 2; --most) {
        ticks = axis_ticks(v->lower_bound, v->upper_bound, most);
        int widest = 0;
        for (const double value : ticks.values) {
            widest = std::max(
                widest,
                fm.horizontalAdvance(QString::fromStdString(axis_tick_label(value, ticks.step))));
        }
        if (static_cast<int>(ticks.values.size()) * (widest + 3 * a) <= chart.width()) {
            break;
        }
    }
    const double span = v->upper_bound - v->lower_bound;
    for (const double value : ticks.values) {
        const int x =
            chart.left() +
            static_cast<int>(std::lround((value - v->lower_bound) / span * (chart.width() - 1)));
        painter.drawLine(x, chart.bottom(), x, chart.bottom() + tick);
        const QString label = QString::fromStdString(axis_tick_label(value, ticks.step));
        const int w = fm.horizontalAdvance(label);
        // The end labels stay under the chart.
        const int left = std::clamp(x - w / 2, chart.left() - grades_w, chart.right() + 2 * a - w);
        painter.drawText(QRect(left, chart.bottom() + tick, w + 1, line), Qt::AlignLeft, label);
    }
    int y = chart.bottom() + tick + line + line / 4;
    painter.drawText(QRect(chart.left(), y, cell.right() - chart.left(), line), Qt::AlignLeft,
                     grid_text(v));
    if (output) {
        y += line;
        painter.drawText(QRect(chart.left(), y, cell.right() - chart.left(), line), Qt::AlignLeft,
                         defuzzify_text(v));
    }

    const int column = legend / legend_cols;
    int i = 0;
    for (const Member* member : objlist_items<Member>(v->members)) {
        const int x = chart.right() + 2 * a + (i / per_col) * column;
        const int ly = chart.top() + (i % per_col) * line;
        painter.setPen(print_member_pen(i, 2 * pen));
        ++i;
        painter.drawLine(x, ly + line / 2, x + 3 * a, ly + line / 2);
        painter.setPen(QPen(Qt::black, pen));
        const int w = std::max(0, column - 4 * a);
        painter.drawText(QRect(x + 4 * a, ly, w, line), Qt::AlignLeft,
                         fm.elidedText(QString::fromUtf8(member->name), Qt::ElideRight, w));
    }
}

// A matrix of a rule set ready to paint: its caption, heads and cells, the
// widths of its columns (the row heads' first) and the factor it prints
// smaller by when it is wider than the page.
struct MatrixBlock {
    QString caption;
    QStringList row_heads;
    QStringList col_heads;
    QStringList cells;  // row by row
    std::vector<int> col_w;
    int width = 0;
    qreal shrink = 1.0;
};

// A rule set's part of its pages: the name, its matrices, the rule text
// rule by rule (each rule's lines, numbered as the table numbers its
// rows), and the table where the rule set can be shown as one; a note when
// none of the forms chosen can show its rules.
struct RuleSetBlock {
    const RuleSet* rule_set;
    QString name;
    std::vector<MatrixBlock> matrices;
    std::vector<QStringList> rules;
    QSize table;  // empty without a table
    QString note;
};

}  // namespace

QFont print_page_font() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // No ligatures: "fi" stays two letters for a reader searching the PDF.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

namespace {

const PageFrameText* frame_text = nullptr;

}  // namespace

namespace {
struct RuleFlowCache;
RuleFlowCache* rule_flow_cache();
void clear_rule_flow_cache();
}  // namespace

PageFrameText page_frame_text(const Project* project) {
    PageFrameText text;
    const ProjectInfo* info = project ? project->info : nullptr;
    if (info) {
        text.project = QString::fromUtf8(info->name);
        text.file =
            info->name[0] ? QString::fromUtf8(info->name) + QStringLiteral(".fp") : QString();
        const QString author = QString::fromUtf8(info->author);
        const QString department = QString::fromUtf8(info->department);
        text.author = department.isEmpty() || author.isEmpty()
                          ? author + department
                          : QStringLiteral("%1 (%2)").arg(author, department);
    }
    const CalendarDate today = today_date();
    text.date = QString::asprintf("%02d.%02d.%04d", today.day, today.month, today.year);
    return text;
}

void set_page_frame_text(const PageFrameText* text) {
    frame_text = text;
    // A job's rule-set pages are laid out once for all its pages; the model
    // stands still while a job runs, not between jobs.
    clear_rule_flow_cache();
}

QRect page_frame_inside(QPainter& painter, const QRect& page) {
    const QFontMetrics fm(print_page_font(), painter.device());
    const int h = fm.height();
    const int a = fm.averageCharWidth();
    const int pen = pen_width(painter);
    // With a frame text the frame leaves a line at the foot for it.
    const int foot = frame_text ? h + a : 0;
    return QRect(page.left() + pen + a, page.top() + 2 * h + a, page.width() - 2 * (pen + a),
                 page.height() - 2 * h - 2 * a - pen - foot);
}

QRect paint_page_frame(QPainter& painter, const QRect& page, const QString& title,
                       const QString& subject) {
    const QFont font = print_page_font();
    const QFontMetrics fm(font, painter.device());
    const int h = fm.height();
    const int a = fm.averageCharWidth();
    const int w = page.width();
    const int pen = pen_width(painter);
    const int foot = frame_text ? h + a : 0;
    painter.save();
    painter.setFont(font);
    // Inside the page by half a pen, so the outline is printed whole.
    painter.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    const qreal half = pen / 2.0;
    painter.drawRect(
        QRectF(page.left() + half, page.top() + h + half, w - pen, page.height() - h - pen - foot));
    const int e = fm.horizontalAdvance(title);
    const QRect box(page.left() + (w - e) / 2 - 4 * a, page.top(), e + 8 * a, 2 * h);
    painter.drawRect(QRectF(box).adjusted(half, half, -half, -half));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, title);
    if (frame_text) {
        // The head: above the frame's top line, either side of the title box.
        const int side = std::max(0, box.left() - page.left() - 2 * a);
        const QRect left(page.left() + a, page.top(), side, h);
        const QRect right(box.right() + a, page.top(), side, h);
        const QString head =
            frame_text->file.isEmpty() || frame_text->file == frame_text->project
                ? frame_text->project
                : QStringLiteral("%1 — %2").arg(frame_text->project, frame_text->file);
        painter.drawText(left, Qt::AlignLeft | Qt::AlignVCenter,
                         fm.elidedText(head, Qt::ElideRight, left.width()));
        painter.drawText(right, Qt::AlignRight | Qt::AlignVCenter,
                         fm.elidedText(subject, Qt::ElideRight, right.width()));
        // The foot: below the frame.
        const QRect bottom(page.left() + a, page.bottom() + 1 - h, w - 2 * a, h);
        const QString number =
            QStringLiteral("Seite %1 von %2").arg(frame_text->page).arg(frame_text->pages);
        // The author as far as the date, centred, leaves room.
        const int left_w =
            std::max(0, (bottom.width() - fm.horizontalAdvance(frame_text->date)) / 2 - 2 * a);
        painter.drawText(QRect(bottom.left(), bottom.top(), left_w, h), Qt::AlignLeft,
                         fm.elidedText(frame_text->author, Qt::ElideRight, left_w));
        painter.drawText(bottom, Qt::AlignHCenter, frame_text->date);
        painter.drawText(bottom, Qt::AlignRight, number);
    }
    painter.restore();
    return page_frame_inside(painter, page);
}

namespace {

// The symbols' names on paper: never below 7 points, however large the
// net; never above 14, however small.
constexpr qreal kNetMinPoints = 7.0;
constexpr qreal kNetMaxPoints = 14.0;

// The description under the net takes at most this part of the page.
constexpr int kDescriptionShare = 3;

// The net in the screen's character cells, as the frame lays it out.
struct NetCells {
    int cw;
    int ch;
    QRect extent;
    QFont names;  // the screen font in pixels
};

NetCells net_cells(const Project* project) {
    const QFont screen = QApplication::font();
    const QFontMetrics sm(screen);
    NetCells n;
    n.cw = std::max(1, sm.averageCharWidth());
    n.ch = std::max(1, sm.height());
    n.extent = net_extent(project, n.cw, n.ch);
    n.names = screen;
    n.names.setPixelSize(std::max(1, QFontInfo(screen).pixelSize()));
    return n;
}

// How the overview's pages show the net: its scale, and the tiles of the
// frame's inside it is cut into when it cannot fit at a legible size.
struct OverviewPlan {
    QRect net_area;  // in the frame's inside, the description below it
    QRect description;
    qreal scale = 1.0;
    int cols = 1;
    int rows = 1;
};

OverviewPlan plan_overview(QPainter& painter, const QRect& inner, const NetCells& net,
                           const QString& description) {
    OverviewPlan plan;
    const QFontMetrics fm(print_page_font(), painter.device());
    int text_h = 0;
    if (!description.isEmpty()) {
        const QRect needed = fm.boundingRect(QRect(0, 0, inner.width(), inner.height()),
                                             Qt::TextWordWrap | Qt::AlignLeft, description);
        text_h = std::min(needed.height() + fm.height(), inner.height() / kDescriptionShare);
    }
    plan.net_area = QRect(inner.left(), inner.top(), inner.width(), inner.height() - text_h);
    plan.description = QRect(inner.left(), plan.net_area.bottom() + 1 + fm.height() / 2,
                             inner.width(), std::max(0, text_h - fm.height() / 2));
    if (net.extent.isEmpty() || plan.net_area.isEmpty()) {
        return plan;
    }
    const qreal px_per_point = painter.device()->logicalDpiY() / 72.0;
    const qreal screen_px = std::max(1, net.names.pixelSize());
    const qreal least = kNetMinPoints * px_per_point / screen_px;
    const qreal most = kNetMaxPoints * px_per_point / screen_px;
    const qreal fit = std::min(static_cast<qreal>(plan.net_area.width()) / net.extent.width(),
                               static_cast<qreal>(plan.net_area.height()) / net.extent.height());
    plan.scale = std::min(fit, most);
    if (plan.scale < least) {
        // Too large for one page: the smallest legible size over several.
        plan.scale = least;
        plan.cols =
            static_cast<int>(std::ceil(net.extent.width() * least / plan.net_area.width() - 1e-9));
        plan.rows = static_cast<int>(
            std::ceil(net.extent.height() * least / plan.net_area.height() - 1e-9));
        plan.cols = std::max(1, plan.cols);
        plan.rows = std::max(1, plan.rows);
    }
    return plan;
}

}  // namespace

QPageLayout::Orientation overview_orientation(const Project* project) {
    const NetCells net = net_cells(project);
    return net.extent.width() > net.extent.height() ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait;
}

bool paint_overview_page(QPainter& painter, const QRect& page, Project* project, int index) {
    const NetCells net = net_cells(project);
    const ProjectInfo* info = project ? project->info : nullptr;
    const QString description = info ? QString::fromUtf8(info->description).trimmed() : QString();
    const QRect inside = page_frame_inside(painter, page);
    const OverviewPlan plan = plan_overview(painter, inside, net, description);
    const int tiles = plan.cols * plan.rows;
    index = std::clamp(index, 0, tiles - 1);
    const QString subject = tiles > 1 ? QStringLiteral("Teil %1 von %2 (Zeile %3, Spalte %4)")
                                            .arg(index + 1)
                                            .arg(tiles)
                                            .arg(index / plan.cols + 1)
                                            .arg(index % plan.cols + 1)
                                      : QString();
    paint_page_frame(painter, page, QStringLiteral("Regelmengenübersicht"), subject);
    if (!net.extent.isEmpty() && !plan.net_area.isEmpty()) {
        // One page: the net centred across, at the top. Several: the tile
        // of this page, cut from the net drawn at its legible size.
        const qreal w = net.extent.width() * plan.scale;
        const qreal h = net.extent.height() * plan.scale;
        QPointF origin(plan.net_area.left() + std::max(0.0, (plan.net_area.width() - w) / 2),
                       plan.net_area.top() + std::max(0.0, (plan.net_area.height() - h) / 2));
        if (tiles > 1) {
            origin = QPointF(plan.net_area.left() - (index % plan.cols) * plan.net_area.width(),
                             plan.net_area.top() - (index / plan.cols) * plan.net_area.height());
        }
        painter.save();
        painter.setClipRect(plan.net_area);
        painter.translate(origin);
        painter.scale(plan.scale, plan.scale);
        painter.translate(-net.extent.topLeft());
        painter.setFont(net.names);
        paint_rule_net(painter, project, net.cw, net.ch);
        painter.restore();
    }
    if (index == 0 && !description.isEmpty() && !plan.description.isEmpty()) {
        painter.save();
        painter.setFont(print_page_font());
        painter.setPen(QPen(Qt::black, pen_width(painter)));
        painter.setClipRect(plan.description);
        painter.drawText(plan.description, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         description);
        painter.restore();
    }
    return index + 1 < tiles;
}

namespace {

// Variables on a page: four one under another, in two columns.
constexpr int kVariableRows = 4;
constexpr int kVariableCols = 2;

}  // namespace

bool paint_variables_page(QPainter& painter, const QRect& page, const ObjList* variables,
                          int index) {
    const int n = objlist_count(variables);
    // Every page has the cells of the first, so a variable prints the same
    // size on each.
    const int shown = std::min(n, kVariableRows * kVariableCols);
    QStringList names;
    int k = 0;
    for (const Variable* v : objlist_items<Variable>(variables)) {
        if (k >= index * shown && k < (index + 1) * shown) {
            names << QString::fromUtf8(v->name);
        }
        ++k;
    }
    const QRect inner = paint_page_frame(painter, page, QStringLiteral("Variablen"),
                                         names.join(QStringLiteral(", ")));
    if (n <= 0 || inner.isEmpty()) {
        return false;
    }
    const int cols = (shown + kVariableRows - 1) / kVariableRows;
    const int rows = (shown + cols - 1) / cols;
    const int w = inner.width() / cols;
    const int h = inner.height() / rows;
    const int first = index * shown;
    int i = 0;
    painter.save();
    for (Variable* v : objlist_items<Variable>(variables)) {
        const int at = i++ - first;
        if (at < 0 || at >= shown) {
            continue;
        }
        const QRect cell(inner.left() + (at % cols) * w, inner.top() + (at / cols) * h, w, h);
        paint_variable(painter, cell.adjusted(0, 0, -w / 20, -h / 10), v);
    }
    painter.restore();
    return first + shown < n;
}

namespace {

// A piece of the rule-set part at `y` of its page: a rule set's name, one
// rule of its text, `rows` rows of its table from rule `first` under the
// table's header, or `rows` rows of its matrix `item` from row `first`
// under its caption and heads, or the note.
struct RulePiece {
    enum Kind { name, rule, table, matrix, note } kind;
    int block;
    int first;
    int rows;
    int item;
    int y;
};
using RulePage = std::vector<RulePiece>;

struct RuleFonts {
    QFontMetrics heading;
    QFontMetrics body;
    RuleTableMetrics table;
    QFontMetrics cells;
};

// A matrix's parts in unscaled units: its caption line and each row (the
// heads' included).
int matrix_caption_h(const RuleFonts& f) {
    return f.cells.height() + f.cells.height() / 4;
}

// The pieces flowed onto pages `height` high: a name stays with the first
// piece under it, a rule is never cut, a table or a matrix is cut between
// rows and goes on under its header on the next page, where at least a few
// rows fit.
std::vector<RulePage> flow_rule_sets(const std::vector<RuleSetBlock>& blocks, const RuleFonts& f,
                                     int height) {
    const int gap = f.heading.height() / 2;
    const int name_h = f.heading.height() + gap;
    const int line_h = f.body.lineSpacing();
    const int rule_gap = line_h / 2;
    std::vector<RulePage> pages(1);
    int y = 0;
    auto fits = [&](int h) { return y == 0 || y + h <= height; };
    auto next_page = [&] {
        pages.emplace_back();
        y = 0;
    };
    auto place = [&](RulePiece piece, int h) {
        if (!fits(h)) {
            next_page();
        }
        piece.y = y;
        pages.back().push_back(piece);
        y += h;
    };
    // Rows of `head` above `n` rows of `row` each, cut where the page ends.
    auto place_rows = [&](RulePiece::Kind kind, int b, int item, int head, int row, int n) {
        row = std::max(1, row);
        for (int first = 0;;) {
            const int left = n - first;
            int rows = std::min(left, (height - y - head) / row);
            if (rows < std::min(left, 3) && y > 0) {
                next_page();
                continue;
            }
            rows = std::max(rows, std::min(left, 1));
            place({kind, b, first, rows, item, 0}, head + rows * row);
            first += rows;
            if (first >= n) {
                break;
            }
        }
    };
    for (int b = 0; b < static_cast<int>(blocks.size()); ++b) {
        const RuleSetBlock& block = blocks[static_cast<std::size_t>(b)];
        // The name goes where the first piece under it fits.
        int first_h = line_h;
        if (!block.matrices.empty()) {
            const MatrixBlock& m = block.matrices.front();
            first_h = static_cast<int>((matrix_caption_h(f) + 2 * f.table.row_h) * m.shrink);
        } else if (!block.rules.empty()) {
            first_h = static_cast<int>(block.rules.front().size()) * line_h;
        }
        if (!fits(name_h + std::min(first_h, height - name_h))) {
            next_page();
        }
        place({RulePiece::name, b, 0, 0, 0, 0}, name_h);
        if (!block.note.isEmpty()) {
            place({RulePiece::note, b, 0, 0, 0, 0}, line_h + gap);
        }
        for (int m = 0; m < static_cast<int>(block.matrices.size()); ++m) {
            const MatrixBlock& matrix = block.matrices[static_cast<std::size_t>(m)];
            const int row = static_cast<int>(f.table.row_h * matrix.shrink);
            const int head = static_cast<int>(matrix_caption_h(f) * matrix.shrink) + row;
            place_rows(RulePiece::matrix, b, m, head, row,
                       static_cast<int>(matrix.row_heads.size()));
            y += gap;
        }
        for (int r = 0; r < static_cast<int>(block.rules.size()); ++r) {
            const int h =
                static_cast<int>(block.rules[static_cast<std::size_t>(r)].size()) * line_h;
            place({RulePiece::rule, b, r, 0, 0, 0}, h + rule_gap);
        }
        if (!block.table.isEmpty()) {
            y += gap;
            const int head = rule_table_picture_size(block.rule_set, f.table, 0).height();
            place_rows(RulePiece::table, b, 0, head, f.table.row_h,
                       static_cast<int>(rule_table_rows(block.rule_set).size()));
            y += gap;
        }
        y += gap;
    }
    return pages;
}

// Where a job's rule-set pages were laid out for: the list, the forms, the
// frame's inside and the resolution.
struct RuleFlowKey {
    const ObjList* rule_sets = nullptr;
    RuleForms forms;
    QSize inner;
    int dpi = 0;
    bool operator==(const RuleFlowKey& o) const {
        return rule_sets == o.rule_sets && forms.text == o.forms.text &&
               forms.table == o.forms.table && forms.matrix == o.forms.matrix && inner == o.inner &&
               dpi == o.dpi;
    }
};

struct RuleFlowCache {
    RuleFlowKey key;
    std::vector<RuleSetBlock> blocks;
    std::vector<RulePage> pages;
    qreal scale = 1.0;
};

QString condition_text(const Member* m) {
    return QStringLiteral("(%1 IST %2)")
        .arg(QString::fromUtf8(m->variable->name), QString::fromUtf8(m->name));
}

QString operator_word(const FuzzyOp* op) {
    switch (op->op_type) {
        case OP_AND:
            return QStringLiteral(" UND ");
        case OP_OR:
            return QStringLiteral(" ODER ");
        case OP_AVERAGE:
            return QStringLiteral(" MWRT ");
        case OP_PRODUCT:
            return QStringLiteral(" MAL ");
        case OP_SUM:
            return QStringLiteral(" PLUS ");
        case OP_GAMMA:
            return QString::asprintf(" GAMMA[%.3f] ", op->param);
        default:
            return QStringLiteral(" ??? ");
    }
}

// The rule text of a rule set the table can show, rule by rule in the
// table's order: "WENN" with the conditions in the inputs' order, then a
// "DANN" line for each conclusion, in the words of the rule text window.
std::vector<QStringList> table_rule_texts(const RuleSet* rule_set) {
    std::vector<QStringList> rules;
    for (const RuleTableRow& row : rule_table_rows(rule_set)) {
        QString condition;
        for (const Member* m : row.inputs) {
            if (m) {
                condition +=
                    (condition.isEmpty() ? QString() : operator_word(row.op)) + condition_text(m);
            }
        }
        QStringList lines{QStringLiteral("WENN ") + condition};
        const QString weight = row.weighted ? QString::asprintf("%f * ", row.weight) : QString();
        for (const Member* m : row.outputs) {
            if (m) {
                lines << QStringLiteral("    DANN ") + weight + condition_text(m);
            }
        }
        rules.push_back(lines);
    }
    return rules;
}

// Any rule set's text as the rule text window makes it, cut into its rules.
std::vector<QStringList> generated_rule_texts(RuleSet* rule_set) {
    std::string text;
    ruletext_generate_text(rule_set, &text);
    QString shown = QString::fromUtf8(text.c_str());
    shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
    std::vector<QStringList> rules;
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("WENN")) || (rules.empty() && !line.isEmpty())) {
            rules.emplace_back();
        }
        if (!line.isEmpty()) {
            rules.back() << line;
        }
    }
    return rules;
}

// Numbers the rules: "12  WENN ...", the lines under it indented as far.
void number_rules(std::vector<QStringList>& rules) {
    const int digits = static_cast<int>(QString::number(rules.size()).size());
    for (std::size_t r = 0; r < rules.size(); ++r) {
        QStringList& lines = rules[r];
        const QString number = QStringLiteral("%1  ").arg(r + 1, digits);
        const QString indent(number.size(), QLatin1Char(' '));
        for (qsizetype l = 0; l < lines.size(); ++l) {
            lines[l].prepend(l == 0 ? number : indent);
        }
    }
}

MatrixBlock matrix_block(const RuleMatrixPrint& m, const RuleFonts& f) {
    MatrixBlock b;
    b.caption = QString::fromStdString(rule_matrix_caption(m));
    for (const std::string& h : m.row_heads) {
        b.row_heads << QString::fromStdString(h);
    }
    for (const std::string& h : m.col_heads) {
        b.col_heads << QString::fromStdString(h);
    }
    for (const std::string& c : m.cells) {
        b.cells << QString::fromStdString(c);
    }
    const int pad = 2 * f.table.char_w;
    int head_w = 0;
    for (const QString& h : b.row_heads) {
        head_w = std::max(head_w, f.cells.horizontalAdvance(h));
    }
    b.col_w.push_back(head_w + pad);
    // The cells all as wide as the widest, so the grid reads evenly.
    int cell_w = 4 * f.table.char_w;
    for (const QString& h : b.col_heads) {
        cell_w = std::max(cell_w, f.cells.horizontalAdvance(h));
    }
    for (const QString& c : b.cells) {
        cell_w = std::max(cell_w, f.cells.horizontalAdvance(c));
    }
    b.col_w.insert(b.col_w.end(), static_cast<std::size_t>(b.col_heads.size()), cell_w + pad);
    for (const int w : b.col_w) {
        b.width += w;
    }
    b.width = std::max(b.width, f.cells.horizontalAdvance(b.caption));
    return b;
}

// Rows [first, first + rows) of the matrix at y under its caption and its
// column heads: a grid, the heads bold.
void paint_matrix(QPainter& painter, const MatrixBlock& m, const RuleFonts& f, const QFont& font,
                  int y, int first, int rows) {
    painter.save();
    painter.translate(0, y);
    painter.scale(m.shrink, m.shrink);
    const int row_h = f.table.row_h;
    const int pad = f.table.char_w;
    painter.setFont(font);
    painter.drawText(0, f.cells.ascent(), m.caption);
    const int top = matrix_caption_h(f);
    const QFont heads = bold(font);
    const qsizetype cols = m.col_heads.size();
    const int width = std::accumulate(m.col_w.begin(), m.col_w.end(), 0);
    // The column heads, then the rows with their heads.
    for (int r = -1; r < rows; ++r) {
        const int row_top = top + (r + 1) * row_h;
        int x = 0;
        for (qsizetype c = -1; c < cols; ++c) {
            const int w = m.col_w[static_cast<std::size_t>(c + 1)];
            const QRect cell(x + pad, row_top, w - 2 * pad, row_h);
            QString text;
            if (r < 0) {
                text = c < 0 ? QString() : m.col_heads[c];
            } else {
                text = c < 0 ? m.row_heads[first + r] : m.cells[(first + r) * cols + c];
            }
            painter.setFont(r < 0 || c < 0 ? heads : font);
            painter.drawText(cell, Qt::AlignVCenter | (c < 0 ? Qt::AlignLeft : Qt::AlignHCenter),
                             text);
            x += w;
        }
    }
    // The grid, the heads' lines doubled in weight.
    const int pen = pen_width(painter);
    const int bottom = top + (rows + 1) * row_h;
    for (int r = 0; r <= rows + 1; ++r) {
        painter.setPen(QPen(Qt::black, r == 1 ? 2 * pen : pen));
        painter.drawLine(0, top + r * row_h, width, top + r * row_h);
    }
    int x = 0;
    for (std::size_t c = 0; c <= m.col_w.size(); ++c) {
        painter.setPen(QPen(Qt::black, c == 1 ? 2 * pen : pen));
        painter.drawLine(x, top, x, bottom);
        if (c < m.col_w.size()) {
            x += m.col_w[c];
        }
    }
    painter.restore();
}

// The rule sets' forms flowed onto pages of `inner`.
void lay_out_rule_sets(const ObjList* rule_sets, const RuleForms& forms, const RuleFonts& f,
                       const QRect& inner, RuleFlowCache* out) {
    std::vector<RuleSetBlock>& blocks = out->blocks;
    for (RuleSet* rule_set : objlist_items<RuleSet>(rule_sets)) {
        RuleSetBlock block{rule_set, QString::fromUtf8(rule_set->name), {}, {}, QSize(), QString()};
        const bool table = ruleset_can_show(rule_set, EDIT_TABLE) != 0;
        if (forms.matrix) {
            for (const RuleMatrixPrint& m : rule_matrices_for_print(rule_set)) {
                block.matrices.push_back(matrix_block(m, f));
            }
        }
        if (forms.text) {
            block.rules = table ? table_rule_texts(rule_set) : generated_rule_texts(rule_set);
            number_rules(block.rules);
        }
        if (forms.table && table) {
            block.table = rule_table_picture_size(rule_set, f.table);
        }
        if (block.matrices.empty() && block.rules.empty() && block.table.isEmpty()) {
            // Say why the forms chosen show nothing.
            const char* why = forms.matrix  ? ruleset_show_refusal(rule_set, EDIT_MATRIX)
                              : forms.table ? ruleset_show_refusal(rule_set, EDIT_TABLE)
                                            : nullptr;
            block.note = why ? QStringLiteral("Nicht als %1 darstellbar: %2")
                                   .arg(forms.matrix ? QStringLiteral("Regelmatrix")
                                                     : QStringLiteral("Regeltabelle"),
                                        QString::fromUtf8(why))
                             : QStringLiteral("Keine Regeln");
        }
        blocks.push_back(std::move(block));
    }
    if (blocks.empty() || inner.isEmpty()) {
        return;
    }
    int width = 0;
    for (const RuleSetBlock& b : blocks) {
        width = std::max(width, b.table.width());
        width = std::max(width, f.heading.horizontalAdvance(b.name));
        width = std::max(width, f.body.horizontalAdvance(b.note));
        for (const QStringList& rule : b.rules) {
            for (const QString& l : rule) {
                width = std::max(width, f.body.horizontalAdvance(l));
            }
        }
    }
    // A line wider than the page prints smaller; a long part goes on over
    // further pages. A matrix wider than that prints smaller on its own, so
    // that a wide one leaves the text as it is.
    width = std::max(width, 1);
    out->scale = std::min(1.0, static_cast<qreal>(inner.width()) / width);
    const qreal room = inner.width() / out->scale;
    for (RuleSetBlock& b : blocks) {
        for (MatrixBlock& m : b.matrices) {
            m.shrink = std::min(1.0, room / std::max(m.width, 1));
        }
    }
    out->pages = flow_rule_sets(blocks, f, static_cast<int>(inner.height() / out->scale));
}

RuleFlowCache job_cache;
bool job_cache_live = false;

// The cache of the running job; null outside a job (each page lays out anew).
RuleFlowCache* rule_flow_cache() {
    if (!frame_text) {
        return nullptr;
    }
    if (!job_cache_live) {
        job_cache = RuleFlowCache{};
        job_cache_live = true;
    }
    return &job_cache;
}

void clear_rule_flow_cache() {
    job_cache = RuleFlowCache{};
    job_cache_live = false;
}

}  // namespace

bool paint_rulesets_page(QPainter& painter, const QRect& page, const ObjList* rule_sets, int index,
                         const RuleForms& forms) {
    const QRect inner = page_frame_inside(painter, page);
    const QFont heading = bold(print_page_font());
    const QFont body = text_font();
    const QFont table = table_font();
    const RuleFonts f{QFontMetrics(heading, painter.device()), QFontMetrics(body, painter.device()),
                      rule_table_metrics(table, painter.device()),
                      QFontMetrics(table, painter.device())};
    RuleFlowCache* cache = rule_flow_cache();
    const RuleFlowKey key{rule_sets, forms, inner.size(), painter.device()->logicalDpiY()};
    if (!cache || !(cache->key == key)) {
        RuleFlowCache fresh{key, {}, {}, 1.0};
        lay_out_rule_sets(rule_sets, forms, f, inner, &fresh);
        if (cache) {
            *cache = std::move(fresh);
        } else {
            static RuleFlowCache once;
            once = std::move(fresh);
            cache = &once;
        }
    }
    const std::vector<RuleSetBlock>& blocks = cache->blocks;
    const std::vector<RulePage>& pages = cache->pages;
    const qreal scale = cache->scale;
    if (blocks.empty() || inner.isEmpty()) {
        paint_page_frame(painter, page, QStringLiteral("Regelmengen"));
        return false;
    }
    if (index < 0 || index >= static_cast<int>(pages.size())) {
        paint_page_frame(painter, page, QStringLiteral("Regelmengen"));
        return false;
    }
    // The head names the rule sets the page shows.
    QStringList names;
    int last = -1;
    for (const RulePiece& piece : pages[static_cast<std::size_t>(index)]) {
        if (piece.block != last) {
            names << blocks[static_cast<std::size_t>(piece.block)].name;
            last = piece.block;
        }
    }
    paint_page_frame(painter, page, QStringLiteral("Regelmengen"),
                     names.join(QStringLiteral(", ")));
    painter.save();
    painter.translate(inner.topLeft());
    painter.scale(scale, scale);
    painter.setPen(QPen(Qt::black, pen_width(painter)));
    const int line_h = f.body.lineSpacing();
    for (const RulePiece& piece : pages[static_cast<std::size_t>(index)]) {
        const RuleSetBlock& b = blocks[static_cast<std::size_t>(piece.block)];
        switch (piece.kind) {
            case RulePiece::name:
                painter.setFont(heading);
                painter.drawText(0, piece.y + f.heading.ascent(), b.name);
                break;
            case RulePiece::note:
                painter.setFont(body);
                painter.drawText(0, piece.y + f.body.ascent(), b.note);
                break;
            case RulePiece::rule: {
                painter.setFont(body);
                const QStringList& lines = b.rules[static_cast<std::size_t>(piece.first)];
                for (qsizetype l = 0; l < lines.size(); ++l) {
                    painter.drawText(0, piece.y + static_cast<int>(l) * line_h + f.body.ascent(),
                                     lines[l]);
                }
                break;
            }
            case RulePiece::table:
                painter.setFont(table);
                paint_rule_table(painter, b.rule_set, QPoint(0, piece.y), f.table, piece.first,
                                 piece.rows, RuleNumberForm::whole);
                break;
            case RulePiece::matrix:
                paint_matrix(painter, b.matrices[static_cast<std::size_t>(piece.item)], f, table,
                             piece.y, piece.first, piece.rows);
                break;
        }
    }
    painter.restore();
    return index + 1 < static_cast<int>(pages.size());
}
