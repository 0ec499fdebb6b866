#include "analysis/surface_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/single_window.h"
#include "analysis/surface_plot.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "surface/surface_image.h"

namespace {

Window open_window = nullptr;

// How often a change no notification tells (a point being dragged: the
// editor only touches the project until the release) is looked for: at
// rest, and while such changes keep coming, so a drag's steps are drawn
// within a few milliseconds; after kSettledMs without one, at rest again.
constexpr int kWatchMs = 40;
constexpr int kBusyWatchMs = 3;
constexpr int kSettledMs = 500;

QString number(double v) {
    return QString::number(v, 'g', 4);
}

QString unit_of(const Variable* v) {
    return v->unit[0] ? QStringLiteral(" ") + QString::fromUtf8(v->unit) : QString();
}

const Variable* variable_named(const Project* p, const QString& name) {
    if (!p || name.isEmpty()) {
        return nullptr;
    }
    return variable_find(p->variables, name.toUtf8().constData());
}

}  // namespace

SurfacePlotWidget::SurfacePlotWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(320, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfacePlotWidget::show_surface(const Surface* surface, std::vector<double> levels,
                                     double mark_x, double mark_y) {
    surface_ = surface;
    levels_ = std::move(levels);
    mark_x_ = mark_x;
    mark_y_ = mark_y;
    render_image();
    update();
}

QRect SurfacePlotWidget::map_rect() const {
    const QFontMetrics fm(font());
    return surface_plot_frame(size(), fm.horizontalAdvance('0'), fm.height(),
                              !surface_ || !surface_->y)
        .map;
}

QPointF SurfacePlotWidget::mark() const {
    if (!surface_ || surface_->value.empty()) {
        return {};
    }
    const QRect map = map_rect();
    const double x = surface_x_pixel(*surface_, map, mark_x_);
    if (!surface_->y) {
        return {x, surface_curve_y(*surface_, map, mark_y_)};
    }
    return {x, surface_y_pixel(*surface_, map, mark_y_)};
}

void SurfacePlotWidget::render_image() {
    if (!surface_) {
        image_ = QImage();
        return;
    }
    const QRect map = map_rect();
    SurfaceImage pixels;
    surface_render(*surface_, levels_, map.width(), map.height(), &pixels);
    image_ = QImage(pixels.rgb.data(), pixels.width, pixels.height, pixels.width * 3,
                    QImage::Format_RGB888)
                 .copy();
}

void SurfacePlotWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    render_image();
}

QString SurfacePlotWidget::text_at(QPoint pixel) const {
    if (!surface_ || surface_->value.empty()) {
        return {};
    }
    const QRect map = map_rect();
    const int c = surface_column_at(*surface_, map, pixel.x());
    const int r = surface_->y ? surface_row_at(*surface_, map, pixel.y()) : 0;
    if (c < 0 || r < 0 || (!surface_->y && (pixel.y() < map.top() || pixel.y() > map.bottom()))) {
        return {};
    }
    const Surface& s = *surface_;
    const std::size_t k = s.at(static_cast<std::size_t>(c), static_cast<std::size_t>(r));
    QString text =
        QStringLiteral("%1 = %2%3")
            .arg(QString::fromUtf8(s.x->name),
                 number(surface_value_at(s.x, s.xs[static_cast<std::size_t>(c)])), unit_of(s.x));
    if (s.y) {
        text += QStringLiteral(", %1 = %2%3")
                    .arg(QString::fromUtf8(s.y->name),
                         number(surface_value_at(s.y, s.ys[static_cast<std::size_t>(r)])),
                         unit_of(s.y));
    }
    text += QStringLiteral(": %1 = %2%3")
                .arg(QString::fromUtf8(s.output->name), number(s.value[k]), unit_of(s.output));
    if (!s.fires[k]) {
        text += QStringLiteral(" (keine Regel feuert)");
    }
    return text;
}

void SurfacePlotWidget::mouseMoveEvent(QMouseEvent* event) {
    emit hovered(text_at(event->position().toPoint()));
}

void SurfacePlotWidget::leaveEvent(QEvent*) {
    emit hovered(QString());
}

void SurfacePlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!surface_ || surface_->value.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Kein Kennfeld"));
        return;
    }
    const Surface& s = *surface_;
    const QFontMetrics fm(font());
    const SurfacePlotFrame frame =
        surface_plot_frame(size(), fm.horizontalAdvance('0'), fm.height(), !s.y);
    const QRect map = frame.map;
    painter.drawImage(map.topLeft(), image_);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(map.adjusted(0, 0, -1, -1));

    // The x axis: ticks and numbers, the name and unit below.
    for (double v : surface_ticks(s.x->lower_bound, s.x->upper_bound)) {
        const double index = s.x->step > 0 ? (v - s.x->lower_bound) / s.x->step : 0.0;
        const int px = static_cast<int>(std::lround(surface_x_pixel(s, map, index)));
        painter.drawLine(px, map.bottom(), px, map.bottom() + 4);
        const QString t = number(v);
        painter.drawText(px - fm.horizontalAdvance(t) / 2, map.bottom() + 4 + fm.ascent(), t);
    }
    const QString x_title = QString::fromUtf8(s.x->name) + unit_of(s.x);
    painter.drawText(QRect(map.left(), map.bottom() + 4 + fm.height(), map.width(), fm.height()),
                     Qt::AlignHCenter, x_title);

    // The y axis: the second input, or the output's scale for a curve.
    const Variable* yv = s.y ? s.y : s.output;
    for (double v : surface_ticks(yv->lower_bound, yv->upper_bound)) {
        double py = 0;
        if (s.y) {
            const double index = yv->step > 0 ? (v - yv->lower_bound) / yv->step : 0.0;
            py = surface_y_pixel(s, map, index);
        } else {
            py = surface_curve_y(s, map, v);
        }
        const int y = static_cast<int>(std::lround(py));
        painter.drawLine(map.left() - 4, y, map.left(), y);
        const QString t = number(v);
        painter.drawText(map.left() - 6 - fm.horizontalAdvance(t), y + fm.ascent() / 2, t);
    }
    painter.save();
    painter.translate(fm.height() * 0.2, map.center().y());
    painter.rotate(-90);
    const QString y_title = QString::fromUtf8(yv->name) + unit_of(yv);
    painter.drawText(-fm.horizontalAdvance(y_title) / 2, fm.ascent(), y_title);
    painter.restore();

    // The colour scale in the output's units, the contour levels marked.
    if (!frame.scale.isEmpty()) {
        const QRect bar = frame.scale;
        for (int y = 0; y < bar.height(); ++y) {
            const Rgb c =
                surface_colour(1.0 - static_cast<double>(y) / std::max(bar.height() - 1, 1));
            painter.fillRect(bar.left(), bar.top() + y, bar.width(), 1, QColor(c.r, c.g, c.b));
        }
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        const Variable* o = s.output;
        for (double v : surface_ticks(o->lower_bound, o->upper_bound)) {
            const double t = surface_scale_position(o, v);
            const int y = bar.top() + static_cast<int>(std::lround((1.0 - t) * (bar.height() - 1)));
            painter.drawLine(bar.right(), y, bar.right() + 4, y);
            painter.drawText(bar.right() + 6, y + fm.ascent() / 2, number(v));
        }
        for (double v : levels_) {
            const double t = surface_scale_position(o, v);
            const int y = bar.top() + static_cast<int>(std::lround((1.0 - t) * (bar.height() - 1)));
            painter.drawLine(bar.left(), y, bar.right(), y);
        }
    }

    // The present inputs.
    const QPointF m = mark();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(m, 5, 5);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(m, 5, 5);
}

SurfaceWindow::SurfaceWindow() {
    output_ = new QComboBox(this);
    x_ = new QComboBox(this);
    y_ = new QComboBox(this);
    resolution_ = new QSpinBox(this);
    resolution_->setRange(0, 1001);
    resolution_->setValue(0);
    resolution_->setSpecialValueText(QStringLiteral("Raster"));
    level_count_ = new QSpinBox(this);
    level_count_->setRange(0, 40);
    level_count_->setValue(8);
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Ausgang:"), this));
    choices->addWidget(output_, 1);
    choices->addWidget(new QLabel(QStringLiteral("X:"), this));
    choices->addWidget(x_, 1);
    choices->addWidget(new QLabel(QStringLiteral("Y:"), this));
    choices->addWidget(y_, 1);
    choices->addWidget(new QLabel(QStringLiteral("Punkte:"), this));
    choices->addWidget(resolution_);
    choices->addWidget(new QLabel(QStringLiteral("Höhenlinien:"), this));
    choices->addWidget(level_count_);
    held_box_ = new QWidget(this);
    held_form_ = new QFormLayout(held_box_);
    held_form_->setContentsMargins(0, 0, 0, 0);
    plot_ = new SurfacePlotWidget(this);
    plot_->installEventFilter(this);
    status_ = new QLabel(this);
    status_->setMinimumWidth(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(choices);
    layout->addWidget(held_box_);
    layout->addWidget(plot_, 1);
    layout->addWidget(status_);

    for (QComboBox* box : {output_, x_, y_}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this]() {
            if (!filling_) {
                fill_held();
                recompute();
            }
        });
    }
    connect(resolution_, &QSpinBox::valueChanged, this, [this]() { recompute(); });
    connect(level_count_, &QSpinBox::valueChanged, this, [this]() { recompute(); });
    connect(plot_, &SurfacePlotWidget::hovered, this, [this](const QString& text) {
        status_->setText(text.isEmpty() ? status_text() : text);
    });
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, [this]() { recompute(); });
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this]() {
        if (project() && project_revision(project()) != revision_) {
            schedule();
            watch_.setInterval(kBusyWatchMs);
            last_change_.start();
        } else if (watch_.interval() != kWatchMs && last_change_.elapsed() > kSettledMs) {
            watch_.setInterval(kWatchMs);
        }
    });
    watch_.start();
    fill_choices();
    fill_held();
    recompute();
}

SurfaceWindow::~SurfaceWindow() = default;

Project* SurfaceWindow::project() const {
    Frame* frame = main_frame();
    return frame ? frame->project() : nullptr;
}

void SurfaceWindow::subscribe() {
    Project* p = project();
    if (p == subscribed_ && subscription_) {
        return;
    }
    subscription_.reset();
    subscribed_ = p;
    if (!p || !p->hub) {
        return;
    }
    subscription_ = p->hub->subscribe(Audience::Listener, [this](const Change& change) {
        // The lists of variables follow what the rule net does to them.
        if (std::holds_alternative<change::VariableCreated>(change) ||
            std::holds_alternative<change::VariableChanged>(change) ||
            std::holds_alternative<change::VariableRenamed>(change) ||
            std::holds_alternative<change::VariableDeleted>(change) ||
            std::holds_alternative<change::Modified>(change)) {
            QMetaObject::invokeMethod(
                this, [this]() { fill_choices(); }, Qt::QueuedConnection);
        }
        schedule();
    });
}

void SurfaceWindow::schedule() {
    if (!pending_.isActive()) {
        pending_.start();
    }
}

void SurfaceWindow::fill_choices() {
    const Project* p = project();
    QStringList outputs, inputs;
    if (p) {
        for (const Variable* v : objlist_items<Variable>(p->variables)) {
            const QString name = QString::fromUtf8(v->name);
            if (v->kind == VAR_INPUT) {
                inputs << name;
            } else if (v->kind == VAR_INTERMEDIATE || v->kind == VAR_OUTPUT) {
                outputs << name;
            }
        }
    }
    auto refill = [](QComboBox* box, const QStringList& items, const QString& keep, int fallback) {
        QStringList now;
        for (int i = 0; i < box->count(); ++i) {
            now << box->itemText(i);
        }
        if (now == items) {
            return;
        }
        box->clear();
        box->addItems(items);
        const int at = items.indexOf(keep);
        box->setCurrentIndex(at >= 0 ? at : std::min(fallback, static_cast<int>(items.size()) - 1));
    };
    filling_ = true;
    const QString keep_y = y_->currentText();
    refill(output_, outputs, output_->currentText(), outputs.empty() ? -1 : outputs.size() - 1);
    refill(x_, inputs, x_->currentText(), 0);
    QStringList ys = inputs;
    ys.prepend(QStringLiteral("—"));
    refill(y_, ys, keep_y, inputs.size() >= 2 ? 2 : 0);
    filling_ = false;
    fill_held();
}

void SurfaceWindow::fill_held() {
    const Project* p = project();
    QStringList wanted;
    if (p) {
        for (const Variable* v : objlist_items<Variable>(p->variables)) {
            const QString name = QString::fromUtf8(v->name);
            if (v->kind == VAR_INPUT && name != x_->currentText() && name != y_->currentText()) {
                wanted << name;
            }
        }
    }
    QStringList have;
    for (const auto& [name, field] : held_fields_) {
        have << name;
    }
    QStringList sorted = wanted;
    sorted.sort();
    if (have == sorted) {
        return;
    }
    while (held_form_->rowCount() > 0) {
        held_form_->removeRow(0);
    }
    held_fields_.clear();
    for (const QString& name : wanted) {
        const Variable* v = variable_named(p, name);
        auto* field = new QDoubleSpinBox(held_box_);
        field->setRange(v->lower_bound, v->upper_bound);
        field->setSingleStep(v->step > 0 ? v->step : 1.0);
        field->setDecimals(
            v->step > 0 ? std::clamp(static_cast<int>(std::ceil(-std::log10(v->step))) + 1, 0, 6)
                        : 3);
        field->setSuffix(unit_of(v));
        field->setKeyboardTracking(false);
        connect(field, &QDoubleSpinBox::valueChanged, this, [this, name](double value) {
            if (!filling_) {
                held_values_[name] = value;
                recompute();
            }
        });
        held_fields_[name] = field;
        held_form_->addRow(QStringLiteral("%1 (gehalten):").arg(name), field);
    }
    held_box_->setVisible(!wanted.isEmpty());
}

bool SurfaceWindow::choose(const QString& output, const QString& x, const QString& y) {
    const int o = output_->findText(output);
    const int xi = x_->findText(x);
    const int yi = y.isEmpty() ? 0 : y_->findText(y);
    if (o < 0 || xi < 0 || yi < 0) {
        return false;
    }
    filling_ = true;
    output_->setCurrentIndex(o);
    x_->setCurrentIndex(xi);
    y_->setCurrentIndex(yi);
    filling_ = false;
    fill_held();
    recompute();
    return true;
}

void SurfaceWindow::set_resolution(int samples) {
    resolution_->setValue(samples);
}

bool SurfaceWindow::hold(const QString& name, double value) {
    const auto it = held_fields_.find(name);
    if (it == held_fields_.end()) {
        return false;
    }
    it->second->setValue(value);
    held_values_[name] = it->second->value();
    recompute();
    return true;
}

QString SurfaceWindow::status_text() const {
    if (surface_.value.empty()) {
        return QStringLiteral(
            "Kein Kennfeld: ein Ausgang und eine Eingangsgröße werden gebraucht.");
    }
    std::size_t open = 0;
    for (std::uint8_t f : surface_.fires) {
        open += f ? 0 : 1;
    }
    QString text = QStringLiteral("%1 × %2 Punkte").arg(surface_.columns()).arg(surface_.rows());
    if (open) {
        text += QStringLiteral(", %1 ohne feuernde Regel (schraffiert)").arg(open);
    }
    return text;
}

void SurfaceWindow::recompute() {
    pending_.stop();
    subscribe();
    Project* p = project();
    revision_ = p ? project_revision(p) : 0;
    SurfaceRequest request;
    request.output = variable_named(p, output_->currentText());
    request.x = variable_named(p, x_->currentText());
    request.y = y_->currentIndex() > 0 ? variable_named(p, y_->currentText()) : nullptr;
    request.resolution = resolution_->value();
    double mark_x = 0, mark_y = 0;
    filling_ = true;
    for (const auto& [name, field] : held_fields_) {
        const Variable* v = variable_named(p, name);
        if (!v) {
            continue;
        }
        const auto typed = held_values_.find(name);
        if (typed != held_values_.end()) {
            request.held.emplace_back(v, variable_index_for(v, typed->second));
        } else {
            field->setValue(variable_index_to_value(v));
        }
    }
    filling_ = false;
    bool ok = p && request.output && request.x &&
              surface_compute(*p, request, &surface_, &scratch_) == SurfaceStatus::Ok;
    if (ok) {
        ++computations_;
        mark_x = request.x->value_index;
        if (request.y) {
            mark_y = request.y->value_index;
        } else {
            // The curve's mark: the output at the present input.
            std::vector<std::uint16_t> at;
            for (const Variable* v : quiet_inputs(*p)) {
                at.push_back(v->value_index);
            }
            for (const auto& [v, index] : request.held) {
                for (std::size_t i = 0; i < at.size(); ++i) {
                    at[i] = quiet_inputs(*p)[i] == v ? index : at[i];
                }
            }
            evaluate_quietly_at(*p, at, &scratch_);
            mark_y = scratch_.value_of(request.output);
        }
    } else {
        surface_ = Surface();
    }
    const std::vector<double> levels =
        ok ? surface_levels(request.output->lower_bound, request.output->upper_bound,
                            level_count_->value())
           : std::vector<double>{};
    plot_->show_surface(ok ? &surface_ : nullptr, ok && request.y ? levels : std::vector<double>{},
                        mark_x, mark_y);
    status_->setText(status_text());
}

bool SurfaceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ &&
        (event->type() == QEvent::Paint || event->type() == QEvent::MouseMove)) {
        if (Project* p = project(); p && project_revision(p) != revision_) {
            recompute();
        }
    }
    return OrbWindow::eventFilter(watched, event);
}

void SurfaceWindow::on_mdi_activate(bool active) {
    if (active) {
        fill_choices();
        recompute();
    }
}

SurfaceWindow* open_surface_window() {
    return open_single_window<SurfaceWindow>(open_window, QStringLiteral("Kennfeld"),
                                             QSize(720, 560),
                                             [](SurfaceWindow& w) { w.recompute(); });
}
