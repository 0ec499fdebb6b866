#pragma once
// The rule table of a rule set ("ORB:RuleTable"), an MDI child: read-only,
// one row per rule under a header, as many rows as the window holds (fifteen
// when it opens) with a scroll bar when there are more; Home, End, Page Up,
// Page Down and the wheel move by pages, the arrow keys by rows. An attribute or variable about to
// be deleted, or connections about to change, close it; renames repaint it.

#include <QSize>

#include "ruleeditors/rule_set_view.h"
#include "ruleeditors/rule_table_picture.h"

class QMdiArea;
class QScrollBar;
struct Project;
struct RuleSet;

class RuleTableWindow : public RuleSetView {
    Q_OBJECT
  public:
    explicit RuleTableWindow(RuleSet* rule_set);

    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    MenuKind menu_kind() const override;
    void on_destroy() override;
    QSize sizeHint() const override;
    // The column of the rules' firing grades comes and goes with the
    // activity shown (activity_feed.h).
    void activity_changed() override;
    bool grade_column() const;

    RuleSet* rule_set() const { return rule_set_; }
    QScrollBar* scroll_bar() const { return scroll_; }
    const RuleTableMetrics& metrics() const { return metrics_; }
    // The table's top left corner in the window.
    QPoint table_origin() const;
    // The index of the rule in the first body row.
    int first_rule() const;
    // The body rows the window holds.
    int visible_rows() const { return visible_rows_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void update_scroll();
    void place_scroll();
    int grade_column_width() const;

    RuleSet* rule_set_;
    QFont font_;
    RuleTableMetrics metrics_;
    QScrollBar* scroll_;
    int visible_rows_ = kRuleTableVisibleRows;
    bool placed_grade_column_ = false;  // the scroll bar stands right of it
};

// The registry's factory for edit_mode 4.
OrbWindow* create_rule_table_window(QMdiArea* client, Project* project, RuleSet* rule_set);
