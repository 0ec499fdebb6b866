#pragma once
// The scrolled canvas of the rule net and the network plan: a plan of
// 0 ... `scroll_max` pixels both ways behind two scroll bars that are always
// shown, stepped by one character (char_width, char_height) per line and by
// half the visible size per page, without a frame. What lies on the plan
// keeps its unscrolled plan coordinates; the canvas maps them to the
// viewport and back. The mouse moves are tracked, the canvas takes the
// focus by click and tab.

#include <QAbstractScrollArea>
#include <QPoint>

class GridCanvas : public QAbstractScrollArea {
    Q_OBJECT
  public:
    GridCanvas(int scroll_max, QWidget* parent);

    // The plan point shown at the viewport's top-left.
    QPoint scroll_position() const;
    // Scrolls to a plan position (cut to 0 ... scroll_max).
    void scroll_to(QPoint position);
    // The plan point under a point of the viewport, and back.
    QPoint to_plan(QPoint viewport_point) const { return viewport_point + scroll_position(); }
    QPoint to_viewport(QPoint plan_point) const { return plan_point - scroll_position(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
};
