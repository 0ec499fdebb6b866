/*
 * Turns the nodes' stored positions and sizes into boxes, connection lines and hit tests, all in
 * integer plan pixels. plan_size_nodes writes the sizes into the nodes; the functions after it
 * read those stored values and do not work them out again, so it has to run first, and again after
 * cw or ch changes or a node's type does. No state is kept here besides the node fields.
 */
#include "ruleeditors/plan_geometry.h"

#include "model/ruleset.h"

QSize node_box_size(const FuzzyOp* node, int cw, int ch) {
    if (node->kind == NODE_ATTRIBUTE) {
        return {22 * cw, 3 * ch};
    }
    if (node->op_type == OP_WEIGHT) {
        return {7 * cw, 2 * ch};
    }
    if (node->op_type >= 0 && node->op_type < kOpTypeCount) {
        return {5 * cw, 2 * ch};
    }
    // Unknown: as it was, so a box read from a file keeps its size; without
    // one it would be a node nobody can see or click.
    if (node->box_width > 0 && node->box_height > 0) {
        return {node->box_width, node->box_height};
    }
    return {5 * cw, 2 * ch};
}

void plan_size_nodes(RuleSet* rule_set, int cw, int ch) {
    if (!rule_set) {
        return;
    }
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        const QSize size = node_box_size(n, cw, ch);
        n->box_width = static_cast<std::int16_t>(size.width());
        n->box_height = static_cast<std::int16_t>(size.height());
    }
}

QRect node_rect(const FuzzyOp* node) {
    return {node->col, node->row, node->box_width, node->box_height};
}

int node_middle_y(const FuzzyOp* node, int ch) {
    // The extra ch / 4 hits the middle of the frame, not of the box. With ch = 16, an attribute
    // box 48 high at row 100 gives 100 + 24 + 4 = 128, and its frame runs from 108 to 148.
    return node->row + node->box_height / 2 + (node->kind == NODE_ATTRIBUTE ? ch / 4 : 0);
}

bool in_right_half(const FuzzyOp* node, QPoint p) {
    return p.x() - node->col >= node->box_width / 2;
}

bool in_left_half(const FuzzyOp* node, QPoint p) {
    return p.x() - node->col <= node->box_width / 2;
}

std::vector<PlanLine> plan_lines(const RuleSet* rule_set, int ch) {
    std::vector<PlanLine> lines;
    if (!rule_set) {
        return lines;
    }
    auto source_end = [ch](const FuzzyOp* s) {
        return QPoint(s->col + s->box_width, node_middle_y(s, ch));
    };
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (n->kind == NODE_OPERATOR) {
            int count = 0;
            for (const FuzzyOp* in : objlist_items<FuzzyOp>(n->inputs)) {
                // Counted beforehand because the spacing depends on the total. Two inputs on a box
                // 32 high meet it at 32 / 3 = 10 and 64 / 3 = 21 below its top.
                count += in->rule_set == rule_set;
            }
            int i = 0;
            for (const FuzzyOp* in : objlist_items<FuzzyOp>(n->inputs)) {
                if (in->rule_set != rule_set) {
                    continue;
                }
                ++i;
                lines.push_back(
                    {QPoint(n->col, n->row + i * n->box_height / (count + 1)), source_end(in)});
            }
        } else if (n->kind == NODE_ATTRIBUTE && n->role == ROLE_OUTPUT && n->member) {
            const QPoint from(n->col, n->row + n->box_height / 2 + ch / 4);
            for (const FuzzyOp* s : objlist_items<FuzzyOp>(n->member->sources)) {
                if (s->rule_set == rule_set) {
                    lines.push_back({from, source_end(s)});
                }
            }
        }
    }
    return lines;
}

FuzzyOp* plan_node_at(const RuleSet* rule_set, QPoint p) {
    if (!rule_set) {
        return nullptr;
    }
    FuzzyOp* hit = nullptr;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
        if (node_rect(n).contains(p)) {
            // No early return: a later node covers an earlier one, so the last match wins.
            hit = n;
        }
    }
    return hit;
}
