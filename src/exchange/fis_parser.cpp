#include "exchange/fis_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "exchange/fis_lexer.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string describe(const FisToken& t) {
    switch (t.kind) {
        case FisTok::end:
            return "the end of the text";
        case FisTok::newline:
            return "the end of the line";
        case FisTok::number:
            return "the number " + t.text;
        case FisTok::string:
            return "the text '" + t.text + "'";
        case FisTok::comment:
            return "a comment";
        default:
            return "'" + t.text + "'";
    }
}

// A whole number written as one ("3", "3.000").
bool whole(double v, double low, double high) {
    return v >= low && v <= high && std::floor(v) == v;
}

class Parser {
  public:
    Parser(std::vector<FisToken>&& tokens, FisSystem* system, FclDiag* error)
        : t_(std::move(tokens)), sys_(system), error_(error) {}

    bool run() {
        while (cur().kind != FisTok::end) {
            if (cur().kind == FisTok::newline) {
                next();
            } else if (cur().kind == FisTok::comment) {
                if (!directive()) {
                    return false;
                }
                next();
            } else if (cur().kind == FisTok::lbracket) {
                if (!section()) {
                    return false;
                }
            } else if (section_ == Section::none) {
                return fail_here("expected a section such as [System], found " + describe(cur()));
            } else if (section_ == Section::rules) {
                if (!rule_line()) {
                    return false;
                }
            } else if (!key_line()) {
                return false;
            }
        }
        return numbered(sys_->inputs, "Input") && numbered(sys_->outputs, "Output");
    }

  private:
    enum class Section { none, system, variable, rules };

    const FisToken& cur() const { return t_[i_]; }
    void next() {
        if (i_ + 1 < t_.size()) {
            ++i_;
        }
    }
    bool fail(FclPos at, std::string message) {
        error_->pos = at;
        error_->message = std::move(message);
        return false;
    }
    bool fail_here(std::string message) {
        return fail(cur().pos, cur().kind == FisTok::invalid ? cur().text : std::move(message));
    }
    bool expect(FisTok kind, const char* what) {
        if (cur().kind != kind) {
            return fail_here(std::string("expected ") + what + ", found " + describe(cur()));
        }
        next();
        return true;
    }
    // The end of a line: a line break, a comment or the end of the text.
    bool line_end() {
        if (cur().kind == FisTok::comment) {
            next();
        }
        if (cur().kind != FisTok::newline && cur().kind != FisTok::end) {
            return fail_here("expected the end of the line, found " + describe(cur()));
        }
        return true;
    }

    bool number(double* value, const char* what) {
        if (cur().kind == FisTok::ident) {
            const std::string word = lower(cur().text);
            if (word == "nan" || word == "inf" || word == "infinity") {
                return fail_here("'" + cur().text + "' is not a finite number; expected " + what);
            }
        }
        if (cur().kind != FisTok::number) {
            return fail_here(std::string("expected ") + what + ", found " + describe(cur()));
        }
        if (!std::isfinite(cur().value)) {
            return fail_here("'" + cur().text + "' is not a finite number; expected " + what);
        }
        *value = cur().value;
        next();
        return true;
    }

    bool count(int* value, FclPos* pos, const char* key) {
        *pos = cur().pos;
        double v = 0.0;
        if (!number(&v, "a count")) {
            return false;
        }
        if (!whole(v, 0.0, 1e6)) {
            return fail(*pos, std::string(key) + " must be a whole number");
        }
        *value = static_cast<int>(v);
        return true;
    }

    // A string, or a bare word where other writers leave the quotes out.
    bool text(FisSetting* setting) {
        if (cur().kind != FisTok::string && cur().kind != FisTok::ident &&
            cur().kind != FisTok::number) {
            return fail_here("expected a text in quotes, found " + describe(cur()));
        }
        setting->text = cur().text;
        setting->pos = cur().pos;
        setting->given = true;
        next();
        return true;
    }

    // "% Resolution=N" and "% GradeLevels=N".
    bool directive() {
        std::string s;
        for (const char c : cur().text) {
            if (c != ' ' && c != '\t' && c != '\r') {
                s += c;
            }
        }
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos) {
            return true;
        }
        const std::string key = lower(s.substr(0, eq));
        if (key == "singletonrules" && section_ == Section::system) {
            sys_->singleton_rules_max = lower(s.substr(eq + 1)) == "max";
            return true;
        }
        const bool resolution = key == "resolution" && section_ == Section::variable;
        const bool levels = key == "gradelevels" && section_ == Section::system;
        if (!resolution && !levels) {
            return true;
        }
        const std::string digits = s.substr(eq + 1);
        long value = 0;
        bool ok = !digits.empty() && digits.size() < 7;
        // At most six digits are read: a longer text is refused before it
        // could overflow.
        for (std::size_t i = 0; ok && i < digits.size(); ++i) {
            ok = digits[i] >= '0' && digits[i] <= '9';
            value = value * 10 + (digits[i] - '0');
        }
        if (resolution) {
            if (!ok || value < 2 || value > 32767) {
                return fail_here("the resolution must be a whole number from 2 to 32767");
            }
            variable_->resolution = static_cast<int>(value);
            variable_->resolution_pos = cur().pos;
        } else {
            if (!ok || value < 2 || value > 65535) {
                return fail_here("GradeLevels must be a whole number from 2 to 65535");
            }
            sys_->grade_levels = static_cast<int>(value);
            sys_->grade_levels_pos = cur().pos;
        }
        return true;
    }

    bool section() {
        const FclPos at = cur().pos;
        next();
        if (cur().kind != FisTok::ident) {
            return fail_here("expected a section name after '[', found " + describe(cur()));
        }
        const std::string name = cur().text;
        const std::string key = lower(name);
        next();
        if (!expect(FisTok::rbracket, "']'") || !line_end()) {
            return false;
        }
        if (!seen_sections_.insert(key).second) {
            return fail(at, "section [" + name + "] appears twice");
        }
        keys_.clear();
        if (key == "system") {
            section_ = Section::system;
            sys_->system_pos = at;
            return true;
        }
        if (key == "rules") {
            section_ = Section::rules;
            return true;
        }
        for (const bool output : {false, true}) {
            const std::string word = output ? "output" : "input";
            if (key.size() > word.size() && key.compare(0, word.size(), word) == 0 &&
                std::all_of(key.begin() + static_cast<long>(word.size()), key.end(),
                            [](char c) { return c >= '0' && c <= '9'; }) &&
                key.size() - word.size() < 6) {
                FisVariable v;
                v.output = output;
                v.number = std::stoi(key.substr(word.size()));
                v.pos = at;
                std::vector<FisVariable>& list = output ? sys_->outputs : sys_->inputs;
                list.push_back(v);
                variable_ = &list.back();
                section_ = Section::variable;
                return true;
            }
        }
        return fail(at, "unknown section [" + name +
                            "]: expected [System], [InputN], [OutputN] or [Rules]");
    }

    bool key_line() {
        if (cur().kind != FisTok::ident) {
            return fail_here("expected a key such as Name=, found " + describe(cur()));
        }
        const FisToken key = cur();
        next();
        if (!expect(FisTok::equals, "'=' after the key")) {
            return false;
        }
        if (!keys_.insert(lower(key.text)).second) {
            return fail(key.pos, "key " + key.text + " appears twice in its section");
        }
        const bool ok = section_ == Section::system ? system_key(key) : variable_key(key);
        return ok && line_end();
    }

    bool system_key(const FisToken& key) {
        const std::string k = lower(key.text);
        struct Text {
            const char* key;
            FisSetting FisSystem::*field;
        };
        static const Text kTexts[] = {
            {"name", &FisSystem::name},
            {"type", &FisSystem::type},
            {"andmethod", &FisSystem::and_method},
            {"ormethod", &FisSystem::or_method},
            {"impmethod", &FisSystem::imp_method},
            {"aggmethod", &FisSystem::agg_method},
            {"defuzzmethod", &FisSystem::defuzz_method},
        };
        for (const Text& t : kTexts) {
            if (k == t.key) {
                return text(&(sys_->*t.field));
            }
        }
        if (k == "numinputs") {
            return count(&sys_->num_inputs, &sys_->num_inputs_pos, "NumInputs");
        }
        if (k == "numoutputs") {
            return count(&sys_->num_outputs, &sys_->num_outputs_pos, "NumOutputs");
        }
        if (k == "numrules") {
            return count(&sys_->num_rules, &sys_->num_rules_pos, "NumRules");
        }
        if (k == "version") {
            FisSetting version;
            return text(&version);
        }
        return skip_unknown(key);
    }

    // Keys of other tools are skipped, with a warning.
    bool skip_unknown(const FisToken& key) {
        sys_->warnings.push_back({key.pos, "unknown key " + key.text + " is skipped"});
        while (cur().kind != FisTok::newline && cur().kind != FisTok::end &&
               cur().kind != FisTok::comment) {
            next();
        }
        return true;
    }

    bool variable_key(const FisToken& key) {
        const std::string k = lower(key.text);
        FisVariable* v = variable_;
        if (k == "name") {
            if (cur().kind != FisTok::string) {
                return fail_here("expected the name in quotes, found " + describe(cur()));
            }
            return text(&v->name);
        }
        if (k == "range") {
            v->range_pos = cur().pos;
            if (!expect(FisTok::lbracket, "'[' before the range") ||
                !number(&v->lower, "the lower bound")) {
                return false;
            }
            if (cur().kind == FisTok::comma) {
                next();
            }
            if (!number(&v->upper, "the upper bound") ||
                !expect(FisTok::rbracket, "']' after the range")) {
                return false;
            }
            if (!(v->lower < v->upper)) {
                return fail(v->range_pos, "the lower bound of Range must be below the upper bound");
            }
            v->has_range = true;
            return true;
        }
        if (k == "nummfs") {
            return count(&v->num_mfs, &v->num_mfs_pos, "NumMFs");
        }
        if (k.size() > 2 && k.compare(0, 2, "mf") == 0 &&
            std::all_of(k.begin() + 2, k.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const std::string expected = "MF" + std::to_string(v->mfs.size() + 1);
            if (k != lower(expected)) {
                return fail(key.pos, "expected " + expected + ", found " + key.text);
            }
            return membership(key);
        }
        return skip_unknown(key);
    }

    // 'name':'type',[p1 p2 ...]
    bool membership(const FisToken& key) {
        FisMf mf;
        mf.pos = key.pos;
        if (cur().kind != FisTok::string) {
            return fail_here("expected the name of " + key.text + " in quotes, found " +
                             describe(cur()));
        }
        mf.name = cur().text;
        next();
        if (!expect(FisTok::colon, "':' after the name")) {
            return false;
        }
        if (cur().kind != FisTok::string) {
            return fail_here("expected the type of " + key.text + " in quotes, found " +
                             describe(cur()));
        }
        mf.type = cur().text;
        mf.type_pos = cur().pos;
        next();
        if (!expect(FisTok::comma, "',' after the type")) {
            return false;
        }
        mf.params_pos = cur().pos;
        if (!expect(FisTok::lbracket, "'[' before the parameters")) {
            return false;
        }
        if (lower(mf.type) == "function") {
            // A formula; its text is no list of numbers.
            mf.numeric = false;
            while (cur().kind != FisTok::newline && cur().kind != FisTok::end) {
                next();
            }
            variable_->mfs.push_back(std::move(mf));
            return true;
        }
        while (cur().kind != FisTok::rbracket) {
            double value = 0.0;
            if (!number(&value, "a parameter or ']'")) {
                return false;
            }
            mf.params.push_back(value);
            if (cur().kind == FisTok::comma) {
                next();
            }
        }
        next();
        variable_->mfs.push_back(std::move(mf));
        return true;
    }

    // i1 ... in, o1 ... om (w) : c
    bool rule_line() {
        FisRule rule;
        rule.pos = cur().pos;
        while (cur().kind != FisTok::lparen) {
            if (cur().kind == FisTok::comma && rule.comma < 0 && !rule.values.empty()) {
                rule.comma = static_cast<int>(rule.values.size());
                next();
                continue;
            }
            rule.value_pos.push_back(cur().pos);
            double value = 0.0;
            if (!number(&value, "a term number or '(' before the weight")) {
                return false;
            }
            rule.values.push_back(value);
        }
        next();
        rule.weight_pos = cur().pos;
        if (!number(&rule.weight, "the weight") ||
            !expect(FisTok::rparen, "')' after the weight") ||
            !expect(FisTok::colon, "':' before the connective")) {
            return false;
        }
        rule.connective_pos = cur().pos;
        double connective = 0.0;
        if (!number(&connective, "the connective (1 AND, 2 OR)")) {
            return false;
        }
        if (connective != 1.0 && connective != 2.0) {
            return fail(rule.connective_pos, "the connective must be 1 (AND) or 2 (OR)");
        }
        rule.connective = static_cast<int>(connective);
        sys_->rules.push_back(std::move(rule));
        return line_end();
    }

    // [Input1] .. [InputN] each once, in any order of the file.
    bool numbered(std::vector<FisVariable>& list, const char* word) {
        std::sort(list.begin(), list.end(),
                  [](const FisVariable& a, const FisVariable& b) { return a.number < b.number; });
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].number != static_cast<int>(i + 1)) {
                return fail(list[i].pos, std::string("section [") + word +
                                             std::to_string(list[i].number) + "] without [" + word +
                                             std::to_string(i + 1) + "]");
            }
        }
        return true;
    }

    std::vector<FisToken> t_;
    std::size_t i_ = 0;
    FisSystem* sys_;
    FclDiag* error_;
    Section section_ = Section::none;
    FisVariable* variable_ = nullptr;
    std::set<std::string> seen_sections_;
    std::set<std::string> keys_;
};

}  // namespace

bool fis_parse(std::string_view text, FisSystem* system, FclDiag* error) {
    *system = FisSystem();
    std::vector<FisToken> tokens;
    if (!fis_lex(text, &tokens, error)) {
        return false;
    }
    Parser parser(std::move(tokens), system, error);
    return parser.run();
}
