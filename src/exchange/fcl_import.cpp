#include "exchange/fcl_import.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "exchange/fcl_grid.h"
#include "exchange/fcl_parser.h"
#include "exchange/fcl_shapes.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "layout/placement.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"
#include "projectfile/cp1252.h"

namespace {

// Whether a project file can store the name's characters.
bool encodable(const std::string& name) {
    std::vector<std::uint8_t> field(name.size() + 1);
    cp1252_encode_field(name.c_str(), field.data(), field.size());
    return cp1252_decode_field(field.data(), field.size()) == name;
}

// A name as the model can hold it and a project file can store it.
bool name_fits(const std::string& name) {
    return text_chars(name.c_str()) <= kNameChars && encodable(name);
}

// The name cut to 15 characters, keeping a number at its end ("_2"), with
// "_2", "_3" ... in place of its end while that is taken.
std::string shortened(const std::string& name, const std::set<std::string>& taken) {
    std::size_t stem = name.size();
    while (stem > 0 && name[stem - 1] >= '0' && name[stem - 1] <= '9') {
        --stem;
    }
    const bool numbered = stem > 1 && stem < name.size() && name[stem - 1] == '_';
    const std::string end = numbered ? name.substr(stem - 1) : "";
    const std::string start = numbered ? name.substr(0, stem - 1) : name;
    for (int n = 1;; ++n) {
        const std::string suffix = end + (n == 1 ? "" : "_" + std::to_string(n));
        char field[kNameBytes];
        text_copy(field, sizeof field, start.c_str(),
                  suffix.size() < kNameChars ? kNameChars - suffix.size() : 1);
        const std::string candidate = field + suffix;
        if (taken.count(candidate) == 0) {
            return candidate;
        }
    }
}

std::string hedge_words(const std::vector<FclHedge>& hedges, const char* join) {
    std::string words;
    for (const FclHedge h : hedges) {
        words += fcl_hedge_name(h) + std::string(join);
    }
    return words;
}

// Gives every hedged condition its own term: "x IS very a" reads the term
// very_a of x, made of a's curve under the hedges. NOT alone over a
// polyline is its exact complement; everything else is a curve the
// importer samples (and reports). References to unknown names stay as they
// are, for the checks to name them.
void derive_hedged_terms(FclExpr* e, FclFunctionBlock* fb) {
    for (FclExpr& operand : e->operands) {
        derive_hedged_terms(&operand, fb);
    }
    if (e->kind != FclExpr::leaf || e->hedges.empty()) {
        return;
    }
    FclVariable* v = nullptr;
    for (FclVariable& candidate : fb->variables) {
        if (candidate.name == e->variable) {
            v = &candidate;
        }
    }
    if (v == nullptr) {
        return;
    }
    const FclTerm* base = nullptr;
    for (const FclTerm& t : v->terms) {
        if (t.name == e->term) {
            base = &t;
        }
    }
    if (base == nullptr || base->singleton) {
        return;
    }
    const std::string wanted = hedge_words(e->hedges, "_") + e->term;
    std::string name = wanted;
    for (int n = 2;; ++n) {
        const FclTerm* same = nullptr;
        for (const FclTerm& t : v->terms) {
            if (t.name == name) {
                same = &t;
            }
        }
        if (same == nullptr) {
            break;
        }
        // A term made for the same hedges before is read again.
        if (same->curve.form_name == wanted) {
            e->term = name;
            e->hedges.clear();
            return;
        }
        name = wanted + "_" + std::to_string(n);
    }
    FclTerm t;
    t.name = name;
    t.pos = e->term_pos;
    const bool complement = e->hedges.size() == 1 && e->hedges[0] == FclHedge::not_;
    if (complement && !base->curved) {
        for (const FclPoint& p : base->points) {
            t.points.push_back({p.x, 1.0 - p.mu});
        }
    } else {
        t.curved = true;
        if (base->curved) {
            t.curve = base->curve;
        } else {
            t.curve.points = base->points;
        }
        t.curve.hedges.insert(t.curve.hedges.begin(), e->hedges.begin(), e->hedges.end());
    }
    // The name marks a derived term, so that a second reference finds it.
    t.curve.form_name = wanted;
    v->terms.push_back(std::move(t));
    e->term = name;
    e->hedges.clear();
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
    std::vector<const FclVariable*> inputs;  // in declaration order
    std::vector<const FclVariable*> outputs;
    std::vector<const FclRule*> rules;  // all of the block's, or one stage of them
};

class Importer {
  public:
    Importer(const FclFunctionBlock& fb, const FclImportOptions& options, Project* project,
             FclDiag* error, FclImportReport* report)
        : fb_(fb),
          resolution_(options.resolution),
          options_(options),
          project_(project),
          error_(error),
          warnings_(&report->warnings),
          approximations_(&report->approximations) {}

    bool run() {
        warnings_->insert(warnings_->end(), fb_.warnings.begin(), fb_.warnings.end());
        approximations_->insert(approximations_->end(), fb_.approximations.begin(),
                                fb_.approximations.end());
        const std::uint16_t levels =
            fb_.grade_levels != 0 ? static_cast<std::uint16_t>(fb_.grade_levels) : grade_levels;
        max_grade_ = static_cast<std::uint16_t>(levels - 1);
        if (resolution_ < kResolutionMin || resolution_ > kResolutionMax) {
            return fail({}, "the resolution must lie between 2 and 32767");
        }
        if (!plan_variables() || !plan_rule_blocks()) {
            return false;
        }
        if (!build()) {
            KillProject(project_);
            return fail({}, "out of memory");
        }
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

    // The name a variable or term gets: its own where it fits, else
    // (unless strict) shortened, unique among `taken`, and reported.
    bool give_name(const std::string& name, FclPos pos, const char* what,
                   std::set<std::string>* taken, const void* record) {
        if (name_fits(name)) {
            names_[record] = name;
            return true;
        }
        if (options_.strict || !encodable(name)) {
            return fail(pos, std::string(what) + " name " + quoted(name) +
                                 " is longer than 15 characters or not Windows-1252");
        }
        const std::string shorter = shortened(name, *taken);
        taken->insert(shorter);
        names_[record] = shorter;
        renamed_.push_back({shorter, name});
        approximations_->push_back({pos, name,
                                    std::string(what) + " name " + quoted(name) +
                                        " is longer than 15 characters: it is shortened to " +
                                        quoted(shorter) + ", the full name kept in the description",
                                    -1.0});
        return true;
    }

    static std::set<std::string> fitting_names(const std::vector<std::string>& names) {
        std::set<std::string> taken;
        for (const std::string& n : names) {
            if (name_fits(n)) {
                taken.insert(n);
            }
        }
        return taken;
    }

    bool plan_variables() {
        std::vector<std::string> all;
        for (const FclVariable& v : fb_.variables) {
            all.push_back(v.name);
        }
        std::set<std::string> variable_names = fitting_names(all);
        for (const FclVariable& v : fb_.variables) {
            if (!give_name(v.name, v.pos, "variable", &variable_names, &v)) {
                return false;
            }
            VariablePlan plan{&v, {}, DEFUZZ_COG, CURVE_FUNCTION, {}};
            bool singletons = false;
            bool curves = false;
            all.clear();
            for (const FclTerm& t : v.terms) {
                all.push_back(t.name);
            }
            std::set<std::string> term_names = fitting_names(all);
            for (const FclTerm& t : v.terms) {
                if (!give_name(t.name, t.pos, "term", &term_names, &t)) {
                    return false;
                }
                if (t.singleton && !v.output) {
                    return fail(t.pos, "term " + quoted(t.name) + " of input " + quoted(v.name) +
                                           " is a single number; only outputs have singletons");
                }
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
            const int resolution = v.resolution != 0 ? v.resolution : resolution_;
            plan.grid = {lower, upper, static_cast<std::uint16_t>(resolution), max_grade_};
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
                if (t.curved) {
                    if (options_.strict) {
                        return fail(t.pos, "term " + quoted(t.name) + " of " + quoted(v.name) +
                                               " is not piecewise linear and cannot be imported "
                                               "(refused: the import is strict)");
                    }
                    double deviation = 0.0;
                    fcl_sample_curve(plan.grid, t.curve, options_.curve_points, &curve, &deviation);
                    // Only the terms made for hedged conditions carry hedges.
                    const bool derived = !t.curve.hedges.empty();
                    const std::string what =
                        derived ? "the hedged term " + quoted(t.curve.form_name)
                                : "membership function " + quoted(t.curve.form_name);
                    approximations_->push_back({t.pos, t.name,
                                                what + " of " + quoted(v.name) +
                                                    " is a polyline of " +
                                                    std::to_string(curve.size()) + " points",
                                                deviation});
                } else if (t.singleton) {
                    const double x = t.points[0].x;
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
        if (!e.hedges.empty()) {
            const std::string condition = quoted(hedge_words(e.hedges, " ") + e.term);
            return fail(
                e.term_pos,
                options_.strict
                    ? "the hedged condition " + condition + " is refused: the import is strict"
                    : "the hedged condition " + condition +
                          " cannot be expressed: " + quoted(e.term) + " is a singleton");
        }
        read->insert(v);
        return true;
    }

    bool plan_rule_blocks() {
        int unnamed = 0;
        for (const FclRuleBlock& b : fb_.rule_blocks) {
            RuleBlockPlan plan{&b, b.name, {}, {}, {}};
            if (plan.name.empty()) {
                plan.name = "Regelblock" + std::to_string(++unnamed);
            } else if (!name_fits(plan.name)) {
                char field[kNameBytes];
                text_copy(field, sizeof field, plan.name.c_str(), kNameChars);
                plan.name = field;
                warnings_->push_back(
                    {b.pos, "the rule block's name is cut to " + quoted(plan.name)});
            }
            std::vector<std::set<const FclVariable*>> reads;
            std::vector<std::set<const FclVariable*>> writes;
            for (const FclRule& rule : b.rules) {
                reads.emplace_back();
                writes.emplace_back();
                if (!check_rule(rule, &reads.back(), &writes.back())) {
                    return false;
                }
            }
            // A rule reading what another rule of the block concludes comes
            // in a later stage; each stage is a rule set of its own, read in
            // order. A strict import refuses it, as the first import did.
            std::vector<int> stage(b.rules.size(), 0);
            // The highest stage among the rules that conclude a variable,
            // kept as the stages grow (they only grow): a round looks up
            // each variable a rule reads once, not every rule of the block.
            std::map<const FclVariable*, int> concluded;
            for (const std::set<const FclVariable*>& w : writes) {
                for (const FclVariable* v : w) {
                    concluded[v] = 0;
                }
            }
            bool settled = false;
            for (std::size_t round = 0; round <= b.rules.size() && !settled && !options_.strict;
                 ++round) {
                settled = true;
                for (std::size_t r = 0; r < b.rules.size(); ++r) {
                    int s = 0;
                    for (const FclVariable* v : reads[r]) {
                        const auto it = concluded.find(v);
                        if (it != concluded.end()) {
                            s = std::max(s, it->second + 1);
                        }
                    }
                    if (s != stage[r]) {
                        stage[r] = s;
                        settled = false;
                        for (const FclVariable* v : writes[r]) {
                            concluded[v] = std::max(concluded[v], s);
                        }
                    }
                }
            }
            if (!settled || options_.strict) {
                std::fill(stage.begin(), stage.end(), 0);
                if (!one_stage(b, reads, writes)) {
                    return false;
                }
            }
            const int stages =
                stage.empty() ? 1 : 1 + *std::max_element(stage.begin(), stage.end());
            for (int k = 0; k < stages; ++k) {
                RuleBlockPlan part = plan;
                if (k > 0) {
                    const std::string suffix = "_" + std::to_string(k + 1);
                    char field[kNameBytes];
                    text_copy(field, sizeof field, plan.name.c_str(), kNameChars - suffix.size());
                    part.name = field + suffix;
                    warnings_->push_back(
                        {b.pos,
                         "rules that read what other rules of the block conclude form "
                         "the rule set " +
                             quoted(part.name) + ", evaluated after " +
                             quoted(k == 1 ? plan.name : plan.name + "_" + std::to_string(k))});
                }
                std::set<const FclVariable*> read;
                std::set<const FclVariable*> written;
                for (std::size_t r = 0; r < b.rules.size(); ++r) {
                    if (stage[r] == k) {
                        part.rules.push_back(&b.rules[r]);
                        read.insert(reads[r].begin(), reads[r].end());
                        written.insert(writes[r].begin(), writes[r].end());
                    }
                }
                for (const FclVariable& v : fb_.variables) {
                    if (read.count(&v) != 0) {
                        part.inputs.push_back(&v);
                    }
                    if (written.count(&v) != 0) {
                        part.outputs.push_back(&v);
                    }
                }
                blocks_.push_back(std::move(part));
            }
        }
        return true;
    }

    // The checks of one rule: its references, what it reads and writes.
    bool check_rule(const FclRule& rule, std::set<const FclVariable*>* read,
                    std::set<const FclVariable*>* written) {
        if (!check_condition(rule.condition, read)) {
            return false;
        }
        for (const FclConclusion& c : rule.conclusions) {
            const FclVariable* v = nullptr;
            if (!check_reference(c.variable, c.term, c.pos, c.term_pos, &v)) {
                return false;
            }
            if (!c.hedges.empty()) {
                const std::string words = hedge_words(c.hedges, " ");
                if (options_.strict || c.hedges[0] == FclHedge::not_) {
                    return fail(c.term_pos,
                                "the conclusion " + quoted(words + c.term) +
                                    (options_.strict ? " is refused: the import is strict"
                                                     : " cannot be expressed: an attribute is "
                                                       "concluded as it stands"));
                }
                approximations_->push_back(
                    {c.term_pos, c.term,
                     "the hedge " + quoted(words.substr(0, words.size() - 1)) +
                         " of the conclusion " + quoted(c.variable + " IS " + c.term) +
                         " is left out",
                     fcl_hedges_gap(c.hedges)});
            }
            if (!v->output) {
                return fail(c.pos, "input " + quoted(v->name) + " cannot be concluded");
            }
            written->insert(v);
        }
        return true;
    }

    // One rule set for the whole block: nothing may be read and written.
    bool one_stage(const FclRuleBlock& b, const std::vector<std::set<const FclVariable*>>& reads,
                   const std::vector<std::set<const FclVariable*>>& writes) {
        std::set<const FclVariable*> read;
        std::set<const FclVariable*> written;
        for (std::size_t r = 0; r < b.rules.size(); ++r) {
            const FclRule& rule = b.rules[r];
            for (const FclConclusion& c : rule.conclusions) {
                const FclVariable* v = find_variable(c.variable);
                if (read.count(v) != 0 || reads[r].count(v) != 0) {
                    return fail(c.pos,
                                quoted(v->name) + " is both read and written in one rule block");
                }
            }
            written.insert(writes[r].begin(), writes[r].end());
            for (const FclVariable* v : reads[r]) {
                if (written.count(v) != 0) {
                    return fail(rule.pos,
                                quoted(v->name) + " is both read and written in one rule block");
                }
                read.insert(v);
            }
        }
        return true;
    }

    // ---- building; every failure here is exhaustion ----

    bool build() {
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
        project_->info = info;
        text_set(info->name, fb_.name.empty() ? kFclUnnamedBlock : fb_.name.c_str(),
                 kInfoNameChars);
        // From the name as stored, so that an export and import again give the
        // same description.
        std::string description =
            fb_.origin.empty() ? std::string("Aus FCL übernommen: FUNCTION_BLOCK ") : fb_.origin;
        description += info->name;
        for (std::size_t i = 0; i < renamed_.size(); ++i) {
            description +=
                (i == 0 ? "; gekürzt: " : ", ") + renamed_[i].first + " = " + renamed_[i].second;
        }
        text_set(info->description, description.c_str(), kDescriptionChars);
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
        for (Variable* v : objlist_items<Variable>(project_->variables)) {
            v->kind = variable_link_kind(v);
        }
        for (RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
            place_nodes(r, kLayoutCharWidth, kLayoutCharHeight);
            r->edit_mode = ruleset_can_show(r, EDIT_MATRIX) ? EDIT_MATRIX : EDIT_NETWORK;
        }
        place_rule_net(project_, kLayoutCharWidth, kLayoutCharHeight);
        return true;
    }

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
        text_set(v->name, names_.at(&source).c_str(), kNameChars);
        v->lower_bound = plan.grid.lower;
        v->upper_bound = plan.grid.upper;
        v->resolution = plan.grid.resolution;
        v->step = fcl_grid_step(plan.grid);
        v->defuzzify_method = plan.method;
        v->curve_type = plan.curve_type;
        for (std::size_t i = 0; i < source.terms.size(); ++i) {
            Member* m = member_create(v->resolution);
            if (m == nullptr) {
                return false;
            }
            text_set(m->name, names_.at(&source.terms[i]).c_str(), kNameChars);
            m->colour_index = static_cast<std::int16_t>(i + 1);
            kill_mbfktkill(m->points);
            bool ok = true;
            for (const GridPoint& g : plan.curves[i]) {
                MBPoint* p = mbpoint_create(g.x, g.y);
                if (p == nullptr) {
                    ok = false;
                    break;
                }
                if (!objlist_append(m->points, p)) {
                    mem_free(p);
                    ok = false;
                    break;
                }
            }
            if (!ok || member_insert(v, m) != MODEL_OK) {
                member_free(m);
                return false;
            }
            members_[{plan.source, source.terms[i].name}] = m;
        }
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
        const Member* m = members_.at({find_variable(variable), term});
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
        if (one_condition && !e.operands.empty()) {
            return condition_node(c, e.operands[0]);
        }
        FuzzyOp* op =
            ruleset_add_operator(c.rule_set, e.kind == FclExpr::op_and ? c.and_type : c.or_type);
        if (op == nullptr) {
            return nullptr;
        }
        for (const FclExpr& operand : e.operands) {
            FuzzyOp* input = condition_node(c, operand);
            if (input == nullptr || !linked(link_operand(op, input))) {
                return nullptr;
            }
        }
        return op;
    }

    // node_link(op, input), except that an attribute node's lists are
    // sorted later: its outputs grow with every rule that reads it, and
    // sorting them at each link made an import quadratic in the rules. They
    // are sorted before anything else is linked to the node and at the end
    // of the rule set, which leaves every list as sorting at each link does.
    std::int16_t link_operand(FuzzyOp* op, FuzzyOp* input) {
        if (input->kind != NODE_ATTRIBUTE) {
            return node_link(op, input);
        }
        const std::int16_t code = node_link_unsorted(op, input);
        if (code == MODEL_OK) {
            node_sort_lists(op);
            unsorted_.insert(input);
        }
        return code;
    }

    void sort_now(FuzzyOp* node) {
        if (unsorted_.erase(node) != 0) {
            node_sort_lists(node);
        }
    }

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
        attribute_nodes_.clear();
        for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            attribute_nodes_[n->member] = n;
        }
        const FclRuleBlock& b = *plan.source;
        const RuleContext c{r, b.and_op == FclAndOp::prod ? OP_PRODUCT : OP_AND,
                            b.or_op == FclOrOp::asum ? OP_SUM : OP_OR};
        unsorted_.clear();
        for (const FclRule* each : plan.rules) {
            const FclRule& rule = *each;
            FuzzyOp* top = condition_node(c, rule.condition);
            if (top == nullptr) {
                return false;
            }
            sort_now(top);
            if (rule.weighted) {
                FuzzyOp* w = ruleset_add_operator(r, OP_WEIGHT, rule.weight);
                if (w == nullptr || node_link(w, top) != MODEL_OK) {
                    return false;
                }
                top = w;
            }
            for (const FclConclusion& conclusion : rule.conclusions) {
                FuzzyOp* out = attribute_node(conclusion.variable, conclusion.term);
                if (out == nullptr || !linked(node_link(out, top))) {
                    return false;
                }
            }
        }
        for (FuzzyOp* node : unsorted_) {
            node_sort_lists(node);
        }
        unsorted_.clear();
        return true;
    }

    const FclFunctionBlock& fb_;
    std::uint16_t resolution_;
    FclImportOptions options_;
    Project* project_;
    FclDiag* error_;
    std::vector<FclDiag>* warnings_;
    std::vector<FclApproximation>* approximations_;
    std::map<const void*, std::string> names_;                  // of variables and terms, as built
    std::vector<std::pair<std::string, std::string>> renamed_;  // (short, full)
    std::map<std::pair<const FclVariable*, std::string>, const Member*> members_;
    std::uint16_t max_grade_ = 255;
    std::vector<VariablePlan> variables_;
    std::vector<RuleBlockPlan> blocks_;
    std::map<const FclVariable*, Variable*> variables_built_;
    std::map<const Member*, FuzzyOp*> attribute_nodes_;  // of the rule set being built
    std::set<FuzzyOp*> unsorted_;  // attribute nodes whose lists link_operand left unsorted
};

}  // namespace

bool fcl_build_project(const FclFunctionBlock& block, const FclImportOptions& options,
                       Project* project, FclDiag* error, FclImportReport* report) {
    *report = FclImportReport();
    bool hedged = false;
    for (const FclRuleBlock& b : block.rule_blocks) {
        for (const FclRule& r : b.rules) {
            std::vector<const FclExpr*> open{&r.condition};
            while (!open.empty() && !hedged) {
                const FclExpr* e = open.back();
                open.pop_back();
                hedged = !e->hedges.empty();
                for (const FclExpr& operand : e->operands) {
                    open.push_back(&operand);
                }
            }
        }
    }
    if (!hedged || options.strict) {
        Importer importer(block, options, project, error, report);
        return importer.run();
    }
    FclFunctionBlock derived = block;
    for (FclRuleBlock& b : derived.rule_blocks) {
        for (FclRule& r : b.rules) {
            derive_hedged_terms(&r.condition, &derived);
        }
    }
    Importer importer(derived, options, project, error, report);
    return importer.run();
}

bool fcl_build_project(const FclFunctionBlock& block, std::uint16_t resolution, Project* project,
                       FclDiag* error, std::vector<FclDiag>* warnings) {
    FclImportOptions options;
    options.resolution = resolution;
    options.strict = true;
    FclImportReport report;
    const bool ok = fcl_build_project(block, options, project, error, &report);
    *warnings = std::move(report.warnings);
    return ok;
}

bool fcl_import(std::string_view text, const FclImportOptions& options, Project* project,
                FclDiag* error, FclImportReport* report) {
    *report = FclImportReport();
    FclFunctionBlock block;
    if (!fcl_parse(text, options.strict, &block, error)) {
        return false;
    }
    const bool ok = fcl_build_project(block, options, project, error, report);
    // The build fills in variable fields directly, not through the model.
    project_touch();
    return ok;
}

bool fcl_import(std::string_view text, std::uint16_t resolution, Project* project, FclDiag* error,
                std::vector<FclDiag>* warnings) {
    FclImportOptions options;
    options.resolution = resolution;
    options.strict = true;
    FclImportReport report;
    const bool ok = fcl_import(text, options, project, error, &report);
    *warnings = std::move(report.warnings);
    return ok;
}
