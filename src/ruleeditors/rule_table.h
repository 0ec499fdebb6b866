#pragma once
// The rule table without widgets: the rows of a rule set's rules and the
// table's geometry in units of its font. The rules are numbered in the
// table's own rows, in the order of the rule set's nodes; the nodes keep
// their places in the network plan.

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzyOp;
struct Member;
struct RuleSet;

struct RuleTableRow {
    int number;                          // 1, 2, ...
    const FuzzyOp* op;                   // the rule's operator
    std::vector<const Member*> inputs;   // per input variable, null for none
    bool weighted = false;               // a weighting follows the operator
    double weight = 1.0;                 // its factor
    std::vector<const Member*> outputs;  // per output variable, null for none
};

// One row per rule: every operator node but the weightings, in nodes order.
std::vector<RuleTableRow> rule_table_rows(const RuleSet* rule_set);

// The operator's name in the table: "Und", "Oder", "Mittel", "Produkt",
// "Summe", any other (gamma included) "-----".
const char* rule_table_op_name(std::int16_t op_type);
// How the "Nr." column writes a number: the window's "----" from 10000 on,
// or whole, as a printed table does so that every rule can be found by it.
enum class RuleNumberForm { window, whole };
// The "Nr." text: the number, in the window's form "----" from 10000 on.
std::string rule_table_number(int number, RuleNumberForm form = RuleNumberForm::window);
// The "W" text: the factor with three decimals ("0.500"), empty without.
std::string rule_table_weight(const RuleTableRow& row);

// Font units of the table: w the average character width, h the character
// height plus external leading, the row height h × 1.25 (truncated).
struct RuleTableMetrics {
    int char_w = 1;
    int char_h = 1;
    int row_h = 1;
};
RuleTableMetrics rule_table_metrics(int char_w, int char_h);

// The header row, the body of `rows` rows and the column blocks over the
// body, with the table's top left corner at the origin (0, 0): number 6 w,
// 17 w per input, operator 8 w, weight 6 w, 17 w per output.
struct RuleTableLayout {
    QRect head;
    QRect body;
    QRect nr;
    QRect in;
    QRect op;
    QRect w;
    QRect out;
    int inputs = 0;
    int outputs = 0;
    int row_h = 1;
    int char_w = 1;
};
RuleTableLayout rule_table_layout(int inputs, int outputs, const RuleTableMetrics& m, int rows);

// The rectangle of column c (0-based over number, inputs..., operator,
// weight, outputs...) at the row whose top is `top`.
QRect rule_table_cell(const RuleTableLayout& layout, int column, int top);

// The rows the table window shows at most before it scrolls.
constexpr int kRuleTableVisibleRows = 15;
