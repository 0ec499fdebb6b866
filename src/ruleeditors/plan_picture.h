#pragma once
// Paints the network plan of a rule set with a QPainter: the connection
// lines (1-pixel black), then every node's box over them, as the window and
// any other picture of the plan show it.
//
// Attribute nodes: a frame from ch / 2 down to the box's bottom, the
// variable's name over its top edge and the attribute's name inside.
// Operators: a frame over the whole box with the operator's sign ("&",
// "≥1", "∅", "∗", "+") centred in a font ch high; a weighting shows its
// factor ("%1.3lf"), a gamma node "γ" with the value ("%1.2lf") in a
// smaller font in the lower half. The frame is 3 pixels wide for the
// selected node shown as enabled, else 1 pixel, drawn inside the box.

#include <QFont>
#include <QPoint>
#include <QRect>

class QPainter;
class QuietResult;
struct FuzzyOp;
struct RuleSet;

struct PlanPaint {
    int cw = 8;
    int ch = 16;
    QPoint scroll;                  // the plan point at the painter's origin
    QRect exposed;                  // the part to paint, in painter coordinates
    const FuzzyOp* bold = nullptr;  // the node drawn with the wide frame
    QFont font;                     // the window's font (names, factors)
    // The grades to write at the nodes (activity_marks.h: plan_grade_rect),
    // null for none.
    const QuietResult* activity = nullptr;
};

// Paints the lines and nodes of R that meet `exposed`, and with `activity`
// each node's grade on a tag of its strength. The painter's background (the
// plan's white) is not filled here.
void paint_plan(QPainter& painter, const RuleSet* rule_set, const PlanPaint& how);

// Paints one node's box with its top left corner at the painter's origin.
void paint_plan_node(QPainter& painter, const FuzzyOp* node, bool bold, const PlanPaint& how);
