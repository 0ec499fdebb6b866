/*
 * Turns a parsed FUNCTION_BLOCK into a project in two phases. The planning phase checks names,
 * ranges, terms and rule references and computes all grids and curves without touching the
 * project, so a refused text leaves it as it was. The building phase then creates variables, rule
 * sets and their node networks from those plans and relies on the checks made before; its failures
 * are reported as lack of memory. Pointers to the parsed variables serve as keys between the
 * phases, so the parsed block must stay unchanged until the build ends.
 */
#include "exchange/fcl_import.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "exchange/fcl_grid.h"
#include "exchange/fcl_parser.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "layout/placement.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"
#include "projectfile/cp1252.h"

namespace {

// A name as the model can hold it and a project file can store it.
bool name_fits(const std::string& name) {
    // The length is tested first; the round trip through the code page then finds characters that
    // do not survive encoding.
    if (text_chars(name.c_str()) > kNameChars) {
        return false;
    }
    std::uint8_t field[kNameChars + 1];
    cp1252_encode_field(name.c_str(), field, sizeof field);
    return cp1252_decode_field(field, sizeof field) == name;
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// What the checks work out for one variable before anything is built.
struct VariablePlan {
    // Points into the parsed block and is also the key under which build_variable files the
    // finished Variable.
    const FclVariable* source;
    FclGrid grid;
    std::int16_t method;
    std::int16_t curve_type;
    // Same order as source->terms; build_variable pairs the two by index. A singleton has a curve
    // of one point.
    std::vector<std::vector<GridPoint>> curves;  // one per term
};

struct RuleBlockPlan {
    const FclRuleBlock* source;
    std::string name;
    // The variables that this block's conditions read; build_rule_set connects them before any
    // rule is built.
    std::vector<const FclVariable*> inputs;  // in declaration order
    std::vector<const FclVariable*> outputs;
};

// Serves one import: run fills variables_ and blocks_ first, then build consumes them. The plan
// functions report through fail with a position in the text, while the build functions only return
// false and leave message and cleanup to run.
class Importer {
  public:
    Importer(const FclFunctionBlock& fb, std::uint16_t resolution, Project* project, FclDiag* error,
             std::vector<FclDiag>* warnings)
        : fb_(fb), resolution_(resolution), project_(project), error_(error), warnings_(warnings) {}

    bool run() {
        // The parser's warnings come first; those found while planning are appended after them.
        warnings_->insert(warnings_->end(), fb_.warnings.begin(), fb_.warnings.end());
        // A level count of 0 in the block means that none was given, and the current global count
        // applies. The highest grade is one less: 256 levels give grades 0 .. 255.
        const std::uint16_t levels =
            fb_.grade_levels != 0 ? static_cast<std::uint16_t>(fb_.grade_levels) : grade_levels;
        max_grade_ = static_cast<std::uint16_t>(levels - 1);
        if (resolution_ < kResolutionMin || resolution_ > kResolutionMax) {
            return fail({}, "the resolution must lie between 2 and 32767");
        }
        // Variables go first, so a bad name or range is reported before any fault in the rules.
        if (!plan_variables() || !plan_rule_blocks()) {
            return false;
        }
        if (!build()) {
            // By now the project may be half filled. The build functions hang each variable and
            // rule set into the project right after creating it, so this one call has them all in
            // reach.
            KillProject(project_);
            return fail({}, "out of memory");
        }
        // The global changes only after a complete build; a refused import leaves it alone. Until
        // then the new count is carried by max_grade_.
        grade_levels = levels;
        return true;
    }

  private:
    // Returns false so that a check can report and leave in one statement. An empty position
    // stands for errors that belong to no place in the text.
    bool fail(FclPos at, std::string message) {
        error_->pos = at;
        error_->message = std::move(message);
        return false;
    }

    // Compares names exactly, case included. The address returned identifies the variable in the
    // sets of plan_rule_blocks and in variables_built_.
    const FclVariable* find_variable(const std::string& name) const {
        for (const FclVariable& v : fb_.variables) {
            if (v.name == name) {
                return &v;
            }
        }
        return nullptr;
    }

    static int find_term(const FclVariable& v, const std::string& name) {
        for (std::size_t i = 0; i < v.terms.size(); ++i) {
            if (v.terms[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    bool plan_variables() {
        for (const FclVariable& v : fb_.variables) {
            if (!name_fits(v.name)) {
                return fail(v.pos, "variable name " + quoted(v.name) +
                                       " is longer than 15 characters or not Windows-1252");
            }
            // Starts with the defaults: centre of gravity and curves. They stand for a variable
            // without METHOD or without terms.
            VariablePlan plan{&v, {}, DEFUZZ_COG, CURVE_FUNCTION, {}};
            bool singletons = false;
            bool curves = false;
            for (const FclTerm& t : v.terms) {
                if (!name_fits(t.name)) {
                    return fail(t.pos, "term name " + quoted(t.name) +
                                           " is longer than 15 characters or not Windows-1252");
                }
                if (t.singleton && !v.output) {
                    return fail(t.pos, "term " + quoted(t.name) + " of input " + quoted(v.name) +
                                           " is a single number; only outputs have singletons");
                }
                // The flags describe the terms before this one, so the error points at the first
                // term that departs from the kind already seen.
                if ((t.singleton && curves) || (!t.singleton && singletons)) {
                    return fail(t.pos, "output " + quoted(v.name) +
                                           " mixes singletons and membership functions");
                }
                (t.singleton ? singletons : curves) = true;
            }
            plan.curve_type = singletons ? CURVE_SINGLETON : CURVE_FUNCTION;
            switch (v.method) {
                case FclMethod::none:
                case FclMethod::cog:
                    break;
                // COGS needs no method of its own: the plan keeps DEFUZZ_COG, and curve_type marks
                // the terms as singletons.
                case FclMethod::cogs:
                    if (curves) {
                        return fail(v.method_pos, "METHOD COGS needs singleton terms (numbers)");
                    }
                    break;
                case FclMethod::lm:
                    plan.method = DEFUZZ_MAX_LEFT;
                    break;
                case FclMethod::rm:
                    plan.method = DEFUZZ_MAX_RIGHT;
                    break;
            }
            double lower = v.lower;
            double upper = v.upper;
            // Without RANGE the terms set the bounds: terms over 0 .. 5 and 3 .. 10 give 0 .. 10.
            // A lone singleton at 7 spans nothing and is refused below.
            if (!v.has_range) {
                bool any = false;
                for (const FclTerm& t : v.terms) {
                    for (const FclPoint& p : t.points) {
                        lower = any ? std::min(lower, p.x) : p.x;
                        upper = any ? std::max(upper, p.x) : p.x;
                        any = true;
                    }
                }
                if (!(lower < upper)) {
                    return fail(v.pos, "variable " + quoted(v.name) +
                                           " has no RANGE and its terms span none");
                }
            }
            // A resolution given for the variable itself wins over the one passed in by the
            // caller; 0 means none given.
            const int resolution = v.resolution != 0 ? v.resolution : resolution_;
            plan.grid = {lower, upper, static_cast<std::uint16_t>(resolution), max_grade_};
            // Must come before the terms are snapped, since snapping divides by the step.
            if (!fcl_grid_usable(plan.grid)) {
                return fail(v.has_range ? v.range_pos : v.pos,
                            "the range " + fcl_number_text(lower) + " .. " +
                                fcl_number_text(upper) + " of " + quoted(v.name) +
                                " cannot be divided into a grid of " + std::to_string(resolution) +
                                " points: its width or step is not a finite, positive number");
            }
            for (const FclTerm& t : v.terms) {
                std::vector<GridPoint> curve;
                FclCurveStatus status = FclCurveStatus::ok;
                if (t.singleton) {
                    const double x = t.points[0].x;
                    // Compared in real units, because fcl_snap_index clamps: on 0 .. 100 a
                    // singleton at 120 would otherwise slip quietly to the last index. Curves are
                    // treated more leniently and are cut at the bound.
                    if (x < lower || x > upper) {
                        status = FclCurveStatus::outside;
                    } else {
                        curve.push_back({fcl_snap_index(plan.grid, x), max_grade_});
                    }
                } else {
                    status = fcl_curve_to_grid(plan.grid, t.points, &curve);
                }
                if (status == FclCurveStatus::outside) {
                    return fail(t.pos, "term " + quoted(t.name) + " of " + quoted(v.name) +
                                           " lies wholly outside the range " +
                                           fcl_number_text(lower) + " .. " +
                                           fcl_number_text(upper));
                }
                if (status == FclCurveStatus::too_dense) {
                    return fail(t.pos, "term " + quoted(t.name) + " of " + quoted(v.name) +
                                           " has more corners than the grid of " +
                                           std::to_string(resolution) + " points");
                }
                plan.curves.push_back(std::move(curve));
            }
            variables_.push_back(std::move(plan));
        }
        return true;
    }

    // Checks a reference "variable IS term" of a rule.
    bool check_reference(const std::string& variable, const std::string& term, FclPos pos,
                         FclPos term_pos, const FclVariable** found) {
        // Both names are looked up here so that the build can use attribute_node without checking
        // them again.
        const FclVariable* v = find_variable(variable);
        if (v == nullptr) {
            return fail(pos, "unknown variable " + quoted(variable));
        }
        if (find_term(*v, term) < 0) {
            return fail(term_pos, "unknown term " + quoted(term) + " of " + quoted(variable));
        }
        *found = v;
        return true;
    }

    // Walks the condition tree down to its leaves and collects the variables it reads. It stops at
    // the first unknown name; the set may then hold part of the condition, which does no harm
    // because the whole import is refused.
    bool check_condition(const FclExpr& e, std::set<const FclVariable*>* read) {
        if (e.kind != FclExpr::leaf) {
            for (const FclExpr& operand : e.operands) {
                if (!check_condition(operand, read)) {
                    return false;
                }
            }
            return true;
        }
        const FclVariable* v = nullptr;
        if (!check_reference(e.variable, e.term, e.pos, e.term_pos, &v)) {
            return false;
        }
        read->insert(v);
        return true;
    }

    // Checks each rule and works out which variables a block reads and writes. A variable may not
    // be both within one block; the test starts afresh for the next block, so one block may write
    // what another reads.
    bool plan_rule_blocks() {
        int unnamed = 0;
        for (const FclRuleBlock& b : fb_.rule_blocks) {
            RuleBlockPlan plan{&b, b.name, {}, {}};
            if (plan.name.empty()) {
                // Only unnamed blocks are counted: if the first and third blocks have no name,
                // they become Regelblock1 and Regelblock2.
                plan.name = "Regelblock" + std::to_string(++unnamed);
            } else if (!name_fits(plan.name)) {
                // Rules refer to variables and terms by name, so those are refused when they do
                // not fit. No rule refers to a block's name, so it can be shortened with a
                // warning.
                char field[kNameBytes];
                text_copy(field, sizeof field, plan.name.c_str(), kNameChars);
                plan.name = field;
                warnings_->push_back(
                    {b.pos, "the rule block's name is cut to " + quoted(plan.name)});
            }
            std::set<const FclVariable*> read;
            std::set<const FclVariable*> written;
            for (const FclRule& rule : b.rules) {
                // Kept apart from read until the rule is finished, so that the conflict tests can
                // tell this rule's condition from earlier ones.
                std::set<const FclVariable*> rule_read;
                if (!check_condition(rule.condition, &rule_read)) {
                    return false;
                }
                for (const FclConclusion& c : rule.conclusions) {
                    const FclVariable* v = nullptr;
                    if (!check_reference(c.variable, c.term, c.pos, c.term_pos, &v)) {
                        return false;
                    }
                    if (!v->output) {
                        return fail(c.pos, "input " + quoted(v->name) + " cannot be concluded");
                    }
                    // Catches a conclusion about a variable read by an earlier rule or by this
                    // rule's own condition.
                    if (read.count(v) != 0 || rule_read.count(v) != 0) {
                        return fail(
                            c.pos, quoted(v->name) + " is both read and written in one rule block");
                    }
                    written.insert(v);
                }
                for (const FclVariable* v : rule_read) {
                    // The opposite order: if rule 1 concludes y and rule 2 reads y, the conflict
                    // shows only here and is reported at rule 2.
                    if (written.count(v) != 0) {
                        return fail(rule.pos, quoted(v->name) +
                                                  " is both read and written in one rule block");
                    }
                    read.insert(v);
                }
            }
            // Walking the declarations instead of the sets gives the order in which the text
            // declares the variables, whatever order the rules name them in. Variables the block
            // does not use are left out and stay unconnected.
            for (const FclVariable& v : fb_.variables) {
                if (read.count(&v) != 0) {
                    plan.inputs.push_back(&v);
                }
                if (written.count(&v) != 0) {
                    plan.outputs.push_back(&v);
                }
            }
            blocks_.push_back(std::move(plan));
        }
        return true;
    }

    // ---- building; every failure here is exhaustion ----

    bool build() {
        // Lists that the project already has are kept and appended to; only missing ones are
        // created.
        if (project_->variables == nullptr) {
            project_->variables = objlist_create();
        }
        if (project_->rule_sets == nullptr) {
            project_->rule_sets = objlist_create();
        }
        if (project_->variables == nullptr || project_->rule_sets == nullptr) {
            return false;
        }
        ProjectInfo* info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
        if (info == nullptr) {
            return false;
        }
        // Attached before it is filled, so that a later failure leaves nothing outside the
        // project.
        project_->info = info;
        text_set(info->name, fb_.name.empty() ? kFclUnnamedBlock : fb_.name.c_str(),
                 kInfoNameChars);
        // From the name as stored, so that an export and import again give the
        // same description.
        const std::string description =
            std::string("Aus FCL übernommen: FUNCTION_BLOCK ") + info->name;
        text_set(info->description, description.c_str(), kDescriptionChars);
        // Variables come before rule sets, because build_rule_set looks up each variable it
        // connects in variables_built_.
        for (const VariablePlan& plan : variables_) {
            if (!build_variable(plan)) {
                return false;
            }
        }
        for (const RuleBlockPlan& plan : blocks_) {
            if (!build_rule_set(plan)) {
                return false;
            }
        }
        // Waits until all rule sets are connected; before that the variables have no links to take
        // a kind from.
        for (Variable* v : objlist_items<Variable>(project_->variables)) {
            v->kind = variable_link_kind(v);
        }
        for (RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
            // Needs the finished network: nodes added afterwards would have no place in the
            // layout.
            place_nodes(r, kLayoutCharWidth, kLayoutCharHeight);
            r->edit_mode = ruleset_can_show(r, EDIT_MATRIX) ? EDIT_MATRIX : EDIT_NETWORK;
        }
        place_rule_net(project_, kLayoutCharWidth, kLayoutCharHeight);
        return true;
    }

    // Creates one variable with its terms from the plan. The variable belongs to the project as
    // soon as it is appended, so later failures only return false; a term belongs to this function
    // until member_insert takes it.
    bool build_variable(const VariablePlan& plan) {
        Variable* v = variable_create();
        if (v == nullptr) {
            return false;
        }
        if (!objlist_append(project_->variables, v)) {
            variable_free(v);
            return false;
        }
        const FclVariable& source = *plan.source;
        text_set(v->name, source.name.c_str(), kNameChars);
        v->lower_bound = plan.grid.lower;
        v->upper_bound = plan.grid.upper;
        // Set before the terms are made, since member_create is given this resolution.
        v->resolution = plan.grid.resolution;
        v->step = fcl_grid_step(plan.grid);
        v->defuzzify_method = plan.method;
        v->curve_type = plan.curve_type;
        for (std::size_t i = 0; i < source.terms.size(); ++i) {
            Member* m = member_create(v->resolution);
            if (m == nullptr) {
                return false;
            }
            text_set(m->name, source.terms[i].name.c_str(), kNameChars);
            m->colour_index = static_cast<std::int16_t>(i + 1);
            // Clears the points a new member comes with, so that the list holds the planned curve
            // and nothing else.
            kill_mbfktkill(m->points);
            bool ok = true;
            for (const GridPoint& g : plan.curves[i]) {
                MBPoint* p = mbpoint_create(g.x, g.y);
                if (p == nullptr) {
                    ok = false;
                    break;
                }
                if (!objlist_append(m->points, p)) {
                    // A point that did not get into the list is not freed with the member, so it
                    // is released here.
                    mem_free(p);
                    ok = false;
                    break;
                }
            }
            if (!ok || member_insert(v, m) != MODEL_OK) {
                member_free(m);
                return false;
            }
        }
        // Filed only when all terms are in, so the map holds finished variables only.
        variables_built_[plan.source] = v;
        return true;
    }

    // The block's choice of operators, made once and handed down unchanged through the recursion
    // of condition_node.
    struct RuleContext {
        RuleSet* rule_set;
        std::int16_t and_type;
        std::int16_t or_type;
    };

    // The attribute node of "variable IS term" in the rule set being built.
    FuzzyOp* attribute_node(const std::string& variable, const std::string& term) {
        // Planning has checked both names, so find_variable finds the variable and at() finds its
        // entry. A null result means that the member has no node in this rule set, which callers
        // treat as failure.
        const Member* m = member_find(variables_built_.at(find_variable(variable)), term.c_str());
        const auto it = attribute_nodes_.find(m);
        return it == attribute_nodes_.end() ? nullptr : it->second;
    }

    static bool linked(std::int16_t status) {
        // A repeated condition or rule links what is already there.
        return status == MODEL_OK || status == MODEL_PRESENT;
    }

    // The node whose grade is the condition's: an attribute node for a leaf,
    // else a new operator node over the operands' nodes.
    FuzzyOp* condition_node(const RuleContext& c, const FclExpr& e) {
        if (e.kind == FclExpr::leaf) {
            return attribute_node(e.variable, e.term);
        }
        // "x IS a AND x IS a" is the single condition x IS a: a node cannot
        // take one input twice, and an operator over one input would come
        // back from an export as that condition alone.
        const bool one_condition =
            std::all_of(e.operands.begin(), e.operands.end(), [&](const FclExpr& operand) {
                return operand.kind == FclExpr::leaf &&
                       operand.variable == e.operands[0].variable &&
                       operand.term == e.operands[0].term;
            });
        // all_of is also true for an empty list, so the second test guards the access to
        // operands[0].
        if (one_condition && !e.operands.empty()) {
            return condition_node(c, e.operands[0]);
        }
        FuzzyOp* op =
            ruleset_add_operator(c.rule_set, e.kind == FclExpr::op_and ? c.and_type : c.or_type);
        if (op == nullptr) {
            return nullptr;
        }
        // Operands are built depth first and linked one by one. In "x IS a AND y IS b AND x IS a"
        // the third link finds the first already there, and linked accepts that.
        for (const FclExpr& operand : e.operands) {
            FuzzyOp* input = condition_node(c, operand);
            if (input == nullptr || !linked(node_link(op, input))) {
                return nullptr;
            }
        }
        return op;
    }

    // Builds the network of one block: connecting the variables supplies the attribute nodes, and
    // the rules then add operators between them. Rules that share a condition term or a conclusion
    // share its attribute node.
    bool build_rule_set(const RuleBlockPlan& plan) {
        RuleSet* r = ruleset_create();
        if (r == nullptr) {
            return false;
        }
        if (!objlist_append(project_->rule_sets, r)) {
            ruleset_free(r);
            return false;
        }
        text_set(r->name, plan.name.c_str(), kNameChars);
        for (const FclVariable* v : plan.inputs) {
            if (connect_input(variables_built_.at(v), r) != MODEL_OK) {
                return false;
            }
        }
        for (const FclVariable* v : plan.outputs) {
            if (connect_output(r, variables_built_.at(v)) != MODEL_OK) {
                return false;
            }
        }
        // The map belongs to one rule set. It is filled after connecting and before the first
        // operator is added, while the list holds attribute nodes only.
        attribute_nodes_.clear();
        for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            attribute_nodes_[n->member] = n;
        }
        const FclRuleBlock& b = *plan.source;
        // Only PROD and ASUM select the arithmetic operators; any other setting takes OP_AND and
        // OP_OR.
        const RuleContext c{r, b.and_op == FclAndOp::prod ? OP_PRODUCT : OP_AND,
                            b.or_op == FclOrOp::asum ? OP_SUM : OP_OR};
        for (const FclRule& rule : b.rules) {
            FuzzyOp* top = condition_node(c, rule.condition);
            if (top == nullptr) {
                return false;
            }
            // The weighting sits between condition and conclusions: for IF x IS a THEN y IS b WITH
            // 0.5, node a feeds the weight node, and that feeds b. The weight node is new and has
            // no links, so MODEL_PRESENT is not expected and only MODEL_OK passes.
            if (rule.weighted) {
                FuzzyOp* w = ruleset_add_operator(r, OP_WEIGHT, rule.weight);
                if (w == nullptr || node_link(w, top) != MODEL_OK) {
                    return false;
                }
                top = w;
            }
            // All conclusions of a rule hang on the same top node, so the condition is built once
            // however many there are.
            for (const FclConclusion& conclusion : rule.conclusions) {
                FuzzyOp* out = attribute_node(conclusion.variable, conclusion.term);
                if (out == nullptr || !linked(node_link(out, top))) {
                    return false;
                }
            }
        }
        return true;
    }

    const FclFunctionBlock& fb_;
    std::uint16_t resolution_;
    Project* project_;
    FclDiag* error_;
    std::vector<FclDiag>* warnings_;
    // Overwritten at the start of run, before any curve is computed.
    std::uint16_t max_grade_ = 255;
    std::vector<VariablePlan> variables_;
    std::vector<RuleBlockPlan> blocks_;
    // Filled by build_variable, read by build_rule_set and attribute_node.
    std::map<const FclVariable*, Variable*> variables_built_;
    std::map<const Member*, FuzzyOp*> attribute_nodes_;  // of the rule set being built
};

}  // namespace

// Entry for a block that is already parsed. The plans point into the block but end with the
// importer, so the caller may drop the block afterwards. Unlike fcl_import it does not call
// project_touch.
bool fcl_build_project(const FclFunctionBlock& block, std::uint16_t resolution, Project* project,
                       FclDiag* error, std::vector<FclDiag>* warnings) {
    warnings->clear();
    Importer importer(block, resolution, project, error, warnings);
    return importer.run();
}

bool fcl_import(std::string_view text, std::uint16_t resolution, Project* project, FclDiag* error,
                std::vector<FclDiag>* warnings) {
    // Cleared here as well, because a text that fails to parse returns before fcl_build_project
    // can clear old warnings.
    warnings->clear();
    FclFunctionBlock block;
    if (!fcl_parse(text, &block, error)) {
        return false;
    }
    // The result is held back so that project_touch runs after a failed build too, which may have
    // changed the project before giving up.
    const bool ok = fcl_build_project(block, resolution, project, error, warnings);
    // The build fills in variable fields directly, not through the model.
    project_touch();
    return ok;
}
