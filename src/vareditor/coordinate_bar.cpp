#include "vareditor/coordinate_bar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "engine/simulator.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "shell/shell_state.h"
#include "vareditor/member_editor.h"
#include "widgets/control_id.h"
#include "widgets/sunken_frame.h"

namespace {

constexpr int kPosEdit = 10;
constexpr int kGradeEdit = 11;
constexpr int kDecButton = 12;
constexpr int kIncButton = 13;
constexpr int kValueEdit = 14;

// Set while a simulation runs: the value edits follow every step. One flag
// for all bars, so a bar made during a run knows it too.
bool live = false;

// A number typed into an edit, with a point or a comma, whatever locale Qt
// chose; false for a text that is no number.
bool parse_number(const QLineEdit* edit, double* value) {
    return text_read_real(edit->text().toStdString(), value);
}

QString format_2f(double v) {
    return QString::asprintf("%2.2f", v);
}

// A rectangle from its left, top, right and bottom edges, the right and
// bottom ones exclusive.
QRect edges(int l, int t, int r, int b) {
    // QRect takes a size, so edges(2, 20, 12, 44) is 10 wide and 24 high and its last column is
    // 11.
    return QRect(l, t, r - l, b - t);
}

}  // namespace

CoordinateBar::CoordinateBar(Project* project, Variable* variable, MemberEditor* editor,
                             QWidget* parent)
    : QWidget(parent), project_(project), variable_(variable), editor_(editor) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    pos_edit_ = make_edit(kPosEdit);
    grade_edit_ = make_edit(kGradeEdit);
    pos_edit_->hide();
    grade_edit_->hide();
    QString position = QStringLiteral("Position");
    if (variable_->unit[0]) {
        position += QStringLiteral(" [%1]").arg(QString::fromUtf8(variable_->unit));
    }
    pos_label_ = make_label(position, pos_edit_);
    grade_label_ = make_label(QStringLiteral("Grad"), grade_edit_);
    if (variable_->kind == VAR_INPUT) {
        dec_button_ = new QPushButton(QStringLiteral("<"), this);
        inc_button_ = new QPushButton(QStringLiteral(">"), this);
        set_control_id(dec_button_, kDecButton);
        set_control_id(inc_button_, kIncButton);
        for (QPushButton* b : {dec_button_, inc_button_}) {
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
        }
        connect(dec_button_, &QPushButton::clicked, this, [this] { command(kDecButton); });
        connect(inc_button_, &QPushButton::clicked, this, [this] { command(kIncButton); });
        value_edit_ = make_edit(kValueEdit);
        value_label_ = make_label(QStringLiteral("Wert"), value_edit_);
        value_label_->show();
        write_value();
    }
    live = project_ != nullptr && project_->sim_running != 0;
    if (value_edit_ != nullptr) {
        value_edit_->setEnabled(!live);
    }
}

QLineEdit* CoordinateBar::make_edit(int id) {
    auto* edit = new QLineEdit(this);
    set_control_id(edit, id);
    // The filter sees Tab and Return before the edit does; eventFilter relies on being installed
    // on these edits alone.
    edit->installEventFilter(this);
    return edit;
}

// A label over `edit`, shown while the edit is.
QLabel* CoordinateBar::make_label(const QString& text, QLineEdit* edit) {
    auto* label = new QLabel(text, this);
    label->setBuddy(edit);
    label->hide();
    return label;
}

MsgResult CoordinateBar::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    switch (msg) {
        case UM_VALUES_CHANGED:
            if (wparam == 0) {
                show_point(from_lparam<MBPoint>(lparam));
                break;
            }
            // New values end the display of a point, so the value row comes back into view.
            if (shown_point_ != nullptr) {
                show_point(nullptr);
            }
            // Outside a run the edit keeps its text, so a number being typed is not overwritten.
            // The text painted in value_rect_ and the marker are refreshed in both cases.
            if (live) {
                write_value();
            }
            update(value_rect_);
            update(bounds_rect_);
            break;
        case UM_VARIABLE_REDRAW:
            update();
            write_point();
            write_value();
            break;
        case UM_SIM_STARTED:
        case UM_SIM_STOPPED:
            live = msg == UM_SIM_STARTED;
            if (value_edit_ != nullptr) {
                value_edit_->setEnabled(!live);
            }
            break;
        default:
            break;
    }
    return 0;
}

void CoordinateBar::show_point(MBPoint* point) {
    if (point == nullptr) {
        pos_edit_->hide();
        grade_edit_->hide();
        pos_label_->hide();
        grade_label_->hide();
        shown_point_ = nullptr;
        set_value_row_visible(true);
        update(value_rect_);
        return;
    }
    if (shown_point_ == nullptr) {
        set_value_row_visible(false);
        pos_edit_->show();
        grade_edit_->show();
        pos_label_->show();
        grade_label_->show();
        pos_edit_->raise();
        grade_edit_->raise();
    }
    shown_point_ = point;
    write_point();
}

void CoordinateBar::set_value_row_visible(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(dec_button_), static_cast<QWidget*>(inc_button_),
                       static_cast<QWidget*>(value_edit_), static_cast<QWidget*>(value_label_)}) {
        if (w != nullptr) {
            w->setVisible(visible);
        }
    }
}

void CoordinateBar::write_point() {
    if (shown_point_ == nullptr) {
        return;
    }
    // The top grade is 1.00: with 101 levels, y = 25 gives 25 / 100 = 0.25. The lower limit of 1
    // avoids a division by zero when there is a single level.
    const int top_grade = grade_levels > 1 ? grade_levels - 1 : 1;
    // Grid position to real value: x = 3 with step 0.5 and lower bound -1 shows 0.50.
    pos_edit_->setText(format_2f(shown_point_->x * variable_->step + variable_->lower_bound));
    grade_edit_->setText(format_2f(static_cast<double>(shown_point_->y) / top_grade));
}

void CoordinateBar::write_value() {
    if (value_edit_ != nullptr) {
        value_edit_->setText(format_2f(variable_index_to_value(variable_)));
    }
}

bool CoordinateBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning true consumes the key, so Qt's own focus chain does not move the focus a second
    // time.
    if (key == Qt::Key_Tab) {
        (watched == pos_edit_ ? grade_edit_ : pos_edit_)->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        command(watched == pos_edit_ ? kPosEdit : watched == grade_edit_ ? kGradeEdit : kValueEdit);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CoordinateBar::command(int id) {
    switch (id) {
        case kPosEdit:
        case kGradeEdit: {
            if (shown_point_ == nullptr || editor_ == nullptr) {
                break;
            }
            // An edit the user left alone keeps the point's own coordinate:
            // read back from its two decimals it could name the grid point
            // below.
            if (!pos_edit_->isModified() && !grade_edit_->isModified()) {
                write_point();
                break;
            }
            const int top_grade = grade_levels > 1 ? grade_levels - 1 : 1;
            double position = shown_point_->x * variable_->step + variable_->lower_bound;
            double grade = static_cast<double>(shown_point_->y) / top_grade;
            if ((pos_edit_->isModified() && !parse_number(pos_edit_, &position)) ||
                (grade_edit_->isModified() && !parse_number(grade_edit_, &grade))) {
                message_beep();
                write_point();
                break;
            }
            if (editor_->place_point(shown_point_, position, grade)) {
                write_point();
            }
            break;
        }
        case kDecButton:
        case kIncButton:
            if (id == kDecButton && variable_->value_index > 0) {
                --variable_->value_index;
            }
            if (id == kIncButton && variable_->value_index + 1 < variable_->resolution) {
                ++variable_->value_index;
            }
            write_value();
            evaluate_once();
            break;
        case kValueEdit: {
            double typed = variable_index_to_value(variable_);
            if (value_edit_->isModified() && !parse_number(value_edit_, &typed)) {
                message_beep();
                write_value();
                break;
            }
            if (value_edit_->isModified()) {
                variable_value_to_index(variable_, typed);
            }
            if (typed < variable_->lower_bound || typed > variable_->upper_bound) {
                write_value();
            }
            evaluate_once();
            break;
        }
        default:
            break;
    }
}

void CoordinateBar::evaluate_once() {
    if (project_ == nullptr || project_->sim_running != 0) {
        return;
    }
    project_->sim_running = 1;
    simulation_step(project_);
    project_->sim_running = 0;
    update();
    if (editor_ != nullptr) {
        editor_->update();
    }
}

void CoordinateBar::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    const int ch = char_height;
    bounds_rect_ = edges(0, 0, w, ch + 1);
    row_rect_ = edges(2, h - 2 * ch - ch / 2, w - 2, h - ch);
    const int left = row_rect_.left();
    const int top = row_rect_.top();
    const int right = row_rect_.left() + row_rect_.width();
    const int half = row_rect_.width() / 2;
    const int b = ch + ch / 2;
    pos_edit_->setGeometry(left, top, half, b);
    grade_edit_->setGeometry(left + half - 1, top, half + 1, b);
    // The labels stand right above their edits, below the bounds.
    const int label_top = std::max(bounds_rect_.bottom() + 1, top - ch - 1);
    pos_label_->setGeometry(left, label_top, half, top - label_top);
    grade_label_->setGeometry(left + half - 1, label_top, half + 1, top - label_top);
    if (variable_->kind == VAR_INPUT && value_edit_ != nullptr) {
        dec_button_->setGeometry(left, top, b, b);
        inc_button_->setGeometry(right - b, top, b, b);
        const int w2 = (right - 2 * b - left) / 2;
        value_edit_->setGeometry(left + b, top, w2, b);
        value_label_->setGeometry(left + b, label_top, w2, top - label_top);
        value_rect_ = edges(left + b + w2, top, left + b + 2 * w2, top + row_rect_.height());
    } else if (variable_->kind == VAR_OUTPUT) {
        value_rect_ = row_rect_;
    } else {
        value_rect_ = QRect();
    }
}

void CoordinateBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    const int cw = char_width;
    const int ch = char_height;
    const bool has_value = variable_->kind == VAR_INPUT || variable_->kind == VAR_OUTPUT;
    painter.setPen(palette().color(QPalette::WindowText));
    if (area.intersects(bounds_rect_)) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         format_2f(variable_->lower_bound));
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                         format_2f(variable_->upper_bound));
        if (has_value && editor_ != nullptr) {
            const QPoint at = editor_->device_point(variable_->value_index, 0);
            // The editor and the bar have separate coordinate systems, so the column goes through
            // global coordinates. That keeps the marker under the editor's grid position even if
            // their left edges differ.
            const int x = mapFromGlobal(editor_->mapToGlobal(at)).x();
            const QPoint tip(x, 0);
            const QPoint right(x + cw, ch);
            const QPoint left(x - cw, ch);
            const QPoint triangle[3] = {tip, right, left};
            // Pen width 0 is Qt's cosmetic pen, one pixel wide under any transformation.
            painter.setPen(QPen(QColor(255, 0, 0), 0));
            painter.setBrush(QColor(255, 0, 0));
            painter.drawPolygon(triangle, 3);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Dark), 0));
            const QPoint shade[3] = {tip, right, left};
            painter.drawPolyline(shade, 3);
            const QPoint inner[3] = {{x, 1}, {x + cw - 1, ch - 1}, {x - cw - 1, ch - 1}};
            painter.drawPolyline(inner, 3);
            painter.setPen(QPen(Qt::white, 0));
            painter.drawLine(left, tip);
        }
    }
    // Widened by the frame width of 2, so damage just outside the row also redraws the frame.
    if (area.intersects(row_rect_.adjusted(-2, -2, 2, 2))) {
        draw_sunken_frame(painter, row_rect_, 2);
    }
    // While a point is shown its two edits occupy this row, so the value is not painted.
    if (has_value && area.intersects(value_rect_) && shown_point_ == nullptr) {
        painter.setPen(palette().color(QPalette::WindowText));
        const double value = variable_index_to_value(variable_);
        if (variable_->kind == VAR_INPUT) {
            painter.drawText(value_rect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QString::asprintf(" (=%2.2lf)", value));
        } else {
            painter.drawText(value_rect_, Qt::AlignCenter | Qt::TextSingleLine,
                             QString::asprintf("%2.2lf", value));
        }
    }
}
