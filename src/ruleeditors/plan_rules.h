#pragma once
// The editing rules of the network plan without a window: the drawing
// tools (commands 42 ... 49) and what a connection line between two nodes
// does. The window beeps, shows the error and marks the project modified
// by the outcome.

#include <QPoint>
#include <cstdint>

struct FuzzyOp;
struct RuleSet;

// The tool cycle of the right mouse button: 42 (connection) -> 43 -> ... ->
// 49 -> 42. A number outside 42 ... 49 goes to 42.
int next_plan_tool(int tool);

// The edge a line from point `from` on node S to point `to` on node E
// stands for, by the nodes' roles and the halves of their boxes the points
// lie in (in_right_half / in_left_half): source -> target, or both null
// when the line is refused.
//
//   S input attribute, E operator or output attribute: S right, E left: S -> E
//   S operator, E input attribute:   S left, E right: E -> S
//   S operator, E operator:          S right, E left: S -> E;
//                                    else S strictly left, E right: E -> S
//   S operator, E output attribute:  S right, E left: S -> E
//   S output attribute, E input attribute or operator: S left, E right: E -> S
//   two input or two output attributes, the same node, a null node: refused
struct PlanEdge {
    FuzzyOp* source = nullptr;
    FuzzyOp* target = nullptr;
};
PlanEdge plan_line_edge(FuzzyOp* start, QPoint from, FuzzyOp* end, QPoint to);

enum class LineOutcome {
    Made,     // the edge was made
    Removed,  // the nodes were joined: the edge was removed
    Refused,  // beep, nothing changed
    Locked,   // error 52, nothing changed
};

// Carries out a line from `from` on `start` to `to` on `end` (null: the
// background) in R. The rule set's lock bits (with the global mask)
// decide first: RS_LOCK_RULES refuses every line, RS_LOCK_REMOVE the
// removal of an edge. Nodes already joined (in either direction) lose the
// edge of plan_line_edge, otherwise it is made; node_link and node_unlink
// decide the rest (any status but 0 refuses).
LineOutcome plan_line(RuleSet* rule_set, FuzzyOp* start, QPoint from, FuzzyOp* end, QPoint to);

// Whether an edge joins a and b in either direction: operator inputs, or
// the sources of an output attribute's member.
bool nodes_joined(const FuzzyOp* a, const FuzzyOp* b);
