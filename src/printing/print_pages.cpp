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
#include <vector>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "ruleeditors/rule_table_picture.h"
#include "rulenet/rule_net_picture.h"
#include "ruletext/ruletext_generate.h"
#include "vareditor/membership_picture.h"
#include "widgets/member_palette.h"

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

    // The legend's columns as wide as the longest name; as many as its
    // attributes need beside the chart, at most half the cell together.
    int name_w = 0;
    for (const Member* m : objlist_items<Member>(v->members)) {
        name_w = std::max(name_w, fm.horizontalAdvance(QString::fromUtf8(m->name)));
    }
    const int per_col = std::max(1, (cell.height() - 3 * line) / line);
    const int legend_cols = std::max(1, (objlist_count(v->members) + per_col - 1) / per_col);
    const int col_w = std::min(name_w + 4 * a, cell.width() / 3);
    const int legend = std::min(legend_cols * col_w, cell.width() / 2);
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

    const int column = legend / legend_cols;
    int i = 0;
    for (const Member* member : objlist_items<Member>(v->members)) {
        const int x = chart.right() + 2 * a + (i / per_col) * column;
        const int y = chart.top() + (i % per_col) * line;
        ++i;
        painter.setPen(QPen(QColor(member_colour(member->colour_index)), 2 * pen));
        painter.drawLine(x, y + line / 2, x + 2 * a, y + line / 2);
        painter.setPen(QPen(Qt::black, pen));
        const int w = std::max(0, column - 3 * a);
        painter.drawText(QRect(x + 3 * a, y, w, line), Qt::AlignLeft,
                         fm.elidedText(QString::fromUtf8(member->name), Qt::ElideRight, w));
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

void paint_overview_page(QPainter& painter, const QRect& page, Project* project) {
    const QRect inner = paint_page_frame(painter, page, QStringLiteral("Regelmengenübersicht"));
    // The net is laid out in the character cells of the screen, as the
    // frame measures them; on paper a cell becomes one of the page font,
    // smaller when the diagram would not fit.
    const QFont screen = QApplication::font();
    const QFontMetrics sm(screen);
    const int cw = std::max(1, sm.averageCharWidth());
    const int ch = std::max(1, sm.height());
    const QRect extent = net_extent(project, cw, ch);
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
// line of its rule text, or `rows` rows of its table from rule `first`
// under the table's header.
struct RulePiece {
    enum Kind { name, line, table } kind;
    int block;
    int first;
    int rows;
    int y;
};
using RulePage = std::vector<RulePiece>;

struct RuleFonts {
    QFontMetrics heading;
    QFontMetrics body;
    RuleTableMetrics table;
};

// The pieces flowed onto pages `height` high: a name stays with the first
// line under it, a table is cut between rows and goes on under its header
// on the next page, where at least a few rows fit.
std::vector<RulePage> flow_rule_sets(const std::vector<RuleSetBlock>& blocks, const RuleFonts& f,
                                     int height) {
    const int gap = f.heading.height() / 2;
    const int name_h = f.heading.height() + gap;
    const int line_h = f.body.lineSpacing();
    std::vector<RulePage> pages(1);
    int y = 0;
    auto fits = [&](int h) { return y == 0 || y + h <= height; };
    auto place = [&](RulePiece piece, int h) {
        if (!fits(h)) {
            pages.emplace_back();
            y = 0;
        }
        piece.y = y;
        pages.back().push_back(piece);
        y += h;
    };
    for (int b = 0; b < static_cast<int>(blocks.size()); ++b) {
        const RuleSetBlock& block = blocks[static_cast<std::size_t>(b)];
        if (!fits(name_h + line_h)) {
            pages.emplace_back();
            y = 0;
        }
        place({RulePiece::name, b, 0, 0, 0}, name_h);
        for (int l = 0; l < static_cast<int>(block.lines.size()); ++l) {
            // A blank line that would open a page is left out.
            if (block.lines[static_cast<qsizetype>(l)].isEmpty() && !fits(line_h)) {
                continue;
            }
            place({RulePiece::line, b, l, 0, 0}, line_h);
        }
        if (!block.table.isEmpty()) {
            y += gap;
            const int head = rule_table_picture_size(block.rule_set, f.table, 0).height();
            const int row = std::max(1, f.table.row_h);
            const int n = static_cast<int>(rule_table_rows(block.rule_set).size());
            for (int first = 0;;) {
                const int left = n - first;
                int rows = std::min(left, (height - y - head) / row);
                if (rows < std::min(left, 3) && y > 0) {
                    pages.emplace_back();
                    y = 0;
                    continue;
                }
                rows = std::max(rows, std::min(left, 1));
                place({RulePiece::table, b, first, rows, 0}, head + rows * row);
                first += rows;
                if (first >= n) {
                    break;
                }
            }
            y += gap;
        }
        y += gap;
    }
    return pages;
}

// Where a job's rule-set pages were laid out for: the list, the frame's
// inside and the resolution.
struct RuleFlowKey {
    const ObjList* rule_sets = nullptr;
    QSize inner;
    int dpi = 0;
    bool operator==(const RuleFlowKey& o) const {
        return rule_sets == o.rule_sets && inner == o.inner && dpi == o.dpi;
    }
};

struct RuleFlowCache {
    RuleFlowKey key;
    std::vector<RuleSetBlock> blocks;
    std::vector<RulePage> pages;
    qreal scale = 1.0;
};

// The rule sets' texts and tables flowed onto pages of `inner`.
void lay_out_rule_sets(const ObjList* rule_sets, const RuleFonts& f, const QRect& inner,
                       RuleFlowCache* out) {
    std::vector<RuleSetBlock>& blocks = out->blocks;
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
    int width = 0;
    for (RuleSetBlock& b : blocks) {
        if (ruleset_can_show(b.rule_set, EDIT_TABLE)) {
            b.table = rule_table_picture_size(b.rule_set, f.table);
            width = std::max(width, b.table.width());
        }
        width = std::max(width, f.heading.horizontalAdvance(b.name));
        for (const QString& l : b.lines) {
            width = std::max(width, f.body.horizontalAdvance(l));
        }
    }
    // A line wider than the page prints smaller; a long part goes on over
    // further pages.
    out->scale = std::min(1.0, static_cast<qreal>(inner.width()) / std::max(width, 1));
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

bool paint_rulesets_page(QPainter& painter, const QRect& page, const ObjList* rule_sets,
                         int index) {
    const QRect inner = page_frame_inside(painter, page);
    const QFont heading = bold(print_page_font());
    const QFont body = text_font();
    const QFont table = table_font();
    const RuleFonts f{QFontMetrics(heading, painter.device()), QFontMetrics(body, painter.device()),
                      rule_table_metrics(table, painter.device())};
    RuleFlowCache* cache = rule_flow_cache();
    const RuleFlowKey key{rule_sets, inner.size(), painter.device()->logicalDpiY()};
    if (!cache || !(cache->key == key)) {
        RuleFlowCache fresh{key, {}, {}, 1.0};
        lay_out_rule_sets(rule_sets, f, inner, &fresh);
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
    for (const RulePiece& piece : pages[static_cast<std::size_t>(index)]) {
        const RuleSetBlock& b = blocks[static_cast<std::size_t>(piece.block)];
        switch (piece.kind) {
            case RulePiece::name:
                painter.setFont(heading);
                painter.drawText(0, piece.y + f.heading.ascent(), b.name);
                break;
            case RulePiece::line:
                painter.setFont(body);
                painter.drawText(0, piece.y + f.body.ascent(),
                                 b.lines[static_cast<qsizetype>(piece.first)]);
                break;
            case RulePiece::table:
                painter.setFont(table);
                paint_rule_table(painter, b.rule_set, QPoint(0, piece.y), f.table, piece.first,
                                 piece.rows);
                break;
        }
    }
    painter.restore();
    return index + 1 < static_cast<int>(pages.size());
}
