#pragma once
// The picture of the rule net: every connection line and every symbol of a
// project, painted with a QPainter in canvas coordinates (cw, ch the
// character cell the diagram is laid out in). The rule-net window paints
// its canvas with it, translated by its scroll offset; the printed overview
// page paints it scaled onto the paper.

#include <QPoint>

#include "rulenet/net_geometry.h"

class QPainter;
struct Project;
struct RuleSet;
struct Variable;

// Lines first (one pixel, black), then the variables and the rule sets in
// list order, `active` last and with the wide frame. The names are written
// in the painter's font. A null project paints nothing.
void paint_rule_net(QPainter& painter, const Project* project, int cw, int ch,
                    NetSymbol active = {});

// The symbols on their own, with the top-left corner at `origin`: a
// variable's frame, the picture of its `kind` (none, input, intermediate,
// output) and its name; a rule set's triangle and its name under it. The
// frame is three pixels wide for the active symbol, else one.
void paint_variable_symbol(QPainter& painter, const Variable* variable, QPoint origin, int cw,
                           int ch, bool active);
void paint_ruleset_symbol(QPainter& painter, const RuleSet* rule_set, QPoint origin, int cw, int ch,
                          bool active);
