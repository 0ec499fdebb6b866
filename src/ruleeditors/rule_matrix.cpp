#include "ruleeditors/rule_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/objlist.h"
#include "model/graph.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/status.h"
#include "model/variable.h"
#include "shell/commands.h"
#include "widgets/drawing_tools.h"

using model_graph::has;

namespace {

// Null without a variable or past its last member; the axes ask for such indexes when n_ exceeds
// the variable's member count.
Member* member_at(const Variable* v, int index) {
    if (!v) {
        return nullptr;
    }
    int i = 0;
    for (Member* m : objlist_items<Member>(v->members)) {
        if (i++ == index) {
            return m;
        }
    }
    return nullptr;
}

// A weighting left at 1.0 is no weighting.
bool is_one(double value) {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    // Allows only for rounding in the last digit: 1.0 passes, 0.999 does not.
    return value > 1.0 - eps && value < 1.0 + eps;
}

bool rules_locked(const RuleSet* r) {
    return (effective_locks(r) & RS_LOCK_RULES) != 0;
}

}  // namespace

int matrix_next_tool(int tool) {
    return tool >= CMD_DRAW_AND && tool < CMD_DRAW_WEIGHTING ? tool + 1 : CMD_DRAW_AND;
}

RuleMatrix::RuleMatrix(RuleSet* rule_set) : rule_set_(rule_set) {
    // Made before sync, which gives it to new selectors as their choice.
    dont_care_ = member_create(2);
    if (dont_care_) {
        text_set(dont_care_->name, "nicht beachten", kNameChars);
    }
    sync();
}

RuleMatrix::~RuleMatrix() {
    if (dont_care_) {
        member_free(dont_care_);
    }
}

int RuleMatrix::selector_of(const Variable* variable) const {
    for (std::size_t i = 0; i < selectors_.size(); ++i) {
        if (selectors_[i].variable == variable) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The list is built anew in the order of the inputs, taking over old choices by variable, so
// selectors_ must stay intact until the loop ends. The cells are not touched and keep their nodes
// until recompute or clear_cells.
void RuleMatrix::sync(const Variable* leaving, const Member* leaving_member) {
    const ObjList* inputs = rule_set_ ? rule_set_->inputs : nullptr;
    std::vector<MatrixSelector> kept;
    for (Variable* v : objlist_items<Variable>(inputs)) {
        if (v == leaving) {
            continue;
        }
        const int old = selector_of(v);
        MatrixSelector s{v, old >= 0 ? selectors_[old].choice : dont_care_};
        // A leaving member can still be in the variable's list at this moment, so the membership
        // test alone would keep it.
        if (s.choice != dont_care_ && (s.choice == leaving_member || !has(v->members, s.choice))) {
            s.choice = dont_care_;
        }
        kept.push_back(s);
    }
    selectors_ = std::move(kept);
    const auto still_input = [&](const Variable* v) { return v && v != leaving && has(inputs, v); };
    if (!still_input(col_variable_)) {
        col_variable_ = nullptr;
    }
    if (!still_input(row_variable_)) {
        row_variable_ = nullptr;
    }
    if (output_) {
        const Variable* v = output_->variable;
        if (output_ == leaving_member || !v || v == leaving || !has(rule_set_->outputs, v) ||
            !has(v->members, output_)) {
            output_ = nullptr;
        }
    }
}

// An axis variable takes its attribute from the row or column; a fixed choice left in its selector
// would put a second attribute of the same variable into each rule. The cells follow only at the
// next recompute.
void RuleMatrix::set_axes(Variable* col, Variable* row) {
    col_variable_ = col;
    row_variable_ = row;
    for (MatrixSelector& s : selectors_) {
        if (s.variable == col || s.variable == row) {
            s.choice = dont_care_;
        }
    }
}

void RuleMatrix::set_choice(int selector, Member* choice) {
    if (selector < 0 || selector >= static_cast<int>(selectors_.size())) {
        return;
    }
    MatrixSelector& s = selectors_[selector];
    s.choice = choice && has(s.variable->members, choice) ? choice : dont_care_;
}

void RuleMatrix::set_output(Member* output) {
    output_ = output;
}

int RuleMatrix::wanted_size() const {
    // Taken over all inputs and not just the two axes, so choosing other axes keeps n and, with
    // it, what the cells remember having shown.
    int n = 3;
    for (const MatrixSelector& s : selectors_) {
        n = std::max<int>(n, objlist_count(s.variable->members));
    }
    return n;
}

std::vector<CellIndex> RuleMatrix::recompute() {
    const int n = wanted_size();
    // At the same size the cells stay, because find_rules compares with their shown values. New
    // cells start at -1, so after a change of size just those with a rule are reported.
    if (n != n_) {
        n_ = n;
        cells_.assign(static_cast<std::size_t>(n * n), MatrixCell{});
    }
    // The search reads fixed_ and the cells' three nodes, so it has to come last.
    rebuild_fixed();
    assign_axes();
    assign_output();
    return find_rules();
}

void RuleMatrix::rebuild_fixed() {
    fixed_.clear();
    for (const MatrixSelector& s : selectors_) {
        if (s.choice != dont_care_) {
            if (FuzzyOp* node = ruleset_member_node(rule_set_, s.choice)) {
                fixed_.push_back(node);
            }
        }
    }
}

void RuleMatrix::assign_axes() {
    const bool same = col_variable_ && col_variable_ == row_variable_;
    for (int i = 0; i < n_; ++i) {
        FuzzyOp* row = ruleset_member_node(rule_set_, member_at(row_variable_, i));
        for (int j = 0; j < n_; ++j) {
            MatrixCell& c = at(i, j);
            // With one variable on both axes, (1, 0) and (0, 1) would mean the same pair, so the
            // lower triangle is blanked. For n = 3 this leaves 6 cells of 9, the diagonal standing
            // for rules with a single attribute.
            if (same && j < i) {
                c.row_node = c.col_node = nullptr;
                continue;
            }
            c.row_node = row;
            c.col_node = ruleset_member_node(rule_set_, member_at(col_variable_, j));
        }
    }
}

void RuleMatrix::assign_output() {
    FuzzyOp* out = ruleset_member_node(rule_set_, output_);
    for (MatrixCell& c : cells_) {
        c.out_node = out;
    }
}

void RuleMatrix::search(MatrixCell& c, ObjList* inputs) {
    // Cleared before the test, so an incomplete cell does not hold on to the rule of an earlier
    // search.
    c.op = c.weight = nullptr;
    if (!c.complete() || !inputs) {
        return;
    }
    objlist_clear(inputs);
    for (FuzzyOp* f : fixed_) {
        objlist_append(inputs, f);
    }
    objlist_append(inputs, c.col_node);
    // On the diagonal both nodes are the same and go in once, matching the single link create_rule
    // makes there.
    if (c.row_node != c.col_node) {
        objlist_append(inputs, c.row_node);
    }
    c.op = ruleset_find_rule(inputs, c.out_node);
    c.weight = c.op ? ruleset_find_rule_weighting(inputs, c.out_node) : nullptr;
}

std::vector<CellIndex> RuleMatrix::find_rules() {
    std::vector<CellIndex> changed;
    // One list serves all cells, as search empties and refills it. If it cannot be made, search
    // finds no rule for any cell.
    ObjList* inputs = objlist_create();
    for (int i = 0; i < n_; ++i) {
        for (int j = 0; j < n_; ++j) {
            MatrixCell& c = at(i, j);
            search(c, inputs);
            const int type = c.op ? c.op->op_type : -1;
            const double weight = c.weight ? c.weight->param : -1.0;
            // Exact comparison is right for the factor: it is a copy of the stored value, not a
            // computed one. A rule that vanished gives -1 against its old type and is listed.
            if (type != c.shown_type || weight != c.shown_weight) {
                changed.push_back({i, j});
            }
            c.shown_type = type;
            c.shown_weight = weight;
        }
    }
    objlist_destroy(inputs);
    return changed;
}

// The shown values stay, so the next find_rules can still tell what changed. fixed_ is separate
// and is refilled by rebuild_fixed.
void RuleMatrix::clear_cells() {
    for (MatrixCell& c : cells_) {
        c.row_node = c.col_node = c.out_node = c.op = c.weight = nullptr;
    }
}

CellClick RuleMatrix::click(int i, int j, int tool, const MatrixDialogs& dialogs) {
    const int type = tool_op_type(tool);
    if (i < 0 || j < 0 || i >= n_ || j >= n_ || type < 0) {
        return CellClick::Nothing;
    }
    MatrixCell& c = at(i, j);
    if (!c.complete()) {
        return CellClick::Beep;
    }
    CellClick result = CellClick::Nothing;
    // Comes before the lock test because weigh makes its own, and only for a new weighting; the
    // factor of an existing one can be edited while the rules are locked.
    if (type == OP_WEIGHT) {
        result = weigh(c, dialogs);
    } else if (rules_locked(rule_set_)) {
        return CellClick::Locked;
    } else if (!c.op) {
        result = create_rule(c, static_cast<std::int16_t>(type), dialogs);
    } else if (c.op->op_type == type) {
        // The tool of the type already there works as a switch and takes the rule out.
        remove_rule(c);
        result = CellClick::Changed;
    } else if (type == OP_GAMMA) {
        // A cancel keeps the old parameter as the gamma value.
        c.op->op_type = OP_GAMMA;
        // The dialog's answer does not matter here, as the type has already changed.
        if (dialogs.gamma) {
            dialogs.gamma(c.op);
        }
        result = CellClick::Changed;
    } else {
        // Changed in place, so the links and a weighting below the operator survive; the parameter
        // is reset so that an old gamma value is not carried over.
        c.op->op_type = static_cast<std::int16_t>(type);
        c.op->param = 1.0;
        result = CellClick::Changed;
    }
    if (result == CellClick::Changed) {
        set_modified();
        // Runs over all cells, so their op, weight and shown values match the graph again.
        find_rules();
    }
    return result;
}

// Puts a weighting between the operator and the output, turning op -> out into op -> weight ->
// out, or edits the one there. A factor of 1.0 takes it out again and restores the direct link.
CellClick RuleMatrix::weigh(MatrixCell& c, const MatrixDialogs& dialogs) {
    if (!c.op) {
        return CellClick::Beep;
    }
    const bool made = c.weight == nullptr;
    if (made) {
        if (rules_locked(rule_set_)) {
            return CellClick::Locked;
        }
        FuzzyOp* w = node_create(rule_set_, NODE_OPERATOR);
        if (!w) {
            return CellClick::Beep;
        }
        w->op_type = OP_WEIGHT;
        w->param = 1.0;
        // Until this succeeds the node is in no list and has no links, so freeing it is enough;
        // afterwards node_delete is needed.
        if (!objlist_append(rule_set_->nodes, w)) {
            node_free(w);
            return CellClick::Beep;
        }
        // The direct link is cut first, so the output is not fed by the operator and the weighting
        // at once.
        if (node_unlink(c.out_node, c.op) != MODEL_OK || node_link(w, c.op) != MODEL_OK ||
            node_link(c.out_node, w) != MODEL_OK) {
            // Put the rule back as it was.
            node_delete(rule_set_, w);
            node_link(c.out_node, c.op);
            return CellClick::Beep;
        }
        c.weight = w;
    }
    const bool ok = dialogs.weight && dialogs.weight(c.weight);
    bool removed = false;
    // Tested after a cancel too: a new weighting starts at 1.0, so cancelling removes it here and
    // gives Nothing. An existing 0.5 set to 1.0 is removed as well but gives Changed.
    if (is_one(c.weight->param)) {
        node_delete(rule_set_, c.weight);
        node_link(c.out_node, c.op);
        c.weight = nullptr;
        removed = true;
    }
    // A new weighting that was cancelled or left at 1.0 is gone again:
    // nothing changed.
    if (made && (removed || !ok)) {
        return CellClick::Nothing;
    }
    return ok || removed ? CellClick::Changed : CellClick::Nothing;
}

CellClick RuleMatrix::create_rule(MatrixCell& c, std::int16_t op_type,
                                  const MatrixDialogs& dialogs) {
    FuzzyOp* node = node_create(rule_set_, NODE_OPERATOR);
    if (!node) {
        return CellClick::Beep;
    }
    node->op_type = op_type;
    node->param = 1.0;
    // Asked before the node joins the rule set, so a cancel only has to free it. A missing dialog
    // counts as a cancel.
    if (op_type == OP_GAMMA && !(dialogs.gamma && dialogs.gamma(node))) {
        node_free(node);
        return CellClick::Nothing;
    }
    if (!objlist_append(rule_set_->nodes, node)) {
        node_free(node);
        return CellClick::Beep;
    }
    bool ok = node_link(c.out_node, node) == MODEL_OK;
    // Each link is tried only if the one before succeeded; on the diagonal the row is left out
    // because the column links the same node.
    if (ok && c.row_node != c.col_node) {
        ok = node_link(node, c.row_node) == MODEL_OK;
    }
    ok = ok && node_link(node, c.col_node) == MODEL_OK;
    for (std::size_t k = 0; ok && k < fixed_.size(); ++k) {
        ok = node_link(node, fixed_[k]) == MODEL_OK;
    }
    if (!ok) {
        // Undone completely, without a word.
        node_isolate(rule_set_, node);
        objlist_remove(rule_set_->nodes, node);
        node_free(node);
        project_touch();
        return CellClick::Nothing;
    }
    c.op = node;
    return CellClick::Changed;
}

void RuleMatrix::remove_rule(MatrixCell& c) {
    if (FuzzyOp* weighting = rule_weighting(c.op)) {
        node_delete(rule_set_, weighting);
    }
    node_delete(rule_set_, c.op);
    c.op = c.weight = nullptr;
}
