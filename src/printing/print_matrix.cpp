#include "printing/print_matrix.h"

#include <cstdio>
#include <map>
#include <utility>

#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "model/variable.h"

namespace {

const Member* member_at(const Variable* v, int index) {
    int i = 0;
    for (const Member* m : objlist_items<Member>(v ? v->members : nullptr)) {
        if (i++ == index) {
            return m;
        }
    }
    return nullptr;
}

// What a cell says of one rule.
std::string rule_cell_text(const FuzzyOp* rule, const Member* conclusion) {
    std::string text = conclusion->name;
    switch (rule->op_type) {
        case OP_AND:
            break;
        case OP_OR:
            text += " Oder";
            break;
        case OP_AVERAGE:
            text += " Mittel";
            break;
        case OP_PRODUCT:
            text += " Produkt";
            break;
        case OP_SUM:
            text += " Summe";
            break;
        case OP_GAMMA: {
            char gamma[48];
            std::snprintf(gamma, sizeof gamma, " Gamma %.3f", rule->param);
            text += gamma;
            break;
        }
        default:
            text += " ?";
            break;
    }
    if (const FuzzyOp* weighting = rule_weighting(rule)) {
        char weight[48];
        std::snprintf(weight, sizeof weight, " %.3f", weighting->param);
        text += weight;
    }
    return text;
}

// A rule's place: its cell, by attribute index (-1: the axis' "-").
struct Placed {
    int row;
    int col;
    std::string text;
};

// The matrices by output variable and held attribute indices.
using MatrixKey = std::pair<int, std::vector<int>>;

std::vector<std::string> heads(const Variable* v, bool dash) {
    std::vector<std::string> out;
    for (const Member* m : objlist_items<Member>(v ? v->members : nullptr)) {
        out.emplace_back(m->name);
    }
    if (dash) {
        out.emplace_back("-");
    }
    return out;
}

}  // namespace

std::vector<RuleMatrixPrint> rule_matrices_for_print(const RuleSet* rule_set) {
    if (!ruleset_can_show(rule_set, EDIT_MATRIX) || objlist_is_empty(rule_set->inputs)) {
        return {};
    }
    std::vector<const Variable*> inputs;
    for (const Variable* v : objlist_items<Variable>(rule_set->inputs)) {
        inputs.push_back(v);
    }
    std::vector<const Variable*> outputs;
    for (const Variable* v : objlist_items<Variable>(rule_set->outputs)) {
        outputs.push_back(v);
    }
    std::map<MatrixKey, std::vector<Placed>> groups;
    bool twice = false;
    for_each_rule(rule_set, [&](const FuzzyOp* rule) {
        std::vector<int> at(inputs.size(), -1);
        for (const FuzzyOp* in : objlist_items<FuzzyOp>(rule->inputs)) {
            if (in->kind != NODE_ATTRIBUTE || !in->member) {
                continue;
            }
            const int v = objlist_index(rule_set->inputs, in->member->variable);
            if (v < 0) {
                continue;
            }
            int& slot = at[static_cast<std::size_t>(v)];
            twice = twice || slot >= 0;
            slot = objlist_index(in->member->variable->members, in->member);
        }
        const std::vector<int> held(at.begin() + std::min<std::ptrdiff_t>(2, at.size()), at.end());
        for (const FuzzyOp* out : objlist_items<FuzzyOp>(rule_conclusions(rule))) {
            if (out->kind != NODE_ATTRIBUTE || !out->member) {
                continue;
            }
            const int o = objlist_index(rule_set->outputs, out->member->variable);
            if (o < 0) {
                continue;
            }
            groups[{o, held}].push_back(
                {at[0], at.size() > 1 ? at[1] : 0, rule_cell_text(rule, out->member)});
        }
    });
    if (twice) {
        return {};
    }
    std::vector<RuleMatrixPrint> matrices;
    for (const auto& [key, placed] : groups) {
        RuleMatrixPrint m;
        m.rows = inputs[0];
        m.cols = inputs.size() > 1 ? inputs[1] : nullptr;
        m.output = outputs[static_cast<std::size_t>(key.first)];
        for (std::size_t k = 0; k < key.second.size(); ++k) {
            m.held.emplace_back(inputs[k + 2], member_at(inputs[k + 2], key.second[k]));
        }
        bool row_dash = false;
        bool col_dash = false;
        for (const Placed& p : placed) {
            row_dash = row_dash || p.row < 0;
            col_dash = col_dash || p.col < 0;
        }
        m.row_heads = heads(m.rows, row_dash);
        m.col_heads = m.cols ? heads(m.cols, col_dash) : std::vector<std::string>{""};
        m.cells.assign(m.row_heads.size() * m.col_heads.size(), std::string());
        for (const Placed& p : placed) {
            const std::size_t r =
                p.row < 0 ? m.row_heads.size() - 1 : static_cast<std::size_t>(p.row);
            const std::size_t c =
                p.col < 0 ? m.col_heads.size() - 1 : static_cast<std::size_t>(p.col);
            std::string& cell = m.cells[r * m.col_heads.size() + c];
            cell += (cell.empty() ? "" : ", ") + p.text;
        }
        matrices.push_back(std::move(m));
    }
    return matrices;
}

std::string rule_matrix_caption(const RuleMatrixPrint& matrix) {
    std::string text =
        std::string("Regelmatrix ") + matrix.output->name + ": Zeilen " + matrix.rows->name;
    if (matrix.cols) {
        text += std::string(", Spalten ") + matrix.cols->name;
    }
    for (std::size_t k = 0; k < matrix.held.size(); ++k) {
        text += k == 0 ? "; " : ", ";
        text += std::string(matrix.held[k].first->name) + " IST " +
                (matrix.held[k].second ? matrix.held[k].second->name : "-");
    }
    return text;
}
