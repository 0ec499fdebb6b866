#include "exchange/fcl_parser.h"

#include <cmath>
#include <vector>

#include "exchange/fcl_lexer.h"
#include "exchange/fcl_norms.h"
#include "exchange/fcl_shapes.h"

namespace {

// Parentheses deeper than this in one condition are refused, so that no text
// can exhaust the stack.
constexpr int kMaxDepth = 100;

// Gives the found token for an error message. The end token has no text of its own and needs
// words. For an invalid token the text is already a complaint, so fail_here() uses that instead of
// the whole message.
std::string describe(const FclToken& t) {
    switch (t.kind) {
        case FclTok::end:
            return "the end of the text";
        case FclTok::ident:
            return "'" + t.text + "'";
        case FclTok::number:
            return "the number " + t.text;
        default:
            return "'" + t.text + "'";
    }
}

std::string quote(const std::string& s) {
    return "'" + s + "'";
}

std::string line_of(const FclPos& p) {
    return "line " + std::to_string(p.line);
}

class Parser {
  public:
    Parser(std::vector<FclToken>&& tokens, bool strict, FclFunctionBlock* block, FclDiag* error)
        : t_(std::move(tokens)), strict_(strict), fb_(block), error_(error) {}

    bool run() {
        if (!kw("FUNCTION_BLOCK")) {
            return fail_here("expected FUNCTION_BLOCK, found " + describe(cur()));
        }
        next();
        // The name is optional. A section keyword is not taken for it, so "FUNCTION_BLOCK
        // VAR_INPUT" is an unnamed block whose first section starts at once.
        if (cur().kind == FclTok::ident && !is_section_keyword(cur())) {
            fb_->name = cur().text;
            next();
        }
        while (true) {
            // Sections may come in any order and more than once, as far as their references allow.
            // The keyword test compares the whole word, so VAR_INPUT is not mistaken for VAR
            // below.
            if (kw("VAR_INPUT") || kw("VAR_OUTPUT")) {
                if (!var_block(kw("VAR_OUTPUT"))) {
                    return false;
                }
            } else if (kw("VAR")) {
                return fail_here("local variables (VAR) are not supported");
            } else if (kw("FUZZIFY") || kw("DEFUZZIFY")) {
                if (!fuzzify(kw("DEFUZZIFY"))) {
                    return false;
                }
            } else if (kw("RULEBLOCK")) {
                if (!rule_block()) {
                    return false;
                }
            } else if (kw("OPTION")) {
                if (!option_block()) {
                    return false;
                }
            } else if (kw("END_FUNCTION_BLOCK")) {
                next();
                break;
            } else if (cur().kind == FclTok::end) {
                return fail_here("missing END_FUNCTION_BLOCK");
            } else {
                return fail_here(
                    "expected VAR_INPUT, VAR_OUTPUT, FUZZIFY, DEFUZZIFY, RULEBLOCK, "
                    "OPTION or END_FUNCTION_BLOCK, found " +
                    describe(cur()));
            }
        }
        // Tested before the general check for trailing text, so that a second block gets a message
        // of its own.
        if (kw("FUNCTION_BLOCK")) {
            return fail_here("only one FUNCTION_BLOCK can be imported");
        }
        if (cur().kind != FclTok::end) {
            return fail_here("unexpected " + describe(cur()) + " after END_FUNCTION_BLOCK");
        }
        return true;
    }

  private:
    const FclToken& cur() const { return t_[i_]; }
    // Looks ahead without moving; beyond the end it yields the last token, so callers can test its
    // kind without checking the length.
    const FclToken& ahead(std::size_t n) const {
        return t_[i_ + n < t_.size() ? i_ + n : t_.size() - 1];
    }
    // Never leaves the last token, which keeps cur() valid. A loop that skips tokens therefore has
    // to test for the end token itself, or it would never finish.
    void next() {
        if (i_ + 1 < t_.size()) {
            ++i_;
        }
    }
    bool kw(const char* k) const { return fcl_is_keyword(cur(), k); }

    // Returns false in all cases, so that a caller can report and leave with one return statement.
    bool fail(FclPos at, std::string message) {
        error_->pos = at;
        error_->message = std::move(message);
        return false;
    }
    // At a character that starts no token, that is the complaint.
    bool fail_here(std::string message) {
        return fail(cur().pos, cur().kind == FclTok::invalid ? cur().text : std::move(message));
    }

    // Consumes the token only if it is of the wanted kind; otherwise the index stays on the
    // offending token, whose position the error carries.
    bool expect(FclTok kind, const char* what) {
        if (cur().kind != kind) {
            return fail_here(std::string("expected ") + what + ", found " + describe(cur()));
        }
        next();
        return true;
    }
    void optional(FclTok kind) {
        if (cur().kind == kind) {
            next();
        }
    }

    // The words that open or close a section. They are refused as block names and declared
    // variables, and meeting one inside another section reveals a missing closing word.
    static bool is_section_keyword(const FclToken& t) {
        static const char* const keys[] = {
            "VAR_INPUT",          "VAR_OUTPUT",    "VAR",           "FUZZIFY",
            "DEFUZZIFY",          "RULEBLOCK",     "OPTION",        "END_VAR",
            "END_FUZZIFY",        "END_DEFUZZIFY", "END_RULEBLOCK", "END_OPTION",
            "END_FUNCTION_BLOCK", "FUNCTION_BLOCK"};
        for (const char* k : keys) {
            if (fcl_is_keyword(t, k)) {
                return true;
            }
        }
        return false;
    }

    // A number with an optional sign.
    bool signed_number(double* value, const char* what) {
        double sign = 1.0;
        if (cur().kind == FclTok::minus || cur().kind == FclTok::plus) {
            sign = cur().kind == FclTok::minus ? -1.0 : 1.0;
            next();
        }
        // Tested after the sign, so "-INF" is refused by name too. On failure *value keeps what it
        // had.
        if (non_finite(cur())) {
            return fail_here("'" + cur().text + "' is not a finite number; expected " + what);
        }
        if (cur().kind != FclTok::number) {
            return fail_here(std::string("expected ") + what + ", found " + describe(cur()));
        }
        *value = sign * cur().value;
        next();
        return true;
    }
    // The words other tools write for values that are no finite number;
    // they stand where a number does and are refused there by name.
    static bool non_finite(const FclToken& t) {
        return fcl_is_keyword(t, "NAN") || fcl_is_keyword(t, "INF") ||
               fcl_is_keyword(t, "INFINITY");
    }
    // Looks one token past a sign, without consuming anything. NAN and INF count as numbers here
    // so that signed_number() can refuse them by name; otherwise term() would take them for
    // unknown membership functions.
    bool at_number() const {
        auto number = [](const FclToken& t) { return t.kind == FclTok::number || non_finite(t); };
        return number(cur()) ||
               ((cur().kind == FclTok::minus || cur().kind == FclTok::plus) && number(ahead(1)));
    }

    // Names are compared with letter case, unlike keywords. The result points into the variable
    // list and is valid only until another variable is added; it is null when the name is not
    // declared.
    FclVariable* find_variable(const std::string& name) {
        for (FclVariable& v : fb_->variables) {
            if (v.name == name) {
                return &v;
            }
        }
        return nullptr;
    }

    // RANGE [:=] ( lower .. upper ), without the closing ";".
    bool range(FclVariable* v) {
        const FclPos at = cur().pos;
        next();
        optional(FclTok::assign);
        double lower = 0.0;
        double upper = 0.0;
        if (!expect(FclTok::lparen, "'(' after RANGE") ||
            !signed_number(&lower, "the lower bound") ||
            !expect(FclTok::dotdot, "'..' between the bounds") ||
            !signed_number(&upper, "the upper bound") || !expect(FclTok::rparen, "')'")) {
            return false;
        }
        // Equal bounds are refused as well: a range such as (5 .. 5) has no extent.
        if (!(lower < upper)) {
            return fail(at, "the lower bound of RANGE must be below the upper bound");
        }
        // A variable may get its RANGE both at its declaration and in its FUZZIFY block, provided
        // the bounds are identical. (0 .. 100) twice passes, (0 .. 100) followed by (0 .. 50)
        // fails.
        if (v->has_range && (v->lower != lower || v->upper != upper)) {
            return fail(at, "a second, different RANGE for '" + v->name + "' (the first is at " +
                                line_of(v->range_pos) + ")");
        }
        v->has_range = true;
        v->lower = lower;
        v->upper = upper;
        v->range_pos = at;
        return true;
    }

    bool var_block(bool output) {
        const FclPos block_at = cur().pos;
        const char* block_name = output ? "VAR_OUTPUT" : "VAR_INPUT";
        next();
        // The variable declared last in this block, to which a RANGE standing on its own applies,
        // as in "x : REAL; RANGE := (0 .. 10);".
        FclVariable* last = nullptr;
        while (!kw("END_VAR")) {
            if (kw("RANGE")) {
                if (last == nullptr) {
                    return fail_here("RANGE before any variable of " + std::string(block_name));
                }
                if (!range(last)) {
                    return false;
                }
                optional(FclTok::semicolon);
                continue;
            }
            // A section keyword here means that END_VAR was forgotten. The end of the text is no
            // identifier either, so the loop cannot run on past it.
            if (cur().kind != FclTok::ident || is_section_keyword(cur())) {
                return fail_here("expected a variable declaration or END_VAR (" +
                                 std::string(block_name) + " at " + line_of(block_at) +
                                 "), found " + describe(cur()));
            }
            // Inputs and outputs share one list, so a name can be used only once across both.
            if (find_variable(cur().text) != nullptr) {
                return fail_here("variable '" + cur().text + "' is declared twice");
            }
            FclVariable v;
            v.name = cur().text;
            v.pos = cur().pos;
            v.output = output;
            next();
            if (!expect(FclTok::colon, "':' after the variable name")) {
                return false;
            }
            // The type is checked but not stored: INT and REAL variables are handled alike from
            // here on.
            if (!(kw("REAL") || kw("INT"))) {
                return fail_here("expected the type REAL or INT, found " + describe(cur()));
            }
            next();
            fb_->variables.push_back(v);
            // Taken after push_back(), because growing the vector can move its elements and leave
            // an older pointer dangling.
            last = &fb_->variables.back();
            if (kw("RANGE") && !range(last)) {
                return false;
            }
            if (!expect(FclTok::semicolon, "';' after the declaration")) {
                return false;
            }
        }
        next();
        return true;
    }

    bool term(FclVariable* v) {
        next();
        if (cur().kind != FclTok::ident) {
            return fail_here("expected a term name after TERM, found " + describe(cur()));
        }
        for (const FclTerm& other : v->terms) {
            if (other.name == cur().text) {
                return fail_here("term '" + cur().text + "' of '" + v->name + "' is defined twice");
            }
        }
        FclTerm term;
        term.name = cur().text;
        term.pos = cur().pos;
        next();
        if (!expect(FclTok::assign, "':=' after the term name")) {
            return false;
        }
        if (cur().kind == FclTok::lparen) {
            while (cur().kind == FclTok::lparen) {
                const FclPos at = cur().pos;
                next();
                FclPoint p{};
                if (!signed_number(&p.x, "a number (x of a point)") ||
                    !expect(FclTok::comma, "',' between x and the grade") ||
                    !signed_number(&p.mu, "a number (grade of a point)") ||
                    !expect(FclTok::rparen, "')' after a point")) {
                    return false;
                }
                if (!term.points.empty() && p.x < term.points.back().x) {
                    return fail(at, "the points of term '" + term.name +
                                        "' must be in ascending order of x");
                }
                term.points.push_back(p);
            }
        } else if (at_number()) {
            double value = 0.0;
            if (!signed_number(&value, "a number")) {
                return false;
            }
            term.singleton = true;
            term.points.push_back({value, 1.0});
        } else if (cur().kind == FclTok::ident) {
            const FclToken form = cur();
            next();
            std::vector<double> params;
            while (at_number()) {
                double value = 0.0;
                if (!signed_number(&value, ("a parameter of " + form.text).c_str())) {
                    return false;
                }
                params.push_back(value);
            }
            std::string detail;
            FclShapeStatus status = fcl_shape_points(form.text, params, &term.points, &detail);
            if (status == FclShapeStatus::nonlinear && constant_output(form, params, &term)) {
                status = FclShapeStatus::ok;
            } else if (status == FclShapeStatus::nonlinear && !strict_) {
                status = fcl_shape_curve(form.text, params, &term.curve, &detail);
                term.curved = status == FclShapeStatus::ok;
                if (status == FclShapeStatus::unknown) {
                    status = FclShapeStatus::nonlinear;
                }
            }
            switch (status) {
                case FclShapeStatus::ok:
                    break;
                case FclShapeStatus::nonlinear:
                    if (fcl_is_keyword(form, "LINEAR")) {
                        return fail(form.pos,
                                    "a Linear output with input coefficients cannot be "
                                    "imported: the engine has no Takagi-Sugeno outputs");
                    }
                    return fail(form.pos, "membership function '" + form.text +
                                              "' is not piecewise linear and cannot be imported");
                case FclShapeStatus::unknown:
                    return fail(form.pos, "unknown membership function '" + form.text + "'");
                case FclShapeStatus::bad_params:
                    return fail(form.pos, detail);
            }
        } else {
            return fail_here("expected a membership function, found " + describe(cur()));
        }
        for (const FclPoint& p : term.points) {
            if (!(p.mu >= 0.0 && p.mu <= 1.0)) {
                return fail(term.pos,
                            "the grades of term '" + term.name + "' must lie between 0 and 1");
            }
        }
        v->terms.push_back(std::move(term));
        if (cur().kind != FclTok::semicolon && !kw("TERM") && !kw("END_FUZZIFY") &&
            !kw("END_DEFUZZIFY") && !kw("RANGE") && !kw("METHOD") && !kw("DEFAULT") &&
            !kw("ACCU")) {
            return fail_here("expected ';' after the term, found " + describe(cur()));
        }
        optional(FclTok::semicolon);
        return true;
    }

    // "Constant c" and a "Linear" whose coefficients of the inputs are all 0
    // are the singleton c.
    static bool constant_output(const FclToken& form, const std::vector<double>& params,
                                FclTerm* term) {
        const bool constant = fcl_is_keyword(form, "CONSTANT") && params.size() == 1;
        bool linear = fcl_is_keyword(form, "LINEAR") && !params.empty();
        for (std::size_t i = 0; linear && i + 1 < params.size(); ++i) {
            linear = params[i] == 0.0;
        }
        if (!constant && !linear) {
            return false;
        }
        term->singleton = true;
        term->points = {{params.back(), 1.0}};
        return true;
    }

    void approximate(FclPos at, std::string name, std::string message, double deviation) {
        fb_->approximations.push_back({at, std::move(name), std::move(message), deviation});
    }

    // ":" NAME [";"], the value of METHOD, ACT, ACCU, AND, OR.
    bool setting(FclToken* value) {
        next();
        if (!expect(FclTok::colon, "':'")) {
            return false;
        }
        // Accepts any identifier; which names are supported is for the caller to decide. The whole
        // token is handed back so that a refusal can point at the value.
        if (cur().kind != FclTok::ident) {
            return fail_here("expected a name, found " + describe(cur()));
        }
        *value = cur();
        next();
        optional(FclTok::semicolon);
        return true;
    }

    bool accumulation(const std::string& owner) {
        FclToken value;
        if (!setting(&value)) {
            return false;
        }
        if (fcl_is_keyword(value, "MAX")) {
            return true;
        }
        static const struct {
            const char* name;
            FclNorm norm;
        } kSums[] = {{"ASUM", FclNorm::asum},         {"PROBOR", FclNorm::asum},
                     {"BSUM", FclNorm::bounded_sum},  {"NSUM", FclNorm::bounded_sum},
                     {"SUM", FclNorm::unbounded_sum}, {"ESUM", FclNorm::einstein_sum},
                     {"HSUM", FclNorm::hamacher_sum}};
        for (const auto& sum : kSums) {
            if (!strict_ && fcl_is_keyword(value, sum.name)) {
                approximate(value.pos, owner,
                            "accumulation " + value.text + " is taken as ACCU : MAX",
                            fcl_norm_gap(FclNorm::max, sum.norm));
                return true;
            }
        }
        return fail(value.pos, "accumulation " + value.text +
                                   " is not supported: rules are combined by ACCU : MAX");
    }

    bool fuzzify(bool defuzzify) {
        const FclPos block_at = cur().pos;
        const char* block_name = defuzzify ? "DEFUZZIFY" : "FUZZIFY";
        const char* end_name = defuzzify ? "END_DEFUZZIFY" : "END_FUZZIFY";
        next();
        if (cur().kind != FclTok::ident) {
            return fail_here(std::string("expected a variable name after ") + block_name +
                             ", found " + describe(cur()));
        }
        FclVariable* v = find_variable(cur().text);
        if (v == nullptr) {
            return fail_here(std::string(block_name) + " of undeclared variable '" + cur().text +
                             "'");
        }
        if (v->output != defuzzify) {
            return fail_here(defuzzify ? "DEFUZZIFY of input variable '" + v->name + "'"
                                       : "FUZZIFY of output variable '" + v->name + "'");
        }
        if (v->has_block) {
            return fail_here(std::string("a second ") + block_name + " for '" + v->name +
                             "' (the first is at " + line_of(v->block_pos) + ")");
        }
        v->has_block = true;
        v->block_pos = block_at;
        next();
        while (!kw(end_name)) {
            if (kw("TERM")) {
                if (!term(v)) {
                    return false;
                }
            } else if (kw("RANGE")) {
                if (!range(v)) {
                    return false;
                }
                optional(FclTok::semicolon);
            } else if (defuzzify && kw("METHOD")) {
                if (!method(v)) {
                    return false;
                }
            } else if (defuzzify && kw("DEFAULT")) {
                if (!default_value()) {
                    return false;
                }
            } else if (defuzzify && kw("ACCU")) {
                if (!accumulation(v->name)) {
                    return false;
                }
            } else if (defuzzify && kw("LOCK")) {
                return fail_here("LOCK is not supported");
            } else if (is_section_keyword(cur()) || cur().kind == FclTok::end) {
                return fail_here(std::string("missing ") + end_name + " (" + block_name + " " +
                                 v->name + " at " + line_of(block_at) + "), found " +
                                 describe(cur()));
            } else {
                return fail_here(std::string("expected TERM, RANGE") +
                                 (defuzzify ? ", METHOD, DEFAULT, ACCU" : "") + " or " + end_name +
                                 ", found " + describe(cur()));
            }
        }
        next();
        return true;
    }

    bool method(FclVariable* v) {
        const FclPos at = cur().pos;
        FclToken value;
        if (!setting(&value)) {
            return false;
        }
        FclMethod m = FclMethod::none;
        if (fcl_is_keyword(value, "COG")) {
            m = FclMethod::cog;
        } else if (fcl_is_keyword(value, "COGS")) {
            m = FclMethod::cogs;
        } else if (fcl_is_keyword(value, "LM")) {
            m = FclMethod::lm;
        } else if (fcl_is_keyword(value, "RM")) {
            m = FclMethod::rm;
        } else if (!strict_ && fcl_is_keyword(value, "MM")) {
            m = FclMethod::lm;
            approximate(value.pos, v->name,
                        "METHOD : MM is taken as LM: the peak of the most active term, the "
                        "leftmost of equals",
                        -1.0);
        } else {
            return fail(value.pos, "defuzzification method " + value.text +
                                       " is not supported (COG, COGS, LM or RM)");
        }
        v->method = m;
        v->method_pos = at;
        return true;
    }

    // Stores no value: a DEFAULT is checked for its syntax and leads at most to a warning.
    bool default_value() {
        const FclPos at = cur().pos;
        next();
        if (!expect(FclTok::assign, "':=' after DEFAULT")) {
            return false;
        }
        bool numeric = false;
        // NAN has to be caught here, before signed_number(), which would refuse it.
        if (kw("NC") || kw("NAN")) {
            next();
        } else {
            double value = 0.0;
            if (!signed_number(&value, "NC or a number")) {
                return false;
            }
            numeric = true;
        }
        // fuzzylite: "value | NC" keeps the last value, as this engine does.
        if (cur().kind == FclTok::bar) {
            next();
            if (!kw("NC")) {
                return fail_here("expected NC after '|', found " + describe(cur()));
            }
            next();
            // "5 | NC" asks for the last value to be kept, which is what happens anyway, so it
            // gives no warning; a plain "5" does.
            numeric = false;
        }
        if (numeric) {
            fb_->warnings.push_back(
                {at,
                 "a numeric DEFAULT is not supported: without an active rule the output "
                 "keeps its last value"});
        }
        optional(FclTok::semicolon);
        return true;
    }

    // Conjunctions and disjunctions the product and the algebraic sum stand
    // in for.
    static bool and_stand_in(const FclToken& t, FclNorm* meant) {
        if (fcl_is_keyword(t, "EPROD")) {
            *meant = FclNorm::einstein_prod;
        } else if (fcl_is_keyword(t, "HPROD")) {
            *meant = FclNorm::hamacher_prod;
        } else if (fcl_is_keyword(t, "BDIF")) {
            *meant = FclNorm::bounded_diff;
        } else {
            return false;
        }
        return true;
    }
    static bool or_stand_in(const FclToken& t, FclNorm* meant) {
        if (fcl_is_keyword(t, "ESUM")) {
            *meant = FclNorm::einstein_sum;
        } else if (fcl_is_keyword(t, "HSUM")) {
            *meant = FclNorm::hamacher_sum;
        } else if (fcl_is_keyword(t, "BSUM")) {
            *meant = FclNorm::bounded_sum;
        } else {
            return false;
        }
        return true;
    }

    // These words can directly follow RULEBLOCK when the block has no name. In "RULEBLOCK AND :
    // MIN;" the AND opens a setting and is not the name.
    bool is_rule_block_keyword(const FclToken& t) const {
        return fcl_is_keyword(t, "AND") || fcl_is_keyword(t, "OR") || fcl_is_keyword(t, "ACT") ||
               fcl_is_keyword(t, "ACCU") || fcl_is_keyword(t, "RULE") ||
               fcl_is_keyword(t, "END_RULEBLOCK");
    }

    bool rule_block() {
        const FclPos block_at = cur().pos;
        next();
        FclRuleBlock block;
        block.pos = block_at;
        if (cur().kind == FclTok::ident && !is_rule_block_keyword(cur()) &&
            !is_section_keyword(cur())) {
            block.name = cur().text;
            next();
        }
        while (!kw("END_RULEBLOCK")) {
            if (kw("AND")) {
                FclToken value;
                if (!setting(&value)) {
                    return false;
                }
                FclAndOp op = FclAndOp::none;
                if (fcl_is_keyword(value, "MIN")) {
                    op = FclAndOp::min;
                } else if (fcl_is_keyword(value, "PROD")) {
                    op = FclAndOp::prod;
                } else if (FclNorm meant{}; !strict_ && and_stand_in(value, &meant)) {
                    op = FclAndOp::prod;
                    approximate(value.pos, block.name, "AND : " + value.text + " is taken as PROD",
                                fcl_norm_gap(FclNorm::prod, meant));
                } else {
                    return fail(value.pos,
                                "AND : " + value.text + " is not supported (MIN or PROD)");
                }
                if (block.and_op != FclAndOp::none && block.and_op != op) {
                    return fail(value.pos, "a second, different AND operator in the rule block");
                }
                block.and_op = op;
            } else if (kw("OR")) {
                FclToken value;
                if (!setting(&value)) {
                    return false;
                }
                FclOrOp op = FclOrOp::none;
                if (fcl_is_keyword(value, "MAX")) {
                    op = FclOrOp::max;
                } else if (fcl_is_keyword(value, "ASUM")) {
                    op = FclOrOp::asum;
                } else if (FclNorm meant{}; !strict_ && or_stand_in(value, &meant)) {
                    op = FclOrOp::asum;
                    approximate(value.pos, block.name, "OR : " + value.text + " is taken as ASUM",
                                fcl_norm_gap(FclNorm::asum, meant));
                } else {
                    return fail(value.pos,
                                "OR : " + value.text + " is not supported (MAX or ASUM)");
                }
                if (block.or_op != FclOrOp::none && block.or_op != op) {
                    return fail(value.pos, "a second, different OR operator in the rule block");
                }
                block.or_op = op;
            } else if (kw("ACT")) {
                FclToken value;
                if (!setting(&value)) {
                    return false;
                }
                FclNorm meant{};
                if (!strict_ && (fcl_is_keyword(value, "PROD") || and_stand_in(value, &meant))) {
                    if (fcl_is_keyword(value, "PROD")) {
                        meant = FclNorm::prod;
                    }
                    approximate(value.pos, block.name,
                                "activation " + value.text + " is taken as ACT : MIN",
                                fcl_norm_gap(FclNorm::min, meant));
                } else if (!fcl_is_keyword(value, "MIN")) {
                    return fail(value.pos, "activation " + value.text +
                                               " is not supported: conclusions are cut by "
                                               "ACT : MIN");
                }
            } else if (kw("ACCU")) {
                if (!accumulation(block.name)) {
                    return false;
                }
            } else if (kw("RULE")) {
                FclRule rule;
                if (!parse_rule(&rule)) {
                    return false;
                }
                block.rules.push_back(std::move(rule));
            } else if (is_section_keyword(cur()) || cur().kind == FclTok::end) {
                return fail_here("missing END_RULEBLOCK (RULEBLOCK at " + line_of(block_at) +
                                 "), found " + describe(cur()));
            } else {
                return fail_here("expected RULE, AND, OR, ACT, ACCU or END_RULEBLOCK, found " +
                                 describe(cur()));
            }
        }
        next();
        fb_->rule_blocks.push_back(std::move(block));
        return true;
    }

    bool parse_rule(FclRule* rule) {
        rule->pos = cur().pos;
        next();
        if (cur().kind == FclTok::number || cur().kind == FclTok::ident) {
            rule->label = cur().text;
            next();
        }
        if (!expect(FclTok::colon, "':' after the rule number")) {
            return false;
        }
        if (!kw("IF")) {
            return fail_here("expected IF, found " + describe(cur()));
        }
        next();
        if (!condition(&rule->condition, 0)) {
            return false;
        }
        if (!kw("THEN")) {
            return fail_here("expected AND, OR or THEN, found " + describe(cur()));
        }
        next();
        while (true) {
            FclConclusion c;
            if (cur().kind != FclTok::ident) {
                return fail_here("expected a variable after THEN, found " + describe(cur()));
            }
            c.variable = cur().text;
            c.pos = cur().pos;
            next();
            if (!kw("IS")) {
                return fail_here("expected IS after '" + c.variable + "', found " +
                                 describe(cur()));
            }
            next();
            if (!term_reference(c.variable, &c.term, &c.term_pos, &c.hedges, true)) {
                return false;
            }
            rule->conclusions.push_back(c);
            if (cur().kind == FclTok::comma || (kw("AND") && ahead(1).kind != FclTok::colon)) {
                next();
                continue;
            }
            break;
        }
        if (kw("WITH")) {
            next();
            rule->weight_pos = cur().pos;
            if (!signed_number(&rule->weight, "a weight after WITH")) {
                return false;
            }
            if (!(rule->weight >= 0.0 && rule->weight <= 1.0)) {
                return fail(rule->weight_pos, "the weight must lie between 0 and 1");
            }
            rule->weighted = true;
        }
        if (cur().kind == FclTok::semicolon) {
            next();
        } else if (!kw("RULE") && !kw("END_RULEBLOCK")) {
            return fail_here("expected ';' after the rule, found " + describe(cur()));
        }
        return true;
    }

    static bool hedge_word(const FclToken& t, FclHedge* hedge) {
        static const struct {
            const char* word;
            FclHedge hedge;
        } kHedges[] = {{"NOT", FclHedge::not_},
                       {"VERY", FclHedge::very},
                       {"EXTREMELY", FclHedge::extremely},
                       {"SOMEWHAT", FclHedge::somewhat},
                       {"SELDOM", FclHedge::seldom}};
        for (const auto& h : kHedges) {
            if (fcl_is_keyword(t, h.word)) {
                *hedge = h.hedge;
                return true;
            }
        }
        return false;
    }

    bool ends_reference(const FclToken& t) const {
        return t.kind != FclTok::ident || fcl_is_keyword(t, "AND") || fcl_is_keyword(t, "OR") ||
               fcl_is_keyword(t, "THEN") || fcl_is_keyword(t, "WITH") ||
               fcl_is_keyword(t, "RULE") || fcl_is_keyword(t, "END_RULEBLOCK");
    }

    // After IS: the hedges (not in a strict parse) and the term. Hedges
    // need a term defined before the rules, whose curve they change; else
    // they are refused as in a strict parse.
    bool term_reference(const std::string& variable, std::string* term, FclPos* pos,
                        std::vector<FclHedge>* hedges, bool conclusion, FclPos negated_at = {}) {
        FclHedge hedge{};
        std::vector<FclToken> words;
        while (!strict_ && hedge_word(cur(), &hedge) && !ends_reference(ahead(1))) {
            words.push_back(cur());
            hedges->push_back(hedge);
            next();
        }
        if (!words.empty() || negated_at.line != 0) {
            const FclVariable* v = find_variable(variable);
            bool known = false;
            for (std::size_t i = 0; v != nullptr && i < v->terms.size(); ++i) {
                // A conclusion's hedges are left out: any term will do.
                known = known ||
                        (v->terms[i].name == cur().text && (conclusion || !v->terms[i].singleton));
            }
            if (!known) {
                if (negated_at.line != 0) {
                    return fail(negated_at, "NOT is not supported: " + quote(variable) +
                                                " has no curve " + quote(cur().text) +
                                                " to take the complement of");
                }
                const FclToken& w = words[0];
                return fail(w.pos,
                            fcl_is_keyword(w, "NOT")
                                ? "NOT is not supported: " + quote(variable) + " has no curve " +
                                      quote(cur().text) + " to take the complement of"
                                : "hedge '" + w.text + "' is not supported: " + quote(variable) +
                                      " has no curve " + quote(cur().text) + " to apply it to");
            }
        }
        if (kw("NOT")) {
            return fail_here("NOT is not supported");
        }
        if (cur().kind != FclTok::ident) {
            return fail_here("expected a term after IS, found " + describe(cur()));
        }
        const FclToken first = cur();
        next();
        if (cur().kind == FclTok::ident && !kw("AND") && !kw("OR") && !kw("THEN") && !kw("WITH") &&
            !kw("RULE") && !kw("END_RULEBLOCK")) {
            return fail(first.pos, "hedge '" + first.text + "' is not supported");
        }
        *term = first.text;
        *pos = first.pos;
        return true;
    }

    // Merges an operand of the same kind into the node: "a AND (b AND c)" gives one AND with three
    // operands. One level is enough, because the operand was built the same way and holds no child
    // of its own kind. The kind of op must be set before the call.
    static void add_operand(FclExpr* op, FclExpr&& operand) {
        if (operand.kind == op->kind) {
            for (FclExpr& inner : operand.operands) {
                op->operands.push_back(std::move(inner));
            }
        } else {
            op->operands.push_back(std::move(operand));
        }
    }

    // condition := conjunction { OR conjunction }
    bool condition(FclExpr* out, int depth) {
        // AND binds tighter because each operand of OR is read as a whole conjunction: "a OR b AND
        // c" becomes OR(a, AND(b, c)).
        FclExpr first;
        if (!conjunction(&first, depth)) {
            return false;
        }
        // Without an OR the operand is passed on as it is, so an operator node always has at least
        // two operands.
        if (!kw("OR")) {
            *out = std::move(first);
            return true;
        }
        FclExpr op;
        op.kind = FclExpr::op_or;
        // The node takes the position of its first operand. With parentheses in front, that is the
        // first variable inside them.
        op.pos = first.pos;
        add_operand(&op, std::move(first));
        while (kw("OR")) {
            next();
            FclExpr operand;
            if (!conjunction(&operand, depth)) {
                return false;
            }
            add_operand(&op, std::move(operand));
        }
        *out = std::move(op);
        return true;
    }

    // conjunction := primary { AND primary }
    bool conjunction(FclExpr* out, int depth) {
        FclExpr first;
        if (!primary(&first, depth)) {
            return false;
        }
        // As in condition(), a single operand is passed on without a node around it.
        if (!kw("AND")) {
            *out = std::move(first);
            return true;
        }
        FclExpr op;
        op.kind = FclExpr::op_and;
        op.pos = first.pos;
        add_operand(&op, std::move(first));
        while (kw("AND")) {
            next();
            FclExpr operand;
            if (!primary(&operand, depth)) {
                return false;
            }
            add_operand(&op, std::move(operand));
        }
        *out = std::move(op);
        return true;
    }

    // primary := "(" condition ")" | [NOT] variable IS term
    bool primary(FclExpr* out, int depth) {
        FclPos negated_at;
        if (kw("NOT") && !strict_ && ahead(1).kind == FclTok::ident) {
            negated_at = cur().pos;
            next();
        }
        if (kw("NOT")) {
            return fail_here("NOT is not supported");
        }
        if (cur().kind == FclTok::lparen) {
            if (depth >= kMaxDepth) {
                return fail_here("the condition is nested too deeply");
            }
            const FclPos at = cur().pos;
            next();
            if (!condition(out, depth + 1)) {
                return false;
            }
            if (cur().kind != FclTok::rparen) {
                return fail_here("expected ')' (opened at " + line_of(at) + ", column " +
                                 std::to_string(at.column) + "), found " + describe(cur()));
            }
            next();
            return true;
        }
        if (cur().kind != FclTok::ident || kw("THEN")) {
            return fail_here("expected a variable or '(', found " + describe(cur()));
        }
        out->kind = FclExpr::leaf;
        out->variable = cur().text;
        out->pos = cur().pos;
        next();
        if (!kw("IS")) {
            return fail_here("expected IS after '" + out->variable + "', found " + describe(cur()));
        }
        next();
        if (negated_at.line != 0) {
            out->hedges.push_back(FclHedge::not_);
        }
        return term_reference(out->variable, &out->term, &out->term_pos, &out->hedges, false,
                              negated_at);
    }

    bool option_block() {
        const FclPos block_at = cur().pos;
        next();
        while (!kw("END_OPTION")) {
            // Needed to end the loop: next() does not move beyond the end token, so an unclosed
            // OPTION would otherwise repeat forever.
            if (cur().kind == FclTok::end) {
                return fail_here("missing END_OPTION (OPTION at " + line_of(block_at) + ")");
            }
            // All three tokens must fit. A RESOLUTION without a variable name is treated as an
            // unknown option and skipped.
            if (kw("RESOLUTION") && ahead(1).kind == FclTok::ident &&
                ahead(2).kind == FclTok::assign) {
                next();
                const FclToken name = cur();
                // Looked up at once, so the variable has to be declared above this OPTION block.
                FclVariable* v = find_variable(name.text);
                if (v == nullptr) {
                    return fail(name.pos, "RESOLUTION of undeclared variable '" + name.text + "'");
                }
                // Passes the variable name and then the ":=", both already checked by the
                // lookahead.
                next();
                next();
                const FclPos at = cur().pos;
                double value = 0.0;
                if (!signed_number(&value, "the number of grid points")) {
                    return false;
                }
                // The limits are tested before the conversion to int below. "100" and "1e2" both
                // pass as 100, while 2.5 and 1 are refused.
                if (!(value >= 2.0 && value <= 32767.0) || std::floor(value) != value) {
                    return fail(at, "the resolution must be a whole number from 2 to 32767");
                }
                v->resolution = static_cast<int>(value);
                v->resolution_pos = at;
                optional(FclTok::semicolon);
                continue;
            }
            if (kw("GRADE_LEVELS") && ahead(1).kind == FclTok::assign) {
                next();
                next();
                const FclPos at = cur().pos;
                double value = 0.0;
                if (!signed_number(&value, "the number of grades")) {
                    return false;
                }
                if (!(value >= 2.0 && value <= 65535.0) || std::floor(value) != value) {
                    return fail(at, "GRADE_LEVELS must be a whole number from 2 to 65535");
                }
                // Stored for the whole function block, unlike the resolution, which belongs to one
                // variable. A later entry replaces an earlier one.
                fb_->grade_levels = static_cast<int>(value);
                fb_->grade_levels_pos = at;
                optional(FclTok::semicolon);
                continue;
            }
            // Options of other tools: skipped up to their ";".
            while (cur().kind != FclTok::semicolon && cur().kind != FclTok::end &&
                   !kw("END_OPTION")) {
                // Invalid tokens are passed over as well, so an odd character in an option of
                // another tool does not stop the import.
                next();
            }
            optional(FclTok::semicolon);
        }
        next();
        return true;
    }

    std::vector<FclToken> t_;
    std::size_t i_ = 0;
    bool strict_;
    FclFunctionBlock* fb_;
    FclDiag* error_;
};

}  // namespace

bool fcl_parse(std::string_view text, bool strict, FclFunctionBlock* block, FclDiag* error) {
    *block = FclFunctionBlock();
    std::vector<FclToken> tokens;
    if (!fcl_lex(text, &tokens, error)) {
        return false;
    }
    Parser parser(std::move(tokens), strict, block, error);
    return parser.run();
}

bool fcl_parse(std::string_view text, FclFunctionBlock* block, FclDiag* error) {
    return fcl_parse(text, true, block, error);
}
