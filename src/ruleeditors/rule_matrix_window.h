#pragma once
// The rule matrix of a rule set ("RuleMatrix"), an MDI child: the column
// and row variables and the output in drop-down lists, the output's
// attributes in a list, one selector per other input ("nicht beachten" or
// one of its attributes), and the n × n cells of the rules, which the tools
// 43 to 49 of its menu create, change, weight and remove. It follows the
// notifications about the attributes and variables of its rule set. A
// matrix larger than its window scrolls both ways (scroll bars, wheel).

#include <QSize>
#include <functional>
#include <memory>
#include <vector>

#include "model/variable.h"
#include "ruleeditors/matrix_layout.h"
#include "ruleeditors/rule_matrix.h"
#include "ruleeditors/rule_set_view.h"

class QComboBox;
class QListWidget;
class QScrollBar;
class QMdiArea;
struct Member;
struct ObjList;
struct Project;
struct Variable;
struct RuleSet;

class RuleMatrixWindow : public RuleSetView {
    Q_OBJECT
  public:
    // The window of `rule_set`; model() is invalid when it could not be
    // made (the factory then opens nothing).
    explicit RuleMatrixWindow(RuleSet* rule_set);
    ~RuleMatrixWindow() override;

    // WM_COMMAND 43..49 and the notifications about attributes and
    // variables.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    MenuKind menu_kind() const override;
    bool handles_command(int command) const override;
    void on_destroy() override;
    QSize sizeHint() const override;
    // Repaints the cells.
    void activity_changed() override;

    RuleMatrix& model() { return *matrix_; }
    const MatrixLayout& layout() const { return layout_; }
    int tool() const { return tool_; }
    QComboBox* col_combo() const { return col_combo_; }
    QComboBox* row_combo() const { return row_combo_; }
    QComboBox* out_combo() const { return out_combo_; }
    QListWidget* out_list() const { return out_list_; }
    QComboBox* selector(int i) const;
    QScrollBar* horizontal_bar() const { return hbar_; }
    QScrollBar* vertical_bar() const { return vbar_; }
    // Where the matrix's point (0, 0) stands in the window.
    QPoint origin() const;

    // The dialogs a click opens (the weight and gamma dialogs; tests may
    // replace them).
    MatrixDialogs dialogs;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void on_mdi_activate(bool active) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void set_tool(int tool);
    void check_tool(bool checked);
    void fill_variable_combo(QComboBox* combo, const ObjList* variables, Variable* keep);
    void fill_out_list(Member* keep);
    void fill_selector(int i);
    void build_selectors();
    void apply_axis_rule();
    void relayout();
    void place_children();
    // The scroll bars for the part of the matrix the window does not hold.
    void update_bars();
    // A rectangle of the matrix in window coordinates.
    QRect shown(const QRect& r) const { return r.translated(origin()); }
    // The whole picture again: selectors, lists, size, cells.
    void refresh(const Variable* leaving = nullptr, const Member* leaving_member = nullptr);
    void repaint_cells(const std::vector<CellIndex>& cells);
    void on_axis_changed();
    void on_output_variable_changed();
    void on_output_changed();
    void on_selector_changed(int i);
    Variable* combo_variable(const QComboBox* combo) const;
    void paint_headers(QPainter& p);
    void paint_grid(QPainter& p);
    // `grade`: its rule's firing grade to shade it with, 0 for none.
    void paint_cell(QPainter& p, int i, int j, Grade grade);

    RuleSet* rule_set_;
    std::unique_ptr<RuleMatrix> matrix_;
    MatrixLayout layout_;
    int tool_ = 43;
    QComboBox* col_combo_ = nullptr;
    QComboBox* row_combo_ = nullptr;
    QComboBox* out_combo_ = nullptr;
    QListWidget* out_list_ = nullptr;
    std::vector<QComboBox*> selectors_;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    bool filling_ = false;
    // While refreshing for a deletion: what is about to go, left out of
    // the lists.
    const Variable* leaving_variable_ = nullptr;
    const Member* leaving_member_ = nullptr;
};

// The registry's factory for edit_mode 2.
OrbWindow* create_rule_matrix_window(QMdiArea* client, Project* project, RuleSet* rule_set);
