#include "ruleeditors/activity_marks.h"

#include <algorithm>

#include "engine/quiet_eval.h"
#include "model/ruleset.h"
#include "ruleeditors/rule_matrix.h"
#include "ruleeditors/rule_table.h"
#include "surface/rule_activity.h"

namespace {

// The faintest grade gets a tint that is seen on the white of a cell, the
// full one stays light enough for the black sign on it.
constexpr int kFaintest = 48;
constexpr int kStrongest = 200;
const QColor kHue(255, 140, 0);

}  // namespace

int activity_alpha(Grade grade, Grade full_scale) {
    if (grade == 0 || full_scale == 0) {
        return 0;
    }
    const int g = std::min<int>(grade, full_scale);
    return kFaintest + ((kStrongest - kFaintest) * g + full_scale / 2) / full_scale;
}

QColor activity_fill(Grade grade, Grade full_scale) {
    QColor c = kHue;
    c.setAlpha(activity_alpha(grade, full_scale));
    return c;
}

QString activity_text(Grade grade) {
    return QString::number(grade);
}

std::vector<Grade> matrix_cell_grades(const RuleMatrix& matrix, const QuietResult& result) {
    const int n = matrix.size();
    std::vector<Grade> grades(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const MatrixCell& cell = matrix.cell(i, j);
            if (cell.op) {
                grades[static_cast<std::size_t>(i * n + j)] = rule_firing(result, cell.op);
            }
        }
    }
    return grades;
}

std::vector<Grade> rule_table_grades(const std::vector<RuleTableRow>& rows,
                                     const QuietResult& result) {
    std::vector<Grade> grades;
    grades.reserve(rows.size());
    for (const RuleTableRow& row : rows) {
        grades.push_back(rule_firing(result, row.op));
    }
    return grades;
}

Grade plan_node_grade(const QuietResult& result, const FuzzyOp* node) {
    if (node->kind == NODE_ATTRIBUTE && node->role == ROLE_OUTPUT && node->member) {
        return result.grade_of(node->member);
    }
    return result.firing_of(node);
}

QRect rule_table_grade_cell(const RuleTableLayout& layout, int top) {
    return QRect(layout.head.right() + 1, top, kRuleTableGradeChars * layout.char_w, layout.row_h);
}

QRect plan_grade_rect(const FuzzyOp* node, QSize text, int cw, int ch) {
    const QSize tag(text.width() + cw / 2 + 2, std::max(text.height(), 1));
    const int right = node->col + node->box_width - 1;
    if (node->kind == NODE_ATTRIBUTE) {
        return QRect(right - cw / 2 - tag.width() + 1, node->row + (ch - tag.height()) / 2,
                     tag.width(), tag.height());
    }
    return QRect(right - tag.width() + 1, node->row - tag.height(), tag.width(), tag.height());
}
