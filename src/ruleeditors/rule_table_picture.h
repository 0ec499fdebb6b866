#pragma once
// The picture of a rule set's rule table, painted with any QPainter: the
// table window paints it on the screen, the printed rule-set page on paper.
// A header row ("Nr.", the inputs' names, "Op.", "W", the outputs' names)
// and one row per rule with its number, its input attributes, operator,
// weight and concluded attributes.

#include <QFont>
#include <QPoint>
#include <QSize>

#include <vector>

#include "model/variable.h"
#include "ruleeditors/rule_table.h"

class QPaintDevice;
class QPainter;

// The table's font for the screen: "Arial" at 10 points.
QFont rule_table_font();

// The table's units for `font` on `device` (the screen when null).
RuleTableMetrics rule_table_metrics(const QFont& font, const QPaintDevice* device = nullptr);

// The size of the picture with `rows` body rows; -1 means one per rule.
QSize rule_table_picture_size(const RuleSet* rule_set, const RuleTableMetrics& metrics,
                              int rows = -1);

// Paints the header at `origin` (its top left corner) and below it `rows`
// body rows (-1: one per rule), starting with the rule of index
// `first_rule`; rows past the last rule show their number and empty cells.
// Uses the painter's font, which should be the one `metrics` was taken of.
void paint_rule_table(QPainter& painter, const RuleSet* rule_set, QPoint origin,
                      const RuleTableMetrics& metrics, int first_rule = 0, int rows = -1,
                      RuleNumberForm numbers = RuleNumberForm::window);

// The column "Grad" right of the picture paint_rule_table paints with the
// same arguments: its header cell and in each body row the grade of that
// row's rule (`grades`, one per rule; empty cells past them) on a fill of
// its strength.
void paint_rule_table_grades(QPainter& painter, const RuleSet* rule_set, QPoint origin,
                             const RuleTableMetrics& metrics, const std::vector<Grade>& grades,
                             int first_rule = 0, int rows = -1);
