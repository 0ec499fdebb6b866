#include "simwindows/recorder_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <cmath>

#include "engine/trace_history.h"
#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/file_dialog.h"
#include "shell/menus.h"
#include "shell/record_rebind.h"
#include "shell/shell_state.h"
#include "simwindows/recorder_axes.h"
#include "simwindows/recorder_layout.h"
#include "widgets/member_palette.h"
#include "widgets/sunken_frame.h"

namespace {

// The item data role of a trace's colour number.
constexpr int kColourRole = Qt::UserRole + 1;

// The list's rows: a check box, then the variable's name behind a swatch of
// its curve colour, one character high. The box shows whether the curve is
// drawn, which is the row's selection: a click anywhere on the row, the box
// included, toggles both.
class TraceItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int box = char_height;
        QStyleOptionViewItem rest = option;
        rest.rect.setLeft(option.rect.left() + box);
        draw_swatch_item(painter, rest, index.data(Qt::DisplayRole).toString(),
                         static_cast<std::int16_t>(index.data(kColourRole).toInt()));
        const QRect left(option.rect.left(), option.rect.top(), box, option.rect.height());
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(left,
                          option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        QStyleOptionViewItem check = option;
        const int side = std::max(std::min(box, option.rect.height()) - 4, 6);
        check.rect = QRect(left.left() + (box - side) / 2, left.top() + (left.height() - side) / 2,
                           side, side);
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus);
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                             : QStyle::State_Off;
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {20 * char_width + char_height, char_height};
    }
    // The view's selection toggles the row; the box follows it.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }
};

// The colour of the line that marks the step under the mouse.
QColor hover_colour() {
    return QColor(90, 90, 90);
}

}  // namespace

RecorderPlot::RecorderPlot(RecorderWindow* recorder) : QWidget(recorder), recorder_(recorder) {
    setObjectName(QStringLiteral("id10"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

void RecorderPlot::paintEvent(QPaintEvent* event) {
    const RecorderModel& model = recorder_->model_;
    const auto& traces = model.history().traces;
    const auto& rows = model.rows();
    QPainter p(this);
    const int left = event->rect().left();
    const StepScale scale = model.scale(width());
    const bool fitted = model.zoom() == RecorderZoom::WholeRun;
    const bool per_column = step_scale_per_column(scale);
    for (std::size_t i = 0; i < traces.size(); ++i) {
        if (!rows[i].shown) {
            continue;
        }
        p.setPen(QPen(QColor(member_colour(rows[i].colour_index)), 1));
        if (per_column) {
            const std::vector<QLine> lines = column_curve(traces[i], scale, height());
            p.drawLines(lines.data(), static_cast<int>(lines.size()));
            continue;
        }
        const QPolygon curve =
            fitted ? fitted_curve(traces[i], scale, height())
                   : plot_curve(traces[i], model.cursor_x(), width(), height(), left);
        if (curve.isEmpty()) {
            continue;
        }
        if (curve.size() == 1) {
            p.drawPoint(curve.front());
        } else {
            p.drawPolyline(curve);
        }
    }
    if (hover_x_ >= 0) {
        p.setPen(QPen(hover_colour(), 1));
        p.drawLine(hover_x_, 0, hover_x_, height() - 1);
    }
}

void RecorderPlot::resizeEvent(QResizeEvent*) {
    recorder_->model_.resized(width());
    hover(mouse_x_);
    update();
}

void RecorderPlot::mouseMoveEvent(QMouseEvent* event) {
    hover(static_cast<int>(event->position().x()));
}

void RecorderPlot::leaveEvent(QEvent*) {
    hover(-1);
}

void RecorderPlot::hover(int x) {
    mouse_x_ = x;
    const StepScale scale = recorder_->model_.scale(width());
    const std::optional<std::uint64_t> step = x >= 0 ? step_at(scale, x) : std::nullopt;
    const int at = step ? static_cast<int>(std::lround(step_x(scale, *step))) : -1;
    if (at != hover_x_) {
        if (hover_x_ >= 0) {
            update(QRect(hover_x_, 0, 1, height()));
        }
        hover_x_ = at;
        if (hover_x_ >= 0) {
            update(QRect(hover_x_, 0, 1, height()));
        }
    }
    recorder_->readout_->setText(step ? recorder_readout(recorder_->model_.history(), *step)
                                      : QString());
}

std::function<QString(QWidget*, const QString&)>& RecorderWindow::csv_path_hook() {
    static std::function<QString(QWidget*, const QString&)> hook = [](QWidget* owner,
                                                                      const QString& start_dir) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Als CSV exportieren"), start_dir,
                                            QStringLiteral("CSV-Dateien (*.csv)"));
    };
    return hook;
}

RecorderWindow::RecorderWindow(Project* project) : ToolWindow(CMD_RECORDER), project_(project) {
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("readout"));
    zoom_button_ = new QToolButton(this);
    zoom_button_->setText(QStringLiteral("Ganzer Lauf"));
    zoom_button_->setToolTip(
        QStringLiteral("Den ganzen Lauf in die Breite einpassen statt 1 Pixel je Schritt"));
    zoom_button_->setCheckable(true);
    connect(zoom_button_, &QToolButton::toggled, this, [this](bool whole) {
        set_zoom(whole ? RecorderZoom::WholeRun : RecorderZoom::PixelPerStep);
    });
    plot_ = new RecorderPlot(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("id11"));
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setItemDelegate(new TraceItemDelegate(list_));
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { selection_changed(); });
    connect(list_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { check_changed(item); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { update_axes(); });
}

MenuKind RecorderWindow::menu_kind() const {
    return MenuKind::TimeSim;
}

QSize RecorderWindow::sizeHint() const {
    return recorder_client_size(char_width, char_height);
}

MsgResult RecorderWindow::on_tool_message(std::uint32_t msg, WParam, LParam lparam) {
    switch (msg) {
        case UM_SIM_CYCLE:
            if (shown()) {
                record();
            }
            return 0;
        case UM_VARIABLE_CHANGED: {
            if (!shown()) {
                return 0;
            }
            bool added = false;
            const int at = model_.variable_changed(from_lparam<Variable>(lparam), &added);
            if (at >= 0 && added) {
                add_item(at);
            } else if (at >= 0) {
                const QSignalBlocker block(list_);
                delete list_->takeItem(at);
                plot_->update();
            }
            return 0;
        }
        case UM_VARIABLE_DELETING: {
            if (!shown()) {
                return 0;
            }
            const int at = model_.variable_deleting(from_lparam<Variable>(lparam));
            if (at >= 0) {
                const QSignalBlocker block(list_);
                delete list_->takeItem(at);
                plot_->update();
            }
            return 0;
        }
        case UM_RECORDS_REPLACED: {
            if (!shown()) {
                return 1;
            }
            model_.records_replaced(*from_lparam<const RecordRebind>(lparam), project_);
            // The list again, its selection as the traces keep it.
            const QSignalBlocker block(list_);
            list_->clear();
            for (int i = 0; i < static_cast<int>(model_.rows().size()); ++i) {
                add_item(i);
                list_->item(i)->setSelected(model_.rows()[static_cast<std::size_t>(i)].shown);
            }
            plot_->update();
            update_axes();
            update_readout();
            return 1;
        }
        default:
            return 0;
    }
}

bool RecorderWindow::open_contents() {
    model_.open(project_);
    if (project_ && project_->hub) {
        subscription_ = project_->hub->subscribe(
            Audience::Listener, [this](const Change& change) { on_change(change); });
    }
    const QSignalBlocker block(list_);
    list_->clear();
    for (int i = 0; i < static_cast<int>(model_.rows().size()); ++i) {
        add_item(i);
    }
    return true;
}

bool RecorderWindow::close_contents() {
    subscription_.reset();
    {
        const QSignalBlocker block(list_);
        list_->clear();
    }
    model_.close();
    plot_->hover(-1);
    return true;
}

void RecorderWindow::add_item(int index) {
    const Trace& trace = model_.history().traces[static_cast<std::size_t>(index)];
    auto* item = new QListWidgetItem(QString::fromUtf8(trace.variable->name));
    item->setData(kColourRole, model_.rows()[static_cast<std::size_t>(index)].colour_index);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(model_.rows()[static_cast<std::size_t>(index)].shown ? Qt::Checked
                                                                             : Qt::Unchecked);
    const QSignalBlocker block(list_);
    list_->insertItem(index, item);
}

void RecorderWindow::selection_changed() {
    std::vector<bool> shown(static_cast<std::size_t>(list_->count()));
    {
        const QSignalBlocker block(list_);
        for (int i = 0; i < list_->count(); ++i) {
            QListWidgetItem* item = list_->item(i);
            shown[static_cast<std::size_t>(i)] = item->isSelected();
            item->setCheckState(item->isSelected() ? Qt::Checked : Qt::Unchecked);
        }
    }
    model_.set_shown(shown);
    plot_->update();
    update_axes();
}

void RecorderWindow::check_changed(QListWidgetItem* item) {
    // A check box set from outside the view: the selection follows.
    const bool checked = item->checkState() == Qt::Checked;
    if (item->isSelected() != checked) {
        item->setSelected(checked);
    }
}

RecorderLayout RecorderWindow::parts() const {
    return recorder_layout(size(), char_width, char_height, zoom_button_->sizeHint().width());
}

int RecorderWindow::axis_trace() const {
    return model_.axis_trace(list_->currentRow());
}

void RecorderWindow::set_zoom(RecorderZoom zoom) {
    model_.set_zoom(zoom);
    {
        const QSignalBlocker block(zoom_button_);
        zoom_button_->setChecked(zoom == RecorderZoom::WholeRun);
    }
    plot_->update();
    plot_->hover(plot_->mouse_x_);
    update_axes();
}

void RecorderWindow::on_change(const Change& change) {
    const auto* renamed = std::get_if<change::VariableRenamed>(&change);
    if (!renamed) {
        return;
    }
    const auto& traces = model_.history().traces;
    for (std::size_t i = 0; i < traces.size(); ++i) {
        if (traces[i].variable == renamed->variable && static_cast<int>(i) < list_->count()) {
            const QSignalBlocker block(list_);
            list_->item(static_cast<int>(i))->setText(QString::fromUtf8(renamed->variable->name));
        }
    }
    // Its unit, range or resolution may have changed with the name.
    plot_->update();
    update_axes();
    update_readout();
}

void RecorderWindow::update_readout() {
    plot_->hover(plot_->mouse_x_);
}

void RecorderWindow::update_axes() {
    const RecorderLayout l = parts();
    update(l.value_axis);
    update(l.step_axis);
    update(l.title);
}

void RecorderWindow::record() {
    const PlotAdvance advance = model_.record(plot_->width(), plot_->height());
    const int h = plot_->height();
    if (model_.zoom() == RecorderZoom::WholeRun) {
        plot_->update();
    } else if (advance.scroll_by > 0) {
        // The line under the mouse went left with the picture: that column
        // is painted again without it.
        const int line = plot_->hover_x_;
        plot_->scroll(-advance.scroll_by, 0);
        if (line >= 0) {
            plot_->update(QRect(line - advance.scroll_by, 0, 1, h));
            plot_->update(QRect(line, 0, 1, h));
        }
        plot_->repaint(advance.repaint);
    } else if (!advance.repaint.isEmpty()) {
        plot_->update(advance.repaint);
    }
    // The steps move on; the value axis stays as it is.
    update(parts().step_axis);
    update_readout();
}

bool RecorderWindow::export_csv() {
    const QString path =
        csv_path_hook() ? csv_path_hook()(this, project_folder(project_)) : QString();
    if (path.isEmpty()) {
        return false;
    }
    const FileStatus status = trace_history_save_csv(model_.history(), path.toUtf8().constData());
    if (status == FileStatus::ok) {
        return true;
    }
    error_box(handle(), file_status_write_failed(status) ? kErrWrite : kErrOutputOpen);
    return false;
}

void RecorderWindow::resizeEvent(QResizeEvent*) {
    const RecorderLayout l = parts();
    plot_->setGeometry(l.plot);
    list_->setGeometry(l.list);
    zoom_button_->setGeometry(l.zoom);
    readout_->setGeometry(l.readout);
}

void RecorderWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const RecorderLayout l = parts();
    draw_sunken_frame(p, l.plot, 2);
    draw_sunken_frame(p, l.list, 2);
    paint_axes(p);
}

void RecorderWindow::paint_axes(QPainter& p) {
    const RecorderLayout l = parts();
    const QFontMetrics fm(font());
    const QRect plot = l.plot;
    p.setPen(palette().color(QPalette::WindowText));

    // The value axis of the current trace, outside the plot's frame, with
    // its name and unit above it behind the curve's colour.
    const int t = axis_trace();
    if (t >= 0) {
        const Trace& trace = model_.history().traces[static_cast<std::size_t>(t)];
        const Variable* v = trace.variable;
        const std::vector<double> ticks = value_ticks(v, plot.height(), fm.height() + 4);
        const double every = ticks.size() >= 2 ? ticks[1] - ticks[0] : 1.0;
        for (double value : ticks) {
            const int y =
                plot.top() + static_cast<int>(std::lround(value_row(v, value, plot.height())));
            p.drawLine(plot.left() - 7, y, plot.left() - 3, y);
            const QString text = axis_number(value, every);
            // The end numbers kept beside the plot, clear of the title.
            const int top =
                std::clamp(y - fm.height() / 2, plot.top() - 2, plot.bottom() + 2 - fm.height());
            p.drawText(QRect(l.value_axis.left(), top, plot.left() - 9, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, text);
        }
        const QRect title = l.title;
        const int cw = char_width;
        const QRect swatch(title.left(), title.top() + title.height() / 4, 2 * cw,
                           title.height() / 2);
        p.fillRect(swatch,
                   QColor(member_colour(model_.rows()[static_cast<std::size_t>(t)].colour_index)));
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
        p.drawText(
            title.adjusted(3 * cw, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(axis_title(v), Qt::ElideRight, std::max(title.width() - 3 * cw, 0)));
    }

    // The step axis: the steps as the CSV export numbers them.
    const StepScale scale = model_.scale(plot.width());
    const int gap = fm.horizontalAdvance(QString::number(scale.last)) + 2 * char_width;
    for (std::uint64_t step : step_ticks(scale, gap)) {
        const int x = plot.left() + static_cast<int>(std::lround(step_x(scale, step)));
        p.drawLine(x, plot.bottom() + 3, x, plot.bottom() + 6);
        const QString text = QString::number(step);
        const int w = fm.horizontalAdvance(text);
        p.drawText(QRect(x - w / 2 - 1, plot.bottom() + 7, w + 2, fm.height()), Qt::AlignCenter,
                   text);
    }
}

void RecorderWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* pixel = menu.addAction(QStringLiteral("&1 Pixel je Schritt"));
    QAction* whole = menu.addAction(QStringLiteral("&Ganzer Lauf"));
    for (QAction* a : {pixel, whole}) {
        a->setCheckable(true);
    }
    pixel->setChecked(model_.zoom() == RecorderZoom::PixelPerStep);
    whole->setChecked(model_.zoom() == RecorderZoom::WholeRun);
    connect(pixel, &QAction::triggered, this, [this] { set_zoom(RecorderZoom::PixelPerStep); });
    connect(whole, &QAction::triggered, this, [this] { set_zoom(RecorderZoom::WholeRun); });
    menu.addSeparator();
    QAction* csv = menu.addAction(QStringLiteral("Als CSV &exportieren..."));
    csv->setEnabled(model_.history().steps > 0);
    connect(csv, &QAction::triggered, this, [this] { export_csv(); });
    menu.exec(event->globalPos());
}

OrbWindow* create_recorder_window(QMdiArea* client, Project* project) {
    if (!client) {
        return nullptr;
    }
    return place_tool(client, new RecorderWindow(project), QStringLiteral("Datenschreiber"));
}
