#pragma once
// The scrollable plan of the network plan window ("ORB:RuleEdit"): every
// node of the rule set is a box painted at its position, every edge a
// straight line. The plan scrolls over 0 ... 8191 pixels both ways (line
// steps of cw and ch, page steps of half the visible size); node positions
// stay in plan coordinates, so a plan opened again starts unscrolled with
// the nodes where they were.
//
// The mouse: with an operator tool (43 ... 49) a press on a node selects it
// and drags it, a press on the background and its release place a new
// operator of the tool there; with the connection tool (42) a press and a
// release join two nodes or take their edge away (plan_line), drawing a
// rubber band in between. A right-button release steps the tool
// (next_plan_tool); a double click on the selected weighting or gamma node
// edits its value; Delete removes the selected operator. Every change marks
// the project modified.

#include <cstdint>

#include "platform/window.h"
#include "widgets/grid_canvas.h"

class OrbWindow;
struct FuzzyOp;
struct RuleSet;

class PlanArea : public GridCanvas {
    Q_OBJECT
  public:
    // The plan of `rule_set` (not owned) inside `window`, which handles the
    // boxes and errors shown for it.
    PlanArea(RuleSet* rule_set, OrbWindow* window);

    // The notifications of the rule-set windows (UM_MEMBER_DELETING ...
    // UM_VARIABLE_EDITED) and the commands 42 ... 50.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam);

    int tool() const { return tool_; }
    // Takes tool 42 ... 49, as the menu command does.
    void set_tool(int tool);
    // Activation: the menu shows the tool's check mark, the selected node
    // its wide frame.
    void set_active(bool active);

    // The selected node, null when none (or when it is gone from the rule
    // set).
    FuzzyOp* selected() const;

    // Automatic placement (command 50): back to the top left, every node
    // placed (place_nodes).
    void place_all();
    // Deletes the selected operator (the Delete key).
    void delete_selected();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    bool live(const FuzzyOp* node) const;
    void select(FuzzyOp* node);
    void update_cursor(QPoint viewport_point);
    void update_check_mark(bool checked);
    void left_press(QPoint viewport_point, QPoint global_point);
    void drag_to(QPoint global_point);
    void place_operator(QPoint plan_point);
    void finish_line(QPoint plan_point);
    void forget_member(const void* member);
    void edit_param(FuzzyOp* node);
    // After an edit of the nodes or lines: announced through the view on
    // the project's hub, and the project marked modified.
    void rules_changed();
    Window owner() const;

    RuleSet* rule_set_;
    OrbWindow* window_;
    int tool_;
    FuzzyOp* selected_ = nullptr;
    bool active_ = false;
    // Between UM_VARIABLE_CHANGING and UM_VARIABLE_CHANGED the nodes are
    // being rebuilt: nothing of them is shown or hit.
    bool nodes_hidden_ = false;
    bool pressed_ = false;
    QPoint line_from_;
    QPoint line_to_;
    bool dragging_ = false;
    bool moved_ = false;
    QPoint drag_last_;
};
