#pragma once
// A rule set's rules as the printed rule matrix, without painting: the
// attributes of the rule set's first input down the rows, those of its
// second across the columns, and in each cell the attribute a rule
// concludes from the two. The other inputs are held: a matrix for each of
// their attribute combinations the rules name, and one for each output
// variable. A rule that does not name an axis variable stands in an extra
// row (column) "-" of that axis.

#include <string>
#include <vector>

struct Member;
struct RuleSet;
struct Variable;

struct RuleMatrixPrint {
    const Variable* rows = nullptr;
    const Variable* cols = nullptr;  // null: one column (a rule set of one input)
    const Variable* output = nullptr;
    // The other inputs in the rule set's order with their held attribute
    // (null: a rule that does not name the variable).
    std::vector<std::pair<const Variable*, const Member*>> held;
    // The row heads ("-" last for rules without the rows' variable), the
    // column heads the same (one empty head without `cols`).
    std::vector<std::string> row_heads;
    std::vector<std::string> col_heads;
    // row_heads.size() x col_heads.size(), row by row: the concluded
    // attributes' names, an operator other than "Und" and a weight after
    // the name ("PB Oder 0.500"), several rules in a cell separated by ", ".
    std::vector<std::string> cells;

    const std::string& cell(std::size_t row, std::size_t col) const {
        return cells[row * col_heads.size() + col];
    }
};

// The matrices of the rule set, ordered by output variable and then by the
// held attributes in their variables' order; empty when the rule set cannot
// be shown as a matrix (ruleset_can_show) or a rule names one variable
// twice.
std::vector<RuleMatrixPrint> rule_matrices_for_print(const RuleSet* rule_set);

// The line above a matrix: "Regelmatrix force: Zeilen angle, Spalten
// speed", the held attributes after "; " ("in2 IST t0, in3 IST t1").
std::string rule_matrix_caption(const RuleMatrixPrint& matrix);
