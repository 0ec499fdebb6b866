/*
 * Derives boxes, connection lines, hit tests and snapping from the net_x and net_y of the model
 * objects and the cell size, and stores nothing itself. net_symbol_rect is the common base:
 * net_symbol_at and net_extent both go through it, and net_link_for_line resolves the two ends of
 * a drawn line through net_symbol_at. The functions only read the project, and a null project
 * yields no lines and an empty extent.
 */
#include "rulenet/net_geometry.h"

#include <algorithm>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// Integer division rounding towards minus infinity, so that positions left
// of or above the origin snap to their nearest multiple too.
int floor_div(int a, int b) {
    // C++ division truncates towards zero, so a remainder with differing signs needs one less: -1
    // / 8 gives 0 here and becomes -1.
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int snap_axis(int value, int unit) {
    // ch / 2 is 0 for a cell one pixel high; without this branch the division below would be by
    // zero.
    if (unit <= 0) {
        return std::clamp(value, 0, kNetScrollMax);
    }
    // Adding half a unit before rounding down gives the nearest multiple: with unit 8, 11 becomes
    // 8 and 12 becomes 16.
    const int snapped = floor_div(value + unit / 2, unit) * unit;
    // The upper bound is the last multiple inside the range, so clamping cannot leave the grid:
    // unit 10 ends at 8190, not 8191.
    return std::clamp(snapped, 0, (kNetScrollMax / unit) * unit);
}

}  // namespace

QSize net_variable_size(int cw, int ch) {
    return {26 * cw, 2 * ch};
}

QSize net_ruleset_size(int cw, int ch) {
    return {15 * cw, 7 * ch};
}

QRect net_symbol_rect(NetSymbol symbol, int cw, int ch) {
    if (symbol.variable) {
        return {QPoint(symbol.variable->net_x, symbol.variable->net_y), net_variable_size(cw, ch)};
    }
    if (symbol.rule_set) {
        return {QPoint(symbol.rule_set->net_x, symbol.rule_set->net_y), net_ruleset_size(cw, ch)};
    }
    return {};
}

QLine net_input_line(const Variable* variable, const RuleSet* rule_set, int d, int n, int cw,
                     int ch) {
    // Multiplying before dividing keeps the rounding error below one pixel: with ch 16 and n 2 the
    // ends lie 26 and 53 below net_y.
    return {variable->net_x + 26 * cw, variable->net_y + ch, rule_set->net_x,
            rule_set->net_y + d * 5 * ch / (n + 1)};
}

QLine net_output_line(const Variable* variable, const RuleSet* rule_set, int cw, int ch) {
    return {rule_set->net_x + 15 * cw, rule_set->net_y + 5 * ch / 2, variable->net_x,
            variable->net_y + ch};
}

std::vector<NetLine> net_lines(const Project* project, int cw, int ch) {
    std::vector<NetLine> lines;
    if (!project) {
        return lines;
    }
    for (const RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
        const int n = objlist_count(r->inputs);
        int d = 0;
        for (const Variable* v : objlist_items<Variable>(r->inputs)) {
            lines.push_back({v, r, net_input_line(v, r, ++d, n, cw, ch)});
        }
        for (const Variable* v : objlist_items<Variable>(r->outputs)) {
            lines.push_back({v, r, net_output_line(v, r, cw, ch)});
        }
    }
    return lines;
}

QPoint net_snap(QPoint position, int cw, int ch) {
    return {snap_axis(position.x(), cw), snap_axis(position.y(), ch / 2)};
}

NetSymbol net_symbol_at(const Project* project, QPoint at, int cw, int ch, NetSymbol top) {
    // Tested before the project, so a given top symbol is found even with a null project.
    if (top && net_symbol_rect(top, cw, ch).contains(at)) {
        return top;
    }
    if (!project) {
        return {};
    }
    NetSymbol found;
    // The last one in list order lies on top.
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (net_symbol_rect({v, nullptr}, cw, ch).contains(at)) {
            found = {v, nullptr};
        }
    }
    // Runs after the variables and overwrites their hit, which puts rule sets above variables.
    for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
        if (net_symbol_rect({nullptr, r}, cw, ch).contains(at)) {
            found = {nullptr, r};
        }
    }
    return found;
}

NetLink net_link_for_line(const Project* project, QPoint from, QPoint to, int cw, int ch,
                          NetSymbol top) {
    const NetSymbol a = net_symbol_at(project, from, cw, ch, top);
    const NetSymbol b = net_symbol_at(project, to, cw, ch, top);
    if (!a || !b || a == b) {
        return {};
    }
    // The end that lies on the rule set decides the role.
    QPoint on_rule_set;
    NetLink link;
    if (a.variable && b.rule_set) {
        link = {a.variable, b.rule_set, false};
        on_rule_set = to;
    } else if (a.rule_set && b.variable) {
        link = {b.variable, a.rule_set, false};
        on_rule_set = from;
    } else {
        return {};
    }
    // The exact middle already counts as output: with cw 8 the limit is 60, so offset 59 makes an
    // input and 60 an output.
    link.as_input = on_rule_set.x() < link.rule_set->net_x + 15 * cw / 2;
    return link;
}

QRect net_extent(const Project* project, int cw, int ch) {
    QRect extent;
    if (!project) {
        return extent;
    }
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        extent |= net_symbol_rect({v, nullptr}, cw, ch);
    }
    for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
        extent |= net_symbol_rect({nullptr, r}, cw, ch);
    }
    return extent;
}
