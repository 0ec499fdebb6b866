#pragma once
// The canvas of the rule net ("ORB:RuleNetEdit"): the scrolled area in which
// the symbols of the project's variables and rule sets lie, with the tools
// of the "&Zeichnen" popup. With the tool "&Variable" (40) or "&Regelmenge"
// (41) a click on empty canvas creates an object there; a press on a symbol
// makes it the active one and drags it (snapped when dropped), with Shift a
// variable is copied and the copy dragged. With "&Verbindung" (42) a line
// drawn from a symbol to another connects or disconnects. A double click
// opens a symbol's editor, a right double click its dialog, the Delete key
// deletes the active symbol, a right click on empty canvas goes to the next
// tool. The canvas paints with rule_net_picture.h; the rules are those of
// net_geometry.h and net_rules.h.
//
// Scrolling moves the view only: the objects keep their positions, which
// are canvas coordinates of the unscrolled canvas.

#include <cstdint>

#include "platform/window.h"
#include "rulenet/net_geometry.h"
#include "widgets/grid_canvas.h"

class OrbWindow;
struct Project;

class RuleNetCanvas : public GridCanvas {
    Q_OBJECT
  public:
    // The canvas of `project` inside `owner`, the rule-net window, whose
    // handle owns the boxes and receives UM_NET_DISCARD_COPY.
    RuleNetCanvas(Project* project, OrbWindow* owner);

    // The current tool: 40, 41 or 42 (40 at the start).
    int tool() const { return tool_; }
    // Sets the tool and its check mark in the menu; other numbers are
    // ignored.
    void set_tool(int tool);
    // Shows or takes away the check mark of the current tool.
    void show_check_mark(bool shown);

    NetSymbol active_symbol() const { return active_; }
    bool copy_pending() const { return copy_pending_; }
    bool connecting() const { return connecting_; }

    // Follows the activation of the rule-net window: the active symbol is
    // shown active only while the window is (and no line is being drawn).
    // A click that activates the window is no click into the canvas: a
    // press that reached the top-level window while this one was inactive,
    // or one in the same round of the event loop as the activation, and its
    // release, are swallowed.
    void set_window_active(bool active);
    // Drops a cancelled copy: no symbol active, the copy out of the
    // project and freed.
    void discard_copy(Variable* copy);
    // Forgets the project (the window is being destroyed).
    void detach();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int cw() const;
    int ch() const;
    QPoint canvas_point(const QMouseEvent* event) const;
    void set_active(NetSymbol symbol);
    void create_at(QPoint at);
    void start_drag(const QMouseEvent* event);
    void drag_to(const QMouseEvent* event);
    void finish_drag(const QMouseEvent* event);
    void finish_connection(QPoint to);
    void edit(NetSymbol symbol);
    void edit_variable(Variable* variable);
    void edit_ruleset(RuleSet* rule_set);
    void delete_active();
    void update_cursor(QPoint at);
    void bring_window_to_top();

    Project* project_;
    OrbWindow* owner_;
    int tool_ = 40;
    bool window_active_ = true;
    NetSymbol active_;
    bool connecting_ = false;
    QPoint connect_from_;
    QPoint connect_to_;
    // The symbol being dragged, the mouse's last screen position and where
    // the symbol started; it moves once the mouse has gone the platform's
    // drag distance from where it was pressed.
    NetSymbol drag_;
    QPoint drag_ref_;
    QPoint drag_start_;
    QPoint drag_press_;
    bool drag_moved_ = false;
    bool copy_pending_ = false;
    bool just_activated_ = false;
    bool swallow_release_ = false;
    // The time stamp of the last press the top-level window received while
    // this window was inactive: the press the canvas then gets is that one.
    std::uint64_t inactive_press_time_ = 0;
    bool inactive_press_ = false;
};
