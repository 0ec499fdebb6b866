#include "ruletext/ruletext_parser.h"

#include <algorithm>
#include <vector>

#include "model/ruleset.h"
#include "ruletext/ruletext_tokenizer.h"

namespace {

class Parser {
  public:
    Parser(const char* text, RuleActions& actions) : tokens_(text), actions_(actions) {}

    bool rules() {
        if (!tokens_.next()) {
            return false;
        }
        while (tokens_.token() == Token::RuleStart) {
            if (!tokens_.next()) {
                return false;
            }
            FuzzyOp* condition = expression(true, 0).node;
            if (!condition || !expect(Token::ConclusionStart)) {
                return false;
            }
            FuzzyOp* conclusion = expression(false, 0).node;
            if (!conclusion || !actions_.rule(condition, conclusion)) {
                return false;
            }
        }
        return tokens_.token() == Token::End;
    }

    std::size_t offset() const { return tokens_.token_offset(); }

  private:
    // The current token must be `token`; reads over it.
    bool expect(Token token) { return tokens_.token() == token && tokens_.next(); }

    static std::int16_t op_type_of(Token token) {
        switch (token) {
            case Token::And:
                return OP_AND;
            case Token::Or:
                return OP_OR;
            case Token::Plus:
                return OP_SUM;
            case Token::Mal:
                return OP_PRODUCT;
            default:
                return -1;
        }
    }

    // An operand and the height of the graph it stands for: the longest
    // path of operator and weighting nodes below it.
    struct Operand {
        FuzzyOp* node;
        int height;
    };

    // Operands and operators are gathered in a loop and folded from the
    // right, so a long chain costs no stack; only groups recurse. Both the
    // nesting of groups and the height of what the expression builds are
    // held to kRuleNestingMax, so that nothing that walks the rules later
    // runs out of stack either.
    Operand expression(bool in_condition, int depth) {
        if (depth > kRuleNestingMax) {
            return {};
        }
        std::vector<Operand> operands;
        std::vector<std::int16_t> operators;
        for (;;) {
            const Operand operand = primary(in_condition, depth);
            if (!operand.node) {
                return {};
            }
            operands.push_back(operand);
            const std::int16_t op_type = op_type_of(tokens_.token());
            if (op_type < 0) {
                break;
            }
            if (!in_condition || !tokens_.next()) {
                return {};
            }
            operators.push_back(op_type);
        }
        // An operand or a weight right behind an operand has no operator to
        // join it: refused rather than dropping one of them.
        if (tokens_.token() == Token::Open || tokens_.token() == Token::Number) {
            return {};
        }
        Operand result = operands.back();
        for (std::size_t i = operators.size(); i-- > 0;) {
            const int height = std::max(operands[i].height, result.height) + 1;
            if (height > kRuleNestingMax) {
                return {};
            }
            result.node = actions_.combine(operators[i], operands[i].node, result.node);
            result.height = height;
            if (!result.node) {
                return {};
            }
        }
        return result;
    }

    // Weights, then a condition or a group.
    Operand primary(bool in_condition, int depth) {
        double weight = 1.0;
        while (tokens_.token() == Token::Number) {
            weight = tokens_.number();
            if (!(weight >= 0.0 && weight <= 1.0)) {
                return {};
            }
            if (!tokens_.next() || !expect(Token::Times)) {
                return {};
            }
        }
        if (!expect(Token::Open)) {
            return {};
        }
        Operand operand{};
        if (tokens_.token() == Token::Open || tokens_.token() == Token::Number) {
            if (!in_condition) {
                return {};
            }
            operand = expression(in_condition, depth + 1);
            if (!operand.node || !expect(Token::Close)) {
                return {};
            }
        } else {
            operand = {condition(), 0};
            if (!operand.node) {
                return {};
            }
        }
        if (weight != 1.0) {
            if (operand.height + 1 > kRuleNestingMax) {
                return {};
            }
            operand = {actions_.weight(operand.node, weight, in_condition), operand.height + 1};
        }
        return operand;
    }

    // name "ist" name ")", after the "(".
    FuzzyOp* condition() {
        if (tokens_.token() != Token::Name) {
            return nullptr;
        }
        Variable* variable = actions_.find_variable(tokens_.name().c_str());
        if (!tokens_.next() || !expect(Token::Is) || tokens_.token() != Token::Name) {
            return nullptr;
        }
        FuzzyOp* attribute = actions_.find_attribute(variable, tokens_.name().c_str());
        if (!attribute || !tokens_.next() || !expect(Token::Close)) {
            return nullptr;
        }
        return attribute;
    }

    Tokenizer tokens_;
    RuleActions& actions_;
};

}  // namespace

bool parse_rules(const char* text, RuleActions& actions, std::size_t* failed_at) {
    Parser parser(text, actions);
    const bool ok = parser.rules();
    if (!ok && failed_at) {
        *failed_at = parser.offset();
    }
    return ok;
}
