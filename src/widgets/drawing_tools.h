#pragma once
// The drawing tools (commands 40 ... 49) that the rule net, the network
// plan and the rule matrix share: the operator each places, the sign that
// stands for an operator, and the cursors. A cursor is a cross-hair whose
// centre is the hot spot, with the tool's sign beside it ("AndCursor" "&",
// "OrCursor" "≥1", "AvgCursor" "∅", "MultCursor" "∗", "AddCursor" "+",
// "GammaCursor" "γ", "WeightCursor" "w", "LineCursor" a line, and for the
// rule net's variable and rule-set tools a small box); drawn by us, made
// once.

#include <QCursor>
#include <QString>
#include <cstdint>

#include "widgets/tool_commands.h"

// The op_type a tool places (43 AND, 44 OR, 45 average, 46 product, 47
// sum, 48 gamma, 49 weighting); -1 for any other command.
std::int16_t tool_op_type(int command);

// The sign of an operator: AND "&", OR "≥1", average "∅", product "∗", sum
// "+", gamma "γ"; empty for a weighting (it shows its factor) and unknown
// types.
QString operator_sign(std::int16_t op_type);

// The cursor of a tool command; the arrow for any other number.
QCursor tool_cursor(int command);
