#pragma once
// The rule net's geometry in pixels of a character cell (cw, ch), without a
// widget: the boxes of the symbols, the connection lines, which symbol lies
// under a point, the snapping of a dropped symbol and the line that decides
// a connection. Positions are canvas coordinates: the objects' `net_x`,
// `net_y`, independent of how far a view is scrolled (a view subtracts its
// scroll offset when it paints and adds it to the mouse position).

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

struct Project;
struct RuleSet;
struct Variable;

// The scroll range of the canvas, 0 .. kNetScrollMax on both axes.
constexpr int kNetScrollMax = 8191;

// 26 cw x 2 ch.
QSize net_variable_size(int cw, int ch);
// 15 cw x 7 ch: the triangle in the top 5 ch, the name under it.
QSize net_ruleset_size(int cw, int ch);

// A symbol of the net: the object it shows (at most one of the two set).
struct NetSymbol {
    Variable* variable = nullptr;
    RuleSet* rule_set = nullptr;

    explicit operator bool() const { return variable || rule_set; }
    bool operator==(const NetSymbol&) const = default;
};

// The symbol's box at its object's position; empty for no symbol.
QRect net_symbol_rect(NetSymbol symbol, int cw, int ch);

// The line of input number `d` (1 .. n) of `rule_set`: from the middle of
// the variable symbol's right edge to the rule set's left edge, the n inputs
// spread evenly over its 5 ch (y = net_y + d * 5 ch / (n + 1)).
QLine net_input_line(const Variable* variable, const RuleSet* rule_set, int d, int n, int cw,
                     int ch);
// The line of an output: from the tip of the triangle to the middle of the
// variable symbol's left edge.
QLine net_output_line(const Variable* variable, const RuleSet* rule_set, int cw, int ch);

// Every connection line of the project: the inputs of each rule set in the
// order of its `inputs`, then its outputs.
struct NetLine {
    const Variable* variable;
    const RuleSet* rule_set;
    QLine line;
};
std::vector<NetLine> net_lines(const Project* project, int cw, int ch);

// A dropped symbol's position snapped: x to the nearest multiple of cw, y to
// the nearest multiple of ch / 2 (halves round up), kept inside
// 0 .. kNetScrollMax so that scrolling can always reach it.
QPoint net_snap(QPoint position, int cw, int ch);

// The symbol under `at`: `top` first (the active symbol lies above the
// others), then the rule sets and the variables, the later ones above the
// earlier ones. None on empty canvas.
NetSymbol net_symbol_at(const Project* project, QPoint at, int cw, int ch, NetSymbol top = {});

// What a line drawn with the connection tool from `from` to `to` asks for:
// a variable and a rule set, and whether the variable becomes an input (the
// end on the rule set lies left of its middle) or an output. `variable` is
// null when the line asks for nothing: an end on empty canvas, both ends on
// one symbol, two variables or two rule sets.
struct NetLink {
    Variable* variable = nullptr;
    RuleSet* rule_set = nullptr;
    bool as_input = false;
};
NetLink net_link_for_line(const Project* project, QPoint from, QPoint to, int cw, int ch,
                          NetSymbol top = {});

// The extent of the whole diagram: the union of every symbol's box (and so
// of every line); empty for a project without objects.
QRect net_extent(const Project* project, int cw, int ch);
