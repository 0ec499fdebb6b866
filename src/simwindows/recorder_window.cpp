#include "simwindows/recorder_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "engine/trace_history.h"
#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/file_dialog.h"
#include "shell/menus.h"
#include "shell/shell_state.h"
#include "simwindows/recorder_layout.h"
#include "widgets/member_palette.h"
#include "widgets/sunken_frame.h"

namespace {

// The item data role of a trace's colour number.
constexpr int kColourRole = Qt::UserRole + 1;

// The list's rows: the variable's name behind a swatch of its curve colour,
// one character high.
class TraceItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        draw_swatch_item(painter, option, index.data(Qt::DisplayRole).toString(),
                         static_cast<std::int16_t>(index.data(kColourRole).toInt()));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {20 * char_width, char_height};
    }
};

}  // namespace

RecorderPlot::RecorderPlot(RecorderWindow* recorder) : QWidget(recorder), recorder_(recorder) {
    setObjectName(QStringLiteral("id10"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);
}

void RecorderPlot::paintEvent(QPaintEvent* event) {
    const RecorderModel& model = recorder_->model_;
    const auto& traces = model.history().traces;
    const auto& rows = model.rows();
    QPainter p(this);
    const int left = event->rect().left();
    for (std::size_t i = 0; i < traces.size(); ++i) {
        if (!rows[i].shown) {
            continue;
        }
        const QPolygon curve = plot_curve(traces[i], model.cursor_x(), width(), height(), left);
        if (curve.isEmpty()) {
            continue;
        }
        p.setPen(QPen(QColor(member_colour(rows[i].colour_index)), 1));
        if (curve.size() == 1) {
            p.drawPoint(curve.front());
        } else {
            p.drawPolyline(curve);
        }
    }
}

void RecorderPlot::resizeEvent(QResizeEvent*) {
    recorder_->model_.resized(width());
    update();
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
        default:
            return 0;
    }
}

bool RecorderWindow::open_contents() {
    model_.open(project_);
    const QSignalBlocker block(list_);
    list_->clear();
    for (int i = 0; i < static_cast<int>(model_.rows().size()); ++i) {
        add_item(i);
    }
    return true;
}

bool RecorderWindow::close_contents() {
    {
        const QSignalBlocker block(list_);
        list_->clear();
    }
    model_.close();
    return true;
}

void RecorderWindow::add_item(int index) {
    const Trace& trace = model_.history().traces[static_cast<std::size_t>(index)];
    auto* item = new QListWidgetItem(QString::fromUtf8(trace.variable->name));
    item->setData(kColourRole, model_.rows()[static_cast<std::size_t>(index)].colour_index);
    const QSignalBlocker block(list_);
    list_->insertItem(index, item);
}

void RecorderWindow::selection_changed() {
    std::vector<bool> shown(static_cast<std::size_t>(list_->count()));
    for (int i = 0; i < list_->count(); ++i) {
        shown[static_cast<std::size_t>(i)] = list_->item(i)->isSelected();
    }
    model_.set_shown(shown);
    plot_->update();
}

void RecorderWindow::record() {
    const PlotAdvance advance = model_.record(plot_->width(), plot_->height());
    if (advance.scroll_by > 0) {
        plot_->scroll(-advance.scroll_by, 0);
        plot_->repaint(advance.repaint);
    } else if (!advance.repaint.isEmpty()) {
        plot_->update(advance.repaint);
    }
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
    const RecorderLayout l = recorder_layout(size(), char_width, char_height);
    plot_->setGeometry(l.plot);
    list_->setGeometry(l.list);
}

void RecorderWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const RecorderLayout l = recorder_layout(size(), char_width, char_height);
    draw_sunken_frame(p, l.plot, 2);
    draw_sunken_frame(p, l.list, 2);
}

void RecorderWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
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
