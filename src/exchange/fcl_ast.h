#pragma once
// The syntax tree of one FCL function block (IEC 61131-7), as the parser
// reads it: names as written, numbers in real units, every piece with the
// line and column it came from so that later checks can point at it.
// Membership forms are already turned into point lists here.

#include <string>
#include <vector>

struct FclPos {
    int line = 0;    // 1-based
    int column = 0;  // 1-based, in bytes
};

// A message about the text, at a position (0/0 when it has none).
struct FclDiag {
    FclPos pos;
    std::string message;
};

// The name of a function block written without one; the exporter gives it
// to a project without a name, so that a round trip keeps the name.
inline constexpr char kFclUnnamedBlock[] = "project";

enum class FclMethod { none, cog, cogs, lm, rm };
enum class FclAndOp { none, min, prod };
enum class FclOrOp { none, max, asum };

struct FclPoint {
    double x;
    double mu;
};

struct FclTerm {
    std::string name;
    FclPos pos;
    // A bare number (a singleton at points[0].x, height 1).
    bool singleton = false;
    // The polyline in real units, x never decreasing; a vertical edge is two
    // points with one x.
    std::vector<FclPoint> points;
};

struct FclVariable {
    std::string name;
    FclPos pos;
    bool output = false;  // declared in VAR_OUTPUT
    bool has_range = false;
    double lower = 0.0;
    double upper = 0.0;
    FclPos range_pos;
    bool has_block = false;  // FUZZIFY or DEFUZZIFY seen
    FclPos block_pos;
    std::vector<FclTerm> terms;
    FclMethod method = FclMethod::none;
    FclPos method_pos;
    int resolution = 0;  // from the OPTION block; 0 when not given
    FclPos resolution_pos;
};

// A condition: a leaf "variable IS term" or an AND/OR over operands. The
// parser flattens nested operators of one kind, so an operand of an AND is a
// leaf or an OR and the reverse.
struct FclExpr {
    enum Kind { leaf, op_and, op_or };
    Kind kind = leaf;
    std::string variable;
    std::string term;
    FclPos pos;       // the variable (leaf) or the first operand's start
    FclPos term_pos;  // leaf: the term
    std::vector<FclExpr> operands;
};

struct FclConclusion {
    std::string variable;
    std::string term;
    FclPos pos;
    FclPos term_pos;
};

struct FclRule {
    std::string label;  // the number or name after RULE
    FclPos pos;
    FclExpr condition;
    std::vector<FclConclusion> conclusions;
    bool weighted = false;
    double weight = 1.0;
    FclPos weight_pos;
};

struct FclRuleBlock {
    std::string name;  // empty when the block has none
    FclPos pos;
    FclAndOp and_op = FclAndOp::none;
    FclOrOp or_op = FclOrOp::none;
    std::vector<FclRule> rules;
};

struct FclFunctionBlock {
    std::string name;
    std::vector<FclVariable> variables;  // in declaration order
    std::vector<FclRuleBlock> rule_blocks;
    int grade_levels = 0;  // from the OPTION block; 0 when not given
    FclPos grade_levels_pos;
    std::vector<FclDiag> warnings;  // accepted, but not what the engine does
};
