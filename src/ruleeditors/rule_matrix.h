#pragma once
// The rules of a rule set as a matrix, without widgets: one input variable
// on the rows, one on the columns (maybe the same), the chosen attributes
// of the other inputs fixed, and one output attribute; each cell is the
// rule from the row's and the column's attribute (and the fixed ones) to
// that output. Clicking a cell with a tool creates, changes or removes its
// rule in the node graph. The matrix window shows and drives one of these.

#include <cstdint>
#include <functional>
#include <vector>

#include "ruleeditors/matrix_layout.h"

struct FuzzyOp;
struct Member;
struct ObjList;
struct RuleSet;
struct Variable;

struct MatrixCell {
    FuzzyOp* row_node = nullptr;  // the rule set's node of the row's attribute
    FuzzyOp* col_node = nullptr;  // ... of the column's attribute
    FuzzyOp* out_node = nullptr;  // ... of the output attribute shown
    FuzzyOp* op = nullptr;        // the rule's operator (under a weighting)
    FuzzyOp* weight = nullptr;    // the weighting between op and the output
    // What the cell showed after the last search: the operator type (-1
    // none) and the weighting's factor (-1 none), to tell what changed
    // without looking at nodes that may be gone.
    int shown_type = -1;
    double shown_weight = -1.0;

    bool complete() const { return row_node && col_node && out_node; }
};

struct MatrixSelector {
    Variable* variable;
    Member* choice;  // the matrix's "nicht beachten" when nothing is chosen
};

// The dialogs a click may open: true on OK. The matrix window gives the
// weight and gamma dialogs; tests give scripts.
struct MatrixDialogs {
    std::function<bool(FuzzyOp*)> weight;
    std::function<bool(FuzzyOp*)> gamma;
};

enum class CellClick {
    Nothing,  // no cell, or nothing to do
    Beep,     // an incomplete cell, or a weighting without a rule
    Locked,   // the rule set's rules may not change now (error 52)
    Changed,  // the rules changed; the project is marked modified
};

class RuleMatrix {
  public:
    // The matrix of `rule_set` (not owned): one selector per input, all on
    // "nicht beachten", no axes, no output. valid() is false when the
    // pseudo attribute could not be made.
    explicit RuleMatrix(RuleSet* rule_set);
    ~RuleMatrix();
    RuleMatrix(const RuleMatrix&) = delete;
    RuleMatrix& operator=(const RuleMatrix&) = delete;

    bool valid() const { return dont_care_ != nullptr; }
    RuleSet* rule_set() const { return rule_set_; }
    // The pseudo attribute "nicht beachten" of every selector (owned; in no
    // variable).
    Member* dont_care() const { return dont_care_; }
    const std::vector<MatrixSelector>& selectors() const { return selectors_; }
    int selector_of(const Variable* variable) const;  // -1 when it has none

    // Makes the selectors follow the rule set's inputs: new inputs get one
    // (on "nicht beachten"), entries of variables no longer inputs (and of
    // `leaving`, about to go) are dropped, a choice that is no attribute of
    // its variable any more (or is `leaving_member`) falls back to
    // "nicht beachten". Axes and the output that are gone are cleared.
    void sync(const Variable* leaving = nullptr, const Member* leaving_member = nullptr);

    Variable* col_variable() const { return col_variable_; }
    Variable* row_variable() const { return row_variable_; }
    Member* output() const { return output_; }
    // The axis rule: the selectors of the two axis variables fall back to
    // "nicht beachten".
    void set_axes(Variable* col, Variable* row);
    // A selector's choice; null or a foreign member means "nicht beachten".
    void set_choice(int selector, Member* choice);
    void set_output(Member* output);

    // n: the larger of 3 and the most attributes of an input variable.
    int wanted_size() const;
    int size() const { return n_; }

    // The whole recompute: cells made anew when n changed, the fixed
    // attributes, the axes, the output and the rules. The cells whose look
    // changed are returned.
    std::vector<CellIndex> recompute();
    // The steps one by one: fixed attributes; rows and columns; output;
    // the search for each complete cell's rule.
    void rebuild_fixed();
    void assign_axes();
    void assign_output();
    std::vector<CellIndex> find_rules();
    // Forgets every node the cells name (before the nodes go away).
    void clear_cells();

    const MatrixCell& cell(int i, int j) const { return cells_[i * n_ + j]; }
    const std::vector<FuzzyOp*>& fixed() const { return fixed_; }

    // A left click on cell (i, j) with tool 43..49; the dialogs run as the
    // tool needs them. Changes call set_modified.
    CellClick click(int i, int j, int tool, const MatrixDialogs& dialogs);

  private:
    MatrixCell& at(int i, int j) { return cells_[i * n_ + j]; }
    CellClick weigh(MatrixCell& cell, const MatrixDialogs& dialogs);
    CellClick create_rule(MatrixCell& cell, std::int16_t op_type, const MatrixDialogs& dialogs);
    void remove_rule(MatrixCell& cell);
    void search(MatrixCell& cell, ObjList* inputs);

    RuleSet* rule_set_;
    Member* dont_care_ = nullptr;
    std::vector<MatrixSelector> selectors_;
    std::vector<FuzzyOp*> fixed_;
    Variable* col_variable_ = nullptr;
    Variable* row_variable_ = nullptr;
    Member* output_ = nullptr;
    int n_ = 0;
    std::vector<MatrixCell> cells_;
};

// The next tool of the right-click cycle 43 → … → 49 → 43.
int matrix_next_tool(int tool);
