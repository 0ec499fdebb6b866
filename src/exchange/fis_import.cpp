#include "exchange/fis_import.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "exchange/fcl_norms.h"
#include "exchange/fcl_shapes.h"
#include "exchange/fis_parser.h"
#include "model/project.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// The piecewise-linear types and the form of fcl_shapes.h they are, with
// the parameters in the form's order.
struct LinearType {
    const char* type;
    const char* form;
    int order[4];  // where the form's parameters stand in the written ones; -1 ends
};

const LinearType kLinearTypes[] = {
    {"trimf", "Triangle", {0, 1, 2, -1}}, {"trapmf", "Trapezoid", {0, 1, 2, 3}},
    {"linsmf", "Ramp", {0, 1, -1, -1}},   {"linzmf", "Ramp", {1, 0, -1, -1}},
    {"rampmf", "Ramp", {0, 1, -1, -1}},   {"rectmf", "Rectangle", {0, 1, -1, -1}},
};

struct CurvedType {
    const char* type;
    FclForm form;
    int count;
    int order[4];
};

const CurvedType kCurvedTypes[] = {
    {"gaussmf", FclForm::gaussian, 2, {1, 0}},
    {"gauss2mf", FclForm::gaussian_product, 4, {1, 0, 3, 2}},
    {"gbellmf", FclForm::bell, 3, {2, 0, 1}},
    {"smf", FclForm::s_shape, 2, {0, 1}},
    {"zmf", FclForm::z_shape, 2, {0, 1}},
    {"pimf", FclForm::pi_shape, 4, {0, 1, 2, 3}},
    {"sigmf", FclForm::sigmoid, 2, {1, 0}},
    {"dsigmf", FclForm::sigmoid_difference, 4, {1, 0, 2, 3}},
    {"psigmf", FclForm::sigmoid_product, 4, {1, 0, 2, 3}},
    {"cosinemf", FclForm::cosine, 2, {0, 1}},
    {"concavemf", FclForm::concave, 2, {0, 1}},
    {"spikemf", FclForm::spike, 2, {0, 1}},
};

// The operators of [System] and what stands in for them.
struct Method {
    const char* name;
    FclNorm norm;
};

const Method kAndMethods[] = {{"min", FclNorm::min},
                              {"prod", FclNorm::prod},
                              {"einstein_product", FclNorm::einstein_prod},
                              {"hamacher_product", FclNorm::hamacher_prod},
                              {"bounded_difference", FclNorm::bounded_diff}};
const Method kOrMethods[] = {{"max", FclNorm::max},
                             {"probor", FclNorm::asum},
                             {"algebraic_sum", FclNorm::asum},
                             {"einstein_sum", FclNorm::einstein_sum},
                             {"hamacher_sum", FclNorm::hamacher_sum},
                             {"bounded_sum", FclNorm::bounded_sum}};
const Method kAggMethods[] = {{"max", FclNorm::max},
                              {"sum", FclNorm::unbounded_sum},
                              {"probor", FclNorm::asum},
                              {"algebraic_sum", FclNorm::asum},
                              {"bounded_sum", FclNorm::bounded_sum},
                              {"einstein_sum", FclNorm::einstein_sum},
                              {"hamacher_sum", FclNorm::hamacher_sum}};

template <std::size_t N>
const Method* find_method(const Method (&methods)[N], const std::string& name) {
    for (const Method& m : methods) {
        if (lower(name) == m.name) {
            return &m;
        }
    }
    return nullptr;
}

class Converter {
  public:
    Converter(const FisSystem& sys, bool strict, FclFunctionBlock* fb, FclDiag* error)
        : sys_(sys), strict_(strict), fb_(fb), error_(error) {}

    bool run() {
        *fb_ = FclFunctionBlock();
        fb_->name = sys_.name.text;
        fb_->origin = "Aus .fis übernommen: ";
        fb_->warnings = sys_.warnings;
        fb_->grade_levels = sys_.grade_levels;
        fb_->grade_levels_pos = sys_.grade_levels_pos;
        return check_counts() && check_type() && variables() && rules() && methods() &&
               split_singletons();
    }

  private:
    bool fail(FclPos at, std::string message) {
        error_->pos = at;
        error_->message = std::move(message);
        return false;
    }

    // In a strict import a refusal, else a note.
    bool approximate(FclPos at, const std::string& name, const std::string& message,
                     double deviation) {
        if (strict_) {
            return fail(at, message + " (refused: the import is strict)");
        }
        fb_->approximations.push_back({at, name, message, deviation});
        return true;
    }

    bool check_counts() {
        const FclPos at = sys_.system_pos;
        if (!sys_.system_pos.line) {
            return fail({1, 1}, "the section [System] is missing");
        }
        if (sys_.num_inputs >= 0 && sys_.num_inputs != static_cast<int>(sys_.inputs.size())) {
            return fail(sys_.num_inputs_pos,
                        "NumInputs is " + std::to_string(sys_.num_inputs) + ", but there are " +
                            std::to_string(sys_.inputs.size()) + " [InputN] sections");
        }
        if (sys_.num_outputs >= 0 && sys_.num_outputs != static_cast<int>(sys_.outputs.size())) {
            return fail(sys_.num_outputs_pos,
                        "NumOutputs is " + std::to_string(sys_.num_outputs) + ", but there are " +
                            std::to_string(sys_.outputs.size()) + " [OutputN] sections");
        }
        if (sys_.num_rules >= 0 && sys_.num_rules != static_cast<int>(sys_.rules.size())) {
            fb_->warnings.push_back(
                {sys_.num_rules_pos, "NumRules is " + std::to_string(sys_.num_rules) +
                                         ", but there are " + std::to_string(sys_.rules.size()) +
                                         " rules; all of them are read"});
        }
        (void)at;
        return true;
    }

    bool check_type() {
        type_ = lower(sys_.type.text);
        if (!sys_.type.given || type_ == "mamdani" || type_ == "sugeno" || type_ == "hybrid") {
            return true;
        }
        return fail(sys_.type.pos, "Type " + quoted(sys_.type.text) +
                                       " cannot be expressed: the engine knows Mamdani and "
                                       "Sugeno outputs (mamdani, sugeno, hybrid)");
    }

    bool variables() {
        for (const std::vector<FisVariable>* list : {&sys_.inputs, &sys_.outputs}) {
            for (const FisVariable& v : *list) {
                if (!variable(v)) {
                    return false;
                }
            }
        }
        return true;
    }

    bool variable(const FisVariable& v) {
        FclVariable out;
        const char* section = v.output ? "Output" : "Input";
        if (!v.name.given) {
            return fail(v.pos,
                        std::string("[") + section + std::to_string(v.number) + "] has no Name");
        }
        for (const FclVariable& other : fb_->variables) {
            if (other.name == v.name.text) {
                return fail(v.name.pos, "variable " + quoted(v.name.text) + " is defined twice");
            }
        }
        out.name = v.name.text;
        out.pos = v.name.pos;
        out.output = v.output;
        out.has_range = v.has_range;
        out.lower = v.lower;
        out.upper = v.upper;
        out.range_pos = v.range_pos;
        out.has_block = true;
        out.block_pos = v.pos;
        out.resolution = v.resolution;
        out.resolution_pos = v.resolution_pos;
        if (v.num_mfs >= 0 && v.num_mfs != static_cast<int>(v.mfs.size())) {
            fb_->warnings.push_back({v.num_mfs_pos, "NumMFs is " + std::to_string(v.num_mfs) +
                                                        ", but " + quoted(out.name) + " has " +
                                                        std::to_string(v.mfs.size()) +
                                                        " MF lines; all of them are read"});
        }
        bool curves = false;
        for (const FisMf& mf : v.mfs) {
            for (const FclTerm& other : out.terms) {
                if (other.name == mf.name) {
                    return fail(mf.pos, "term " + quoted(mf.name) + " of " + quoted(out.name) +
                                            " is defined twice");
                }
            }
            FclTerm t;
            if (!term(mf, out, &t)) {
                return false;
            }
            curves = curves || !t.singleton;
            out.terms.push_back(std::move(t));
        }
        if (v.output && curves && type_ == "sugeno") {
            return fail(v.mfs.empty() ? v.pos : v.mfs[0].type_pos,
                        "output " + quoted(out.name) +
                            " of a Sugeno system has membership functions (Tsukamoto), which "
                            "the engine cannot express");
        }
        fb_->variables.push_back(std::move(out));
        return true;
    }

    bool term(const FisMf& mf, const FclVariable& v, FclTerm* t) {
        t->name = mf.name;
        t->pos = mf.pos;
        const std::string type = lower(mf.type);
        const std::vector<double>& p = mf.params;
        const std::string what = "membership function " + quoted(mf.type) + " of " + quoted(v.name);
        if (type == "function") {
            return fail(mf.type_pos, what + " is a formula, which the engine cannot express");
        }
        if (type == "constant") {
            if (p.size() != 1) {
                return fail(mf.params_pos,
                            "constant takes 1 parameter, not " + std::to_string(p.size()));
            }
            t->singleton = true;
            t->points = {{p[0], 1.0}};
            return true;
        }
        if (type == "linear") {
            const std::size_t inputs = sys_.inputs.size();
            if (p.size() != inputs + 1) {
                return fail(mf.params_pos, "linear takes " + std::to_string(inputs + 1) +
                                               " parameters (one per input and a constant), "
                                               "not " +
                                               std::to_string(p.size()));
            }
            for (std::size_t i = 0; i < inputs; ++i) {
                if (p[i] != 0.0) {
                    return fail(mf.type_pos,
                                what +
                                    " depends on the inputs: the engine has no Takagi-Sugeno "
                                    "outputs, only constant ones");
                }
            }
            t->singleton = true;
            t->points = {{p.back(), 1.0}};
            return true;
        }
        std::string detail;
        for (const LinearType& l : kLinearTypes) {
            if (type != l.type) {
                continue;
            }
            std::size_t count = 0;
            while (count < 4 && l.order[count] >= 0) {
                ++count;
            }
            std::vector<double> params;
            if (p.size() == count || p.size() == count + 1) {
                for (std::size_t i = 0; i < count; ++i) {
                    params.push_back(p[static_cast<std::size_t>(l.order[i])]);
                }
                if (p.size() == count + 1) {
                    params.push_back(p.back());  // the height
                }
            } else {
                return fail(mf.params_pos, mf.type + " takes " + std::to_string(count) +
                                               " parameters, not " + std::to_string(p.size()));
            }
            if (fcl_shape_points(l.form, params, &t->points, &detail) != FclShapeStatus::ok) {
                const std::size_t at = detail.find(l.form);
                if (at != std::string::npos) {
                    detail.replace(at, std::string(l.form).size(), mf.type);
                }
                return fail(mf.params_pos, detail);
            }
            return grades(mf, *t);
        }
        if (type == "discretemf") {
            if (fcl_shape_points("Discrete", p, &t->points, &detail) != FclShapeStatus::ok) {
                return fail(mf.params_pos, detail);
            }
            return grades(mf, *t);
        }
        for (const CurvedType& c : kCurvedTypes) {
            if (type != c.type) {
                continue;
            }
            const std::size_t count = static_cast<std::size_t>(c.count);
            if (p.size() != count && p.size() != count + 1) {
                return fail(mf.params_pos, mf.type + " takes " + std::to_string(count) +
                                               " parameters, not " + std::to_string(p.size()));
            }
            if (strict_) {
                return fail(mf.type_pos, what +
                                             " is not piecewise linear and cannot be imported "
                                             "(refused: the import is strict)");
            }
            std::vector<double> params;
            for (std::size_t i = 0; i < count; ++i) {
                params.push_back(p[static_cast<std::size_t>(c.order[i])]);
            }
            const double height = p.size() > count ? p.back() : 1.0;
            if (fcl_form_curve(c.form, mf.type, params, height, &t->curve, &detail) !=
                FclShapeStatus::ok) {
                return fail(mf.params_pos, detail);
            }
            t->curved = true;
            return true;
        }
        return fail(mf.type_pos, "unknown membership function type " + quoted(mf.type));
    }

    bool grades(const FisMf& mf, const FclTerm& t) {
        for (const FclPoint& p : t.points) {
            if (!(p.mu >= 0.0 && p.mu <= 1.0)) {
                return fail(mf.params_pos,
                            "the grades of term " + quoted(t.name) + " must lie between 0 and 1");
            }
        }
        return true;
    }

    // A rule number: the term (0 none), NOT for a negative one and the
    // hedges of fuzzylite's fractions.
    bool reference(double value, FclPos at, const FclVariable& v, int* term,
                   std::vector<FclHedge>* hedges) {
        const double a = std::abs(value);
        const double whole = std::floor(a + 1e-9);
        const double fraction = a - whole;
        if (whole > static_cast<double>(v.terms.size())) {
            // As text, not through a long: a fuzzed 1e57 does not fit one.
            char number[32];
            std::snprintf(number, sizeof number, "%.15g", whole);
            return fail(at, "term " + std::string(number) + " of " + quoted(v.name) +
                                " does not exist: it has " + std::to_string(v.terms.size()) +
                                " terms");
        }
        *term = static_cast<int>(whole);
        if (value < 0.0) {
            hedges->push_back(FclHedge::not_);
        }
        auto near = [&](double f) { return std::abs(fraction - f) < 1e-6; };
        if (near(0.0)) {
        } else if (near(0.01)) {
            hedges->push_back(FclHedge::seldom);
        } else if (near(0.05)) {
            hedges->push_back(FclHedge::somewhat);
        } else if (near(0.2)) {
            hedges->push_back(FclHedge::very);
        } else if (near(0.3)) {
            hedges->push_back(FclHedge::extremely);
        } else if (near(0.4)) {
            hedges->push_back(FclHedge::very);
            hedges->push_back(FclHedge::very);
        } else if (near(0.99)) {
            return fail(at, "the hedge 'any' cannot be expressed");
        } else {
            return fail(at, "the rule number " + fcl_number_text(value) +
                                " is neither a term nor a known hedge (.01, .05, .2, .3, .4)");
        }
        if (*term == 0 && !hedges->empty()) {
            return fail(at, "a hedge or NOT needs a term");
        }
        return true;
    }

    bool rules() {
        const std::size_t n_in = sys_.inputs.size();
        const std::size_t n_out = sys_.outputs.size();
        FclRuleBlock block;
        block.pos = sys_.rules.empty() ? FclPos{} : sys_.rules[0].pos;
        for (const FisRule& r : sys_.rules) {
            if (r.values.size() != n_in + n_out ||
                (r.comma >= 0 && static_cast<std::size_t>(r.comma) != n_in)) {
                return fail(r.pos, "the rule has " + std::to_string(r.values.size()) +
                                       " numbers, not one per input and output (" +
                                       std::to_string(n_in) + " and " + std::to_string(n_out) +
                                       ")");
            }
            FclRule rule;
            rule.pos = r.pos;
            FclExpr condition;
            condition.kind = r.connective == 2 ? FclExpr::op_or : FclExpr::op_and;
            condition.pos = r.pos;
            for (std::size_t i = 0; i < n_in; ++i) {
                const FclVariable& v = fb_->variables[i];
                FclExpr leaf;
                int term = 0;
                if (!reference(r.values[i], r.value_pos[i], v, &term, &leaf.hedges)) {
                    return false;
                }
                if (term == 0) {
                    continue;
                }
                leaf.variable = v.name;
                leaf.term = v.terms[static_cast<std::size_t>(term - 1)].name;
                leaf.pos = r.value_pos[i];
                leaf.term_pos = r.value_pos[i];
                condition.operands.push_back(std::move(leaf));
            }
            if (condition.operands.empty()) {
                // Other tools write such lines for rules over outputs, which
                // the format cannot hold; none of them fires.
                fb_->warnings.push_back(
                    {r.pos, "the rule has no condition (every input number is 0) and is left out"});
                continue;
            }
            if (condition.operands.size() == 1) {
                FclExpr only = std::move(condition.operands[0]);
                condition = std::move(only);
            } else {
                (r.connective == 2 ? uses_or_ : uses_and_) = true;
            }
            rule.condition = std::move(condition);
            for (std::size_t j = 0; j < n_out; ++j) {
                const FclVariable& v = fb_->variables[n_in + j];
                const std::size_t k = n_in + j;
                FclConclusion c;
                int term = 0;
                if (!reference(r.values[k], r.value_pos[k], v, &term, &c.hedges)) {
                    return false;
                }
                if (term == 0) {
                    continue;
                }
                if (r.values[k] < 0.0) {
                    return fail(r.value_pos[k],
                                "NOT of the conclusion " +
                                    quoted(v.name + " IS " + v.terms[term - 1].name) +
                                    " cannot be expressed");
                }
                c.variable = v.name;
                c.term = v.terms[static_cast<std::size_t>(term - 1)].name;
                c.pos = r.value_pos[k];
                c.term_pos = r.value_pos[k];
                if (!v.terms[static_cast<std::size_t>(term - 1)].singleton) {
                    concludes_curves_ = true;
                }
                rule.conclusions.push_back(std::move(c));
            }
            if (rule.conclusions.empty()) {
                fb_->warnings.push_back({r.pos, "the rule concludes nothing and is left out"});
                continue;
            }
            if (!(r.weight >= 0.0 && r.weight <= 1.0)) {
                return fail(r.weight_pos, "the weight must lie between 0 and 1");
            }
            if (r.weight != 1.0) {
                rule.weighted = true;
                rule.weight = r.weight;
                rule.weight_pos = r.weight_pos;
            }
            block.rules.push_back(std::move(rule));
        }
        if (!block.rules.empty()) {
            fb_->rule_blocks.push_back(std::move(block));
        }
        return true;
    }

    // A setting's operator, where the rules use it: the engine's own, or a
    // stand-in reported.
    template <std::size_t N>
    bool method(const FisSetting& s, const char* key, const Method (&methods)[N], bool used,
                FclNorm exact_a, FclNorm exact_b, const char* stand_in_name, FclNorm stand_in,
                FclNorm* chosen) {
        *chosen = exact_a;
        if (!used || !s.given || s.text.empty()) {
            return true;
        }
        const Method* m = find_method(methods, s.text);
        if (m == nullptr) {
            return fail(s.pos, std::string(key) + " " + quoted(s.text) +
                                   " cannot be expressed by the engine's operators");
        }
        if (m->norm == exact_a || m->norm == exact_b) {
            *chosen = m->norm;
            return true;
        }
        *chosen = stand_in;
        return approximate(
            s.pos, key, std::string(key) + " " + quoted(s.text) + " is taken as " + stand_in_name,
            fcl_norm_gap(stand_in, m->norm));
    }

    bool methods() {
        FclNorm and_norm{};
        FclNorm or_norm{};
        FclNorm imp{};
        FclNorm agg{};
        if (!method(sys_.and_method, "AndMethod", kAndMethods, uses_and_, FclNorm::min,
                    FclNorm::prod, "prod", FclNorm::prod, &and_norm) ||
            !method(sys_.or_method, "OrMethod", kOrMethods, uses_or_, FclNorm::max, FclNorm::asum,
                    "probor", FclNorm::asum, &or_norm) ||
            !method(sys_.imp_method, "ImpMethod", kAndMethods, concludes_curves_, FclNorm::min,
                    FclNorm::min, "min", FclNorm::min, &imp) ||
            !method(sys_.agg_method, "AggMethod", kAggMethods, concludes_curves_, FclNorm::max,
                    FclNorm::max, "max", FclNorm::max, &agg)) {
            return false;
        }
        if (!fb_->rule_blocks.empty()) {
            FclRuleBlock& b = fb_->rule_blocks[0];
            b.and_op = and_norm == FclNorm::prod ? FclAndOp::prod : FclAndOp::min;
            b.or_op = or_norm == FclNorm::asum ? FclOrOp::asum : FclOrOp::max;
        }
        // The defuzzification of the membership-function outputs; the
        // singleton outputs take the weighted average.
        const std::string d = lower(sys_.defuzz_method.text);
        FclMethod method = FclMethod::cog;
        bool any_curves = false;
        for (FclVariable& v : fb_->variables) {
            if (v.output && !v.terms.empty() && !v.terms[0].singleton) {
                any_curves = true;
            }
        }
        if (!sys_.defuzz_method.given || d == "centroid") {
        } else if (d == "som") {
            method = FclMethod::lm;
        } else if (d == "lom") {
            method = FclMethod::rm;
        } else if (d == "mom") {
            method = FclMethod::lm;
            if (any_curves &&
                !approximate(sys_.defuzz_method.pos, "DefuzzMethod",
                             "DefuzzMethod 'mom' is taken as som: the peak of the most active "
                             "term, the leftmost of equals",
                             -1.0)) {
                return false;
            }
        } else if (d == "wtaver") {
            if (any_curves) {
                return fail(sys_.defuzz_method.pos,
                            "DefuzzMethod 'wtaver' over membership functions (Tsukamoto) "
                            "cannot be expressed");
            }
        } else {
            return fail(sys_.defuzz_method.pos, "DefuzzMethod " + quoted(sys_.defuzz_method.text) +
                                                    " cannot be expressed (centroid, som, lom, "
                                                    "mom; wtaver over constants)");
        }
        for (FclVariable& v : fb_->variables) {
            if (v.output && !v.terms.empty() && !v.terms[0].singleton) {
                v.method = method;
                v.method_pos = sys_.defuzz_method.pos;
            }
        }
        return true;
    }

    // The weighted average counts each rule: a singleton concluded by
    // several rules gets one copy per further rule.
    bool split_singletons() {
        if (fb_->rule_blocks.empty() || sys_.singleton_rules_max) {
            return true;
        }
        std::map<std::pair<std::string, std::string>, int> seen;
        for (FclRule& rule : fb_->rule_blocks[0].rules) {
            for (FclConclusion& c : rule.conclusions) {
                FclVariable* v = nullptr;
                for (FclVariable& candidate : fb_->variables) {
                    if (candidate.name == c.variable) {
                        v = &candidate;
                    }
                }
                FclTerm* base = nullptr;
                for (FclTerm& t : v != nullptr ? v->terms : no_terms_) {
                    if (t.name == c.term) {
                        base = &t;
                    }
                }
                if (base == nullptr || !base->singleton) {
                    continue;
                }
                const int n = ++seen[{c.variable, c.term}];
                if (n == 1) {
                    continue;
                }
                std::string name = c.term + "_" + std::to_string(n);
                for (int k = 2;; ++k) {
                    bool taken = false;
                    for (const FclTerm& t : v->terms) {
                        taken = taken || t.name == name;
                    }
                    if (!taken) {
                        break;
                    }
                    name = c.term + "_" + std::to_string(n) + "_" + std::to_string(k);
                }
                FclTerm copy = *base;
                copy.name = name;
                fb_->warnings.push_back(
                    {c.term_pos, "term " + quoted(c.term) + " of " + quoted(c.variable) +
                                     " is concluded by several rules: this rule concludes its "
                                     "copy " +
                                     quoted(name) +
                                     ", so that each rule counts in the weighted "
                                     "average"});
                c.term = name;
                v->terms.push_back(std::move(copy));
            }
        }
        return true;
    }

    const FisSystem& sys_;
    bool strict_;
    FclFunctionBlock* fb_;
    FclDiag* error_;
    std::string type_;
    bool uses_and_ = false;
    bool uses_or_ = false;
    bool concludes_curves_ = false;
    std::vector<FclTerm> no_terms_;
};

}  // namespace

bool fis_to_block(const FisSystem& system, bool strict, FclFunctionBlock* block, FclDiag* error) {
    Converter converter(system, strict, block, error);
    return converter.run();
}

bool fis_import(std::string_view text, const FclImportOptions& options, Project* project,
                FclDiag* error, FclImportReport* report) {
    *report = FclImportReport();
    FisSystem system;
    if (!fis_parse(text, &system, error)) {
        return false;
    }
    FclFunctionBlock block;
    if (!fis_to_block(system, options.strict, &block, error)) {
        return false;
    }
    const bool ok = fcl_build_project(block, options, project, error, report);
    // The build fills in variable fields directly, not through the model.
    project_touch();
    return ok;
}
