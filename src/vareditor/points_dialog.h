#pragma once
// The dialog "Punkte...": the points of one attribute as a table of
// numbers (position in the variable's units, grade 0 ... 1), editable, with
// rows to insert and remove, and the ready-made shapes that fill the table
// (member_shapes.h). It works on the rows only: the caller writes the points
// read on OK into the model as one edit.
//
// Controls: the table 300, "&Einfügen" 301, "&Entfernen" 302, the shape
// 303, its values 304 ... 307, the number of points of a curve 308,
// "Form &einsetzen" 309, the difference of a curve 310; OK 1, "Abbrechen" 2.

#include <QDialog>
#include <array>
#include <vector>

#include "vareditor/point_table.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class PointsDialog : public QDialog {
    Q_OBJECT
  public:
    // The points of `member`, an attribute of a variable; not owned, must
    // outlive the dialog. The table is read-only when the attribute's
    // points are locked.
    PointsDialog(QWidget* owner, Member* member);

    // The rows as they stand.
    std::vector<PointRow> rows() const;
    // The points read on OK (empty before).
    const std::vector<MBPoint>& points() const { return points_; }

    // OK only for rows the model can hold (point_table_read); otherwise the
    // message of the first fault, the faulty cell selected, and the dialog
    // stays open.
    void accept() override;

  private:
    void fill(const std::vector<PointRow>& rows);
    void insert_row();
    void remove_row();
    void shape_chosen();
    void insert_shape();

    Member* member_;
    Variable* variable_;
    QTableWidget* table_;
    QComboBox* shape_;
    std::array<QLabel*, 4> labels_{};
    std::array<QLineEdit*, 4> values_{};
    QLabel* count_label_;
    QSpinBox* count_;
    QLabel* deviation_;
    QPushButton* ok_ = nullptr;
    std::vector<MBPoint> points_;
};

// Runs the dialog on `member`; true on OK, with the points read in
// `*points` (they hold the model's rules). Changes nothing itself.
bool points_dialog(QWidget* owner, Member* member, std::vector<MBPoint>* points);
