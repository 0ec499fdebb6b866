/*
 * Decides what a line drawn between two plan nodes means and carries it out on the node graph.
 * plan_line checks the locks, lets plan_line_edge turn the two nodes and points into a directed
 * edge, then removes or makes that edge depending on nodes_joined. The halves come from the stored
 * box sizes, so the nodes must have been sized before a line is judged.
 */
#include "ruleeditors/plan_rules.h"

#include "model/graph.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "ruleeditors/plan_geometry.h"
#include "shell/commands.h"

using model_graph::has;
using model_graph::is_operator;
using model_graph::is_output_attribute;

namespace {

bool is_input(const FuzzyOp* n) {
    return n->kind == NODE_ATTRIBUTE && n->role == ROLE_INPUT;
}

// Whether the edge source -> target exists.
bool has_edge(const FuzzyOp* source, const FuzzyOp* target) {
    if (has(target->inputs, source)) {
        return true;
    }
    // The edges into an output attribute may be held in its member's sources instead of the node's
    // own inputs, so both lists count.
    return is_output_attribute(target) && target->member && has(target->member->sources, source);
}

}  // namespace

int next_plan_tool(int tool) {
    if (tool < CMD_DRAW_CONNECTION || tool >= CMD_DRAW_WEIGHTING) {
        return CMD_DRAW_CONNECTION;
    }
    return tool + 1;
}

bool nodes_joined(const FuzzyOp* a, const FuzzyOp* b) {
    return a && b && (has_edge(a, b) || has_edge(b, a));
}

PlanEdge plan_line_edge(FuzzyOp* start, QPoint from, FuzzyOp* end, QPoint to) {
    if (!start || !end || start == end) {
        return {};
    }
    const bool s_right = in_right_half(start, from);
    const bool s_left = in_left_half(start, from);
    const bool e_right = in_right_half(end, to);
    const bool e_left = in_left_half(end, to);
    const PlanEdge forward{start, end};
    const PlanEdge backward{end, start};
    if (is_input(start)) {
        if ((is_operator(end) || is_output_attribute(end)) && s_right && e_left) {
            return forward;
        }
        return {};
    }
    if (is_operator(start)) {
        if (is_input(end)) {
            return s_left && e_right ? backward : PlanEdge{};
        }
        if (is_operator(end)) {
            if (s_right && e_left) {
                return forward;
            }
            // The middle column belongs to both halves and counts as right here. On an operator 40
            // wide at col 100, a line to the far right half of another operator is refused from x
            // = 120 but runs backward from x = 119.
            const bool strictly_left = s_left && !s_right;
            return strictly_left && e_right ? backward : PlanEdge{};
        }
        if (is_output_attribute(end)) {
            return s_right && e_left ? forward : PlanEdge{};
        }
        return {};
    }
    if (is_output_attribute(start) && (is_input(end) || is_operator(end)) && s_left && e_right) {
        return backward;
    }
    return {};
}

LineOutcome plan_line(RuleSet* rule_set, FuzzyOp* start, QPoint from, FuzzyOp* end, QPoint to) {
    // Without a rule set there are no locks to report, and the line ends as Refused below.
    const std::uint8_t locks = rule_set ? effective_locks(rule_set) : 0;
    if (locks & RS_LOCK_RULES) {
        return LineOutcome::Locked;
    }
    const PlanEdge edge = plan_line_edge(start, from, end, to);
    // plan_line_edge fills both ends or neither, so testing the source also covers the target.
    // Both nodes must belong to this rule set.
    if (!rule_set || !edge.source || edge.source->rule_set != rule_set ||
        edge.target->rule_set != rule_set) {
        return LineOutcome::Refused;
    }
    // Joined is tested in both directions, so a line drawn against an existing edge comes here too
    // and cannot add the reverse edge.
    if (nodes_joined(edge.source, edge.target)) {
        if (locks & RS_LOCK_REMOVE) {
            return LineOutcome::Locked;
        }
        return node_unlink(edge.target, edge.source) == MODEL_OK ? LineOutcome::Removed
                                                                 : LineOutcome::Refused;
    }
    return node_link(edge.target, edge.source) == MODEL_OK ? LineOutcome::Made
                                                           : LineOutcome::Refused;
}
