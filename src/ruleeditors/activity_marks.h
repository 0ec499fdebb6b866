#pragma once
// How the rule views mark the firing grades at the present inputs, without
// widgets: the fill a grade gives, the grade as written, which grade
// belongs to which matrix cell and table row, and where the table's grade
// column and the plan's grade tags stand. The views paint what these
// compute from one quiet evaluation (activity_feed.h).

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "model/variable.h"

class QuietResult;
class RuleMatrix;
struct FuzzyOp;
struct RuleTableLayout;
struct RuleTableRow;

// The fill under a cell's sign or behind a written grade: one warm hue,
// transparent for 0 and from a light tint for the faintest grade to a
// strong one (still under black text) for the full scale.
int activity_alpha(Grade grade, Grade full_scale);
QColor activity_fill(Grade grade, Grade full_scale);

// A grade as the views write it: on the engine's scale, as the window
// "Regelaktivität" lists it.
QString activity_text(Grade grade);

// The grade of each cell's rule, row by row (n × n), 0 for a cell without
// one: what its concluding node (the weighting, if any) fires with.
std::vector<Grade> matrix_cell_grades(const RuleMatrix& matrix, const QuietResult& result);

// The grade of each row's rule, in the rows' order.
std::vector<Grade> rule_table_grades(const std::vector<RuleTableRow>& rows,
                                     const QuietResult& result);

// The grade the plan writes at a node: an output attribute's the grade its
// attribute is concluded with (the node's own is not formed), every other
// node's the one the evaluation gave it.
Grade plan_node_grade(const QuietResult& result, const FuzzyOp* node);

// The table's column "Grad", right of the outputs: its width in average
// characters, and its cell in the row whose top is `top`.
constexpr int kRuleTableGradeChars = 6;
QRect rule_table_grade_cell(const RuleTableLayout& layout, int top);

// Where a node's grade is written in the plan (plan coordinates), `text`
// large: an attribute's in the top line of its box, right of the
// variable's name; an operator's on a tag standing on the box's top edge,
// right-aligned with it.
QRect plan_grade_rect(const FuzzyOp* node, QSize text, int cw, int ch);
