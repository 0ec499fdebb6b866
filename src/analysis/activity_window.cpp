#include "analysis/activity_window.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/single_window.h"
#include "engine/operators.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "widgets/member_palette.h"
#include "widgets/quiet_feed.h"

namespace {

Window open_window = nullptr;

constexpr int kStripHeight = 90;  // pixels per output

QString member_text(const Member* m) {
    return QString::fromUtf8(m->variable ? m->variable->name : "") + QStringLiteral(" ") +
           QString::fromUtf8(m->name);
}

}  // namespace

ClippedSetsWidget::ClippedSetsWidget(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(kStripHeight);
}

void ClippedSetsWidget::show_outputs(std::vector<Output> outputs, Grade full_scale) {
    outputs_ = std::move(outputs);
    full_scale_ = std::max<Grade>(full_scale, 1);
    setMinimumHeight(std::max<int>(1, static_cast<int>(outputs_.size())) * kStripHeight);
    update();
}

void ClippedSetsWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QFontMetrics fm(font());
    const int left = 4;
    const int width = std::max(this->width() - 8, 1);
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        const Output& o = outputs_[k];
        const int top = static_cast<int>(k) * kStripHeight + fm.height() + 2;
        const int height = kStripHeight - fm.height() - 8;
        const double last = std::max<int>(o.resolution - 1, 1);
        auto px = [&](double index) { return left + index / last * (width - 1); };
        auto py = [&](double grade) { return top + (1.0 - grade / full_scale_) * height; };
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(left, top - 4,
                         QStringLiteral("%1 = %2%3")
                             .arg(o.name, QString::number(o.value, 'g', 5),
                                  o.unit.isEmpty() ? QString() : QStringLiteral(" ") + o.unit));
        painter.drawLine(left, top + height, left + width, top + height);
        for (const Curve& c : o.curves) {
            const Grade grade = c.grade;
            QPainterPath curve;
            bool first = true;
            for (const QPoint& p : c.points) {
                const QPointF at(px(p.x()), py(p.y()));
                if (first) {
                    curve.moveTo(px(p.x()), py(0));
                    first = false;
                }
                curve.lineTo(at);
            }
            if (first) {
                continue;
            }
            curve.lineTo(curve.currentPosition().x(), py(0));
            curve.closeSubpath();
            const QColor colour = QColor::fromRgb(member_colour(c.colour_index));
            painter.save();
            painter.setClipRect(QRectF(left, py(grade), width, top + height - py(grade) + 1));
            QColor fill = colour;
            fill.setAlpha(150);
            painter.fillPath(curve, fill);
            painter.restore();
            painter.setPen(QPen(colour, 1));
            painter.drawPath(curve);
        }
        // The crisp value.
        const double index = o.step > 0 ? (o.value - o.lower_bound) / o.step : 0.0;
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(QPointF(px(index), top), QPointF(px(index), top + height));
    }
}

ActivityWindow::ActivityWindow() {
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Grad"), QStringLiteral("Regelmenge"),
                            QStringLiteral("Regel"), QStringLiteral("Folgerung")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    sets_ = new ClippedSetsWidget(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(list_);
    split->addWidget(sets_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);
    // The rule views' evaluation: one per change for all of them and this.
    listener_ = QuietFeed::instance().listen([this]() -> const Project* { return project(); },
                                             [this] {
                                                 if (isVisible()) {
                                                     recompute();
                                                 }
                                             });
    recompute();
}

Project* ActivityWindow::project() const {
    Frame* frame = main_frame();
    return frame ? frame->project() : nullptr;
}

ActivityWindow::~ActivityWindow() {
    QuietFeed::instance().forget(listener_);
}

void ActivityWindow::recompute() {
    Project* p = project();
    list_->clear();
    report_ = ActivityReport();
    if (!p) {
        sets_->show_outputs({}, engine_full_scale());
        return;
    }
    const QuietResult& result = QuietFeed::instance().evaluation(p);
    activity_report(*p, result, &report_);
    std::vector<const RuleActivity*> sorted;
    for (const RuleActivity& r : report_.rules) {
        sorted.push_back(&r);
    }
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const RuleActivity* a, const RuleActivity* b) { return a->grade > b->grade; });
    QList<QTreeWidgetItem*> items;
    for (const RuleActivity* r : sorted) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::number(r->grade));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(1, QString::fromUtf8(r->rule_set->name));
        item->setText(2, r->number ? QString::number(r->number) : QStringLiteral("—"));
        item->setText(3, member_text(r->concluded));
        if (r->grade == 0) {
            item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
        }
        items << item;
    }
    list_->addTopLevelItems(items);

    std::vector<ClippedSetsWidget::Output> outputs;
    for (const Variable* v : objlist_items<Variable>(p->variables)) {
        if (v->kind != VAR_INTERMEDIATE && v->kind != VAR_OUTPUT) {
            continue;
        }
        ClippedSetsWidget::Output o{QString::fromUtf8(v->name),
                                    QString::fromUtf8(v->unit),
                                    v->resolution,
                                    v->lower_bound,
                                    v->step,
                                    result.value_of(v),
                                    {}};
        for (const Member* m : objlist_items<Member>(v->members)) {
            ClippedSetsWidget::Curve c{m->colour_index, {}, result.grade_of(m)};
            for (const MBPoint* pt : objlist_items<MBPoint>(m->points)) {
                c.points.push_back(QPoint(pt->x, pt->y));
            }
            o.curves.push_back(std::move(c));
        }
        outputs.push_back(std::move(o));
    }
    sets_->show_outputs(std::move(outputs), engine_full_scale());
}

void ActivityWindow::showEvent(QShowEvent* event) {
    OrbWindow::showEvent(event);
    // Hidden, it heard of changes without evaluating.
    recompute();
}

void ActivityWindow::on_mdi_activate(bool active) {
    if (active) {
        recompute();
    }
}

ActivityWindow* open_activity_window() {
    return open_single_window<ActivityWindow>(open_window, QStringLiteral("Regelaktivität"),
                                              QSize(640, 520),
                                              [](ActivityWindow& w) { w.recompute(); });
}
