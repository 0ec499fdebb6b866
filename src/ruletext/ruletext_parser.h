#pragma once
// The recursive-descent parser of the rule text language:
//
//   text       = { rule } end
//   rule       = ("wenn" | "if") expression ("dann" | "then") expression
//   expression = primary [ operator expression ]      (groups to the right)
//   operator   = "und" | "oder" | "plus" | "mal"      (conditions only)
//   primary    = { number "*" } ( "(" name "ist" name ")" | "(" expression ")" )
//
// A group "(" expression ")" is allowed in conditions only; of several
// weights in a row the last one counts, and a weight of exactly 1 is none.
// The parser only reads; what names mean and what the operators and rules
// make is left to the actions, so the same parse serves a check and a build.

#include <cstddef>
#include <cstdint>

struct FuzzyOp;
struct Variable;

// Groups may nest this deep, and the nodes an expression makes may stand
// this many operators high (a chain "a UND b UND c" is two high, as it
// groups to the right); deeper text is refused.
constexpr int kRuleNestingMax = 1000;

// What the parser calls. A null result refuses the text. Operand handles
// are the actions' own business: the parser only passes them on.
class RuleActions {
  public:
    virtual ~RuleActions() = default;
    virtual Variable* find_variable(const char* name) = 0;
    // Called with a null variable too (an unknown variable name).
    virtual FuzzyOp* find_attribute(Variable* variable, const char* name) = 0;
    virtual FuzzyOp* weight(FuzzyOp* operand, double factor, bool in_condition) = 0;
    // op_type is OP_AND, OP_OR, OP_SUM or OP_PRODUCT.
    virtual FuzzyOp* combine(std::int16_t op_type, FuzzyOp* left, FuzzyOp* right) = 0;
    // False refuses the text; a rule the actions merely leave out is true.
    virtual bool rule(FuzzyOp* condition, FuzzyOp* conclusion) = 0;
};

// Parses the NUL-terminated `text` and calls the actions in text order
// (operators from the innermost out). True when the whole text was read.
// Refused as well: two operands without an operator between them, a weight
// with nothing behind it, weights outside 0 .. 1. On failure
// `failed_at` (when given) receives the offset of the token where the parse
// stopped.
bool parse_rules(const char* text, RuleActions& actions, std::size_t* failed_at = nullptr);
