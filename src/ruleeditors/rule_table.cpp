#include "ruleeditors/rule_table.h"

#include <cstdio>

#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

// Puts each attribute node of `nodes` into the slot of its variable in
// `variables`.
void place(std::vector<const Member*>& columns, const ObjList* nodes, const ObjList* variables) {
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(nodes)) {
        if (n->kind != NODE_ATTRIBUTE || !n->member) {
            continue;
        }
        const int at = objlist_index(variables, n->member->variable);
        if (at >= 0) {
            columns[static_cast<std::size_t>(at)] = n->member;
        }
    }
}

}  // namespace

std::vector<RuleTableRow> rule_table_rows(const RuleSet* rule_set) {
    std::vector<RuleTableRow> rows;
    if (!rule_set) {
        return rows;
    }
    const auto nin = static_cast<std::size_t>(objlist_count(rule_set->inputs));
    const auto nout = static_cast<std::size_t>(objlist_count(rule_set->outputs));
    for_each_rule(rule_set, [&](const FuzzyOp* n) {
        RuleTableRow row{
            static_cast<int>(rows.size()) + 1, n, std::vector<const Member*>(nin), false, 1.0,
            std::vector<const Member*>(nout)};
        place(row.inputs, n->inputs, rule_set->inputs);
        if (const FuzzyOp* weighting = rule_weighting(n)) {
            row.weighted = true;
            row.weight = weighting->param;
        }
        place(row.outputs, rule_conclusions(n), rule_set->outputs);
        rows.push_back(std::move(row));
    });
    return rows;
}

const char* rule_table_op_name(std::int16_t op_type) {
    switch (op_type) {
        case OP_AND:
            return "Und";
        case OP_OR:
            return "Oder";
        case OP_AVERAGE:
            return "Mittel";
        case OP_PRODUCT:
            return "Produkt";
        case OP_SUM:
            return "Summe";
        default:
            return "-----";
    }
}

std::string rule_table_number(int number, RuleNumberForm form) {
    return form == RuleNumberForm::window && number >= 10000 ? std::string("----")
                                                             : std::to_string(number);
}

std::string rule_table_weight(const RuleTableRow& row) {
    if (!row.weighted) {
        return {};
    }
    char text[64];
    std::snprintf(text, sizeof text, "%1.3lf", row.weight);
    return text;
}

RuleTableMetrics rule_table_metrics(int char_w, int char_h) {
    // Integer arithmetic: a character height of 18 gives a row height of 90 / 4 = 22.
    return {char_w, char_h, char_h * 5 / 4};
}

RuleTableLayout rule_table_layout(int inputs, int outputs, const RuleTableMetrics& m, int rows) {
    RuleTableLayout l;
    const int w = m.char_w;
    l.inputs = inputs;
    l.outputs = outputs;
    l.row_h = m.row_h;
    l.char_w = w;
    // The fixed 20 characters are number 6, operator 8 and weight 6. Two inputs and one output
    // give 17 * 3 + 20 = 71 characters.
    const int width = (17 * (inputs + outputs) + 20) * w;
    l.head = QRect(0, 0, width, m.row_h);
    l.body = QRect(0, m.row_h, width, rows * m.row_h);
    int x = 0;
    const auto block = [&](int cols) {
        QRect r(x, l.body.top(), cols * w, l.body.height());
        x += cols * w;
        return r;
    };
    l.nr = block(6);
    l.in = block(17 * inputs);
    l.op = block(8);
    l.w = block(6);
    // QRect::right() is the last pixel inside, hence the + 1 to reach the body's edge.
    l.out = QRect(x, l.body.top(), l.body.right() + 1 - x, l.body.height());
    return l;
}

// With two inputs, column 0 is the number, 1 and 2 the inputs, 3 the operator, 4 the weight and 5
// the first output, whose offset is 5 - 2 - 3 = 0.
QRect rule_table_cell(const RuleTableLayout& l, int column, int top) {
    const int w = l.char_w;
    int x = 0;
    int width = 0;
    if (column == 0) {
        width = 6 * w;
    } else if (column <= l.inputs) {
        x = 6 * w + 17 * w * (column - 1);
        width = 17 * w;
    } else if (column == l.inputs + 1) {
        x = l.op.left();
        width = 8 * w;
    } else if (column == l.inputs + 2) {
        x = l.w.left();
        width = 6 * w;
    } else {
        x = l.out.left() + 17 * w * (column - l.inputs - 3);
        width = 17 * w;
    }
    return QRect(x, top, width, l.row_h);
}
