#pragma once
// The geometry of the network plan in pixels of the character cell (cw,
// ch): the size of each node's box, the connection lines, the vertical
// middle where a line meets a node, the halves of a box that decide a
// line's direction, and which node a point falls on. Positions are plan
// coordinates: a node's box stands at (col, row), independent of where the
// plan is scrolled to. Plain functions, so the rules are tested without a
// window.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

struct FuzzyOp;
struct RuleSet;

// The box of a node by its kind: an attribute node 22 cw x 3 ch; an
// operator 5 cw x 2 ch, a weighting 7 cw x 2 ch. An operator of unknown
// type keeps the size it has, and gets the operator size when it has none.
QSize node_box_size(const FuzzyOp* node, int cw, int ch);

// Writes node_box_size into box_width and box_height of every node of R.
void plan_size_nodes(RuleSet* rule_set, int cw, int ch);

// The node's box: (col, row), box_width x box_height.
QRect node_rect(const FuzzyOp* node);

// Where lines meet a node: row + box_height / 2, and ch / 4 lower for an
// attribute node, whose frame starts ch / 2 below its box.
int node_middle_y(const FuzzyOp* node, int ch);

// The halves of a node's box for a point: the right half (the output side)
// from the middle on, the left half (the input side) up to the middle, so
// the middle itself lies in both.
bool in_right_half(const FuzzyOp* node, QPoint p);
bool in_left_half(const FuzzyOp* node, QPoint p);

// One connection line, drawn from `from` (the consumer's left edge) to `to`
// (the source's right edge at its middle).
struct PlanLine {
    QPoint from;
    QPoint to;
};

// Every line of R, in node order: for an operator with n inputs of R, the
// i-th (1 ... n) leaves its left edge at row + i * box_height / (n + 1);
// for an output attribute, one per source of its member in R, leaving its
// left edge at row + box_height / 2 + ch / 4. Divisions truncate.
std::vector<PlanLine> plan_lines(const RuleSet* rule_set, int ch);

// The node whose box holds the point; where boxes overlap, the one painted
// last (the later in R's nodes). Null on the background.
FuzzyOp* plan_node_at(const RuleSet* rule_set, QPoint p);

// The extent of the plan: the plan's scroll range, 0 ... 8191 in both
// directions.
constexpr int kPlanScrollMax = 8191;
