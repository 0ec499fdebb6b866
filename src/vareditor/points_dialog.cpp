#include "vareditor/points_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "exchange/fcl_shapes.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "model/variable.h"
#include "vareditor/member_shapes.h"
#include "vareditor/text_fields.h"
#include "widgets/char_units.h"
#include "widgets/control_id.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_size.h"

namespace {

constexpr int kTableId = 300;
constexpr int kInsertId = 301;
constexpr int kRemoveId = 302;
constexpr int kShapeId = 303;
constexpr int kFirstValueId = 304;
constexpr int kCountId = 308;
constexpr int kInsertShapeId = 309;
constexpr int kDeviationId = 310;

// More points than this make a curve no easier to edit by hand, and the
// search of the sampling grows with them.
constexpr int kMaxCurvePoints = 1000;

QString text_of(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

QString number_text(double v) {
    return QString::number(v, 'g', 10);
}

}  // namespace

PointsDialog::PointsDialog(QWidget* owner, Member* member)
    : QDialog(owner), member_(member), variable_(member->variable) {
    setObjectName(QStringLiteral("POINTS"));
    setWindowTitle(QStringLiteral("Punkte: %1").arg(QString::fromUtf8(member->name)));
    const bool locked = (effective_locks(member) & MEMBER_LOCK_POINTS) != 0;

    table_ = new QTableWidget(0, 2, this);
    set_control_id(table_, kTableId);
    QString position = QStringLiteral("Position");
    if (variable_->unit[0]) {
        position += QStringLiteral(" [%1]").arg(QString::fromUtf8(variable_->unit));
    }
    table_->setHorizontalHeaderLabels({position, QStringLiteral("Grad (0…1)")});
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
    table_->setMinimumSize(30 * char_width, 12 * char_height);

    auto* insert = new QPushButton(QStringLiteral("Ein&fügen"), this);
    auto* remove = new QPushButton(QStringLiteral("&Entfernen"), this);
    set_control_id(insert, kInsertId);
    set_control_id(remove, kRemoveId);
    for (QPushButton* b : {insert, remove}) {
        b->setAutoDefault(false);
        b->setEnabled(!locked);
    }
    connect(insert, &QPushButton::clicked, this, &PointsDialog::insert_row);
    connect(remove, &QPushButton::clicked, this, &PointsDialog::remove_row);
    auto* row_buttons = new QVBoxLayout;
    row_buttons->addWidget(insert);
    row_buttons->addWidget(remove);
    row_buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(table_, 1);
    top->addLayout(row_buttons);

    auto* hint = new QLabel(QStringLiteral("Fehlende Endpunkte an den Intervallgrenzen erhalten\n"
                                           "den Grad des ersten bzw. letzten Punktes."),
                            this);
    hint->setVisible(variable_->curve_type != CURVE_SINGLETON);

    auto* form = new QGroupBox(QStringLiteral("Fertige Form"), this);
    auto* grid = new QGridLayout(form);
    shape_ = new QComboBox(form);
    set_control_id(shape_, kShapeId);
    for (const ShapeKind kind : kShapeKinds) {
        shape_->addItem(QString::fromUtf8(shape_info(kind).name));
    }
    auto* shape_label = new QLabel(QStringLiteral("&Form:"), form);
    shape_label->setBuddy(shape_);
    grid->addWidget(shape_label, 0, 0);
    grid->addWidget(shape_, 0, 1);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        labels_[i] = new QLabel(form);
        values_[i] = make_text_field(form, kFirstValueId + static_cast<int>(i), 24);
        labels_[i]->setBuddy(values_[i]);
        grid->addWidget(labels_[i], row, 0);
        grid->addWidget(values_[i], row, 1);
    }
    count_label_ = new QLabel(QStringLiteral("Pu&nkte der Kurve:"), form);
    count_ = new QSpinBox(form);
    set_control_id(count_, kCountId);
    count_->setRange(2, std::max(2, std::min<int>(kMaxCurvePoints, variable_->resolution)));
    count_->setValue(std::min(kFclCurvePoints, count_->maximum()));
    count_label_->setBuddy(count_);
    grid->addWidget(count_label_, 5, 0);
    grid->addWidget(count_, 5, 1);
    auto* insert_shape = new QPushButton(QStringLiteral("Form ein&setzen"), form);
    set_control_id(insert_shape, kInsertShapeId);
    insert_shape->setAutoDefault(false);
    connect(insert_shape, &QPushButton::clicked, this, &PointsDialog::insert_shape);
    grid->addWidget(insert_shape, 6, 1);
    deviation_ = new QLabel(form);
    set_control_id(deviation_, kDeviationId);
    grid->addWidget(deviation_, 7, 0, 1, 2);
    form->setEnabled(!locked);
    connect(shape_, &QComboBox::currentIndexChanged, this, &PointsDialog::shape_chosen);
    // The difference belongs to the shape as inserted, not to rows typed
    // over since.
    connect(table_, &QTableWidget::itemChanged, deviation_, &QLabel::clear);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(form);
    layout->addLayout(ok_cancel_row(this, &ok_));
    ok_->setEnabled(!locked);

    fill(point_rows(*variable_, member->points, grade_levels));
    shape_chosen();
    fit_dialog(this);
}

void PointsDialog::fill(const std::vector<PointRow>& rows) {
    const QSignalBlocker quiet(table_);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        table_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(rows[i].position)));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(rows[i].grade)));
    }
}

std::vector<PointRow> PointsDialog::rows() const {
    std::vector<PointRow> rows;
    for (int row = 0; row < table_->rowCount(); ++row) {
        rows.push_back(
            {text_of(table_, row, 0).toStdString(), text_of(table_, row, 1).toStdString()});
    }
    return rows;
}

// A new row after the current one (at the end when there is none), midway
// to the next row and with the current row's grade, to be typed over.
void PointsDialog::insert_row() {
    const int current = table_->currentRow();
    const int row = current < 0 ? table_->rowCount() : current + 1;
    QString position;
    QString grade = QStringLiteral("0");
    if (current >= 0) {
        position = text_of(table_, current, 0);
        grade = text_of(table_, current, 1);
        double here = 0.0;
        double next = 0.0;
        if (row < table_->rowCount() &&
            text_read_real(text_of(table_, current, 0).toStdString(), &here) &&
            text_read_real(text_of(table_, row, 0).toStdString(), &next)) {
            position = number_text((here + next) / 2.0);
        }
    }
    deviation_->clear();
    table_->insertRow(row);
    table_->setItem(row, 0, new QTableWidgetItem(position));
    table_->setItem(row, 1, new QTableWidgetItem(grade));
    table_->setCurrentCell(row, 0);
    table_->setFocus();
}

void PointsDialog::remove_row() {
    const int current = table_->currentRow();
    if (current < 0) {
        return;
    }
    deviation_->clear();
    table_->removeRow(current);
    table_->setCurrentCell(std::min(current, table_->rowCount() - 1), 0);
    table_->setFocus();
}

void PointsDialog::shape_chosen() {
    const auto kind = kShapeKinds[static_cast<std::size_t>(std::max(0, shape_->currentIndex()))];
    const ShapeInfo& info = shape_info(kind);
    const std::vector<double> defaults = shape_defaults(kind, *variable_);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const bool used = i < info.labels.size();
        labels_[i]->setVisible(used);
        values_[i]->setVisible(used);
        if (used) {
            labels_[i]->setText(QString::fromUtf8(info.labels[i]) + QStringLiteral(":"));
            values_[i]->setText(number_text(defaults[i]));
        }
    }
    count_label_->setVisible(info.curved);
    count_->setVisible(info.curved);
    deviation_->clear();
}

void PointsDialog::insert_shape() {
    const auto kind = kShapeKinds[static_cast<std::size_t>(std::max(0, shape_->currentIndex()))];
    const ShapeInfo& info = shape_info(kind);
    const Window owner = owner_handle(parentWidget());
    std::vector<double> params;
    for (std::size_t i = 0; i < info.labels.size(); ++i) {
        double v = 0.0;
        if (!text_read_real(field_text(values_[i]), &v)) {
            values_[i]->setFocus();
            values_[i]->selectAll();
            error_box(owner, kErrText,
                      (std::string(info.labels[i]) + ": Der Wert ist keine Zahl.").c_str());
            return;
        }
        params.push_back(v);
    }
    const ShapeResult shape = shape_points(kind, params, count_->value(), *variable_, grade_levels);
    if (!shape.ok) {
        error_box(owner, kErrText, shape.message.c_str());
        return;
    }
    fill(point_rows(*variable_, shape.points, grade_levels));
    if (shape.deviation >= 0.0) {
        deviation_->setText(QString::asprintf("%d Punkte, größte Abweichung %.2f %%",
                                              static_cast<int>(shape.points.size()),
                                              100.0 * shape.deviation));
    } else {
        deviation_->clear();
    }
}

void PointsDialog::accept() {
    // A cell still being typed into is taken as it stands.
    if (table_->isAncestorOf(QApplication::focusWidget())) {
        ok_->setFocus();
    }
    const PointTableCheck check = point_table_read(*variable_, grade_levels, rows(), &points_);
    if (check.fault != PointTableFault::none) {
        if (check.row >= 0) {
            table_->setCurrentCell(check.row, std::max(0, check.column));
        }
        error_box(owner_handle(parentWidget()), kErrText,
                  point_table_message(*variable_, check).c_str());
        return;
    }
    QDialog::accept();
}

bool points_dialog(QWidget* owner, Member* member, std::vector<MBPoint>* points) {
    if (member == nullptr || member->variable == nullptr) {
        return false;
    }
    PointsDialog dialog(owner, member);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    *points = dialog.points();
    return true;
}
