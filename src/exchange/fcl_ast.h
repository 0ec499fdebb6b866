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

// A construct the model holds only approximately: accepted unless the import
// is strict, and reported.
struct FclApproximation {
    FclPos pos;
    std::string name;  // the term, variable, rule block or setting concerned
    std::string message;
    // The largest difference in grade (0 .. 1) between what the text means
    // and what the project computes; negative where none is measured.
    double deviation = -1.0;
};

// Hedges of a reference ("x IS very a"): the grade of the term passes
// through them, the last written first.
enum class FclHedge { not_, very, extremely, somewhat, seldom };

// The curved forms, with their parameters in this order:
// gaussian mean sd; gaussian_product mean_a sd_a mean_b sd_b; bell centre
// width slope; s_shape and z_shape start end; pi_shape bottom_left top_left
// top_right bottom_right; sigmoid inflection slope; sigmoid_difference and
// sigmoid_product left rising falling right; cosine centre width; concave
// inflection end; spike centre width. `polyline` is a term's own points
// under hedges.
enum class FclForm {
    polyline,
    gaussian,
    gaussian_product,
    bell,
    s_shape,
    z_shape,
    pi_shape,
    sigmoid,
    sigmoid_difference,
    sigmoid_product,
    cosine,
    concave,
    spike,
};

// A membership function that is no polyline: the importer samples it onto
// the variable's grid.
struct FclCurve {
    FclForm form = FclForm::polyline;
    std::string form_name;  // as written, for the report
    std::vector<double> params;
    double height = 1.0;
    std::vector<FclPoint> points;  // polyline: the base the hedges apply to
    std::vector<FclHedge> hedges;  // outermost first
};

struct FclTerm {
    std::string name;
    FclPos pos;
    // A bare number (a singleton at points[0].x, height 1).
    bool singleton = false;
    // The polyline in real units, x never decreasing; a vertical edge is two
    // points with one x.
    std::vector<FclPoint> points;
    // A curved form instead (points empty), accepted unless the parse is
    // strict.
    bool curved = false;
    FclCurve curve;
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
    FclPos pos;                    // the variable (leaf) or the first operand's start
    FclPos term_pos;               // leaf: the term
    std::vector<FclHedge> hedges;  // leaf: outermost first
    std::vector<FclExpr> operands;
};

struct FclConclusion {
    std::string variable;
    std::string term;
    FclPos pos;
    FclPos term_pos;
    std::vector<FclHedge> hedges;  // outermost first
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
    // What the parse accepted in place of a form or setting the engine
    // lacks (never in a strict parse).
    std::vector<FclApproximation> approximations;
    // The start of the project's description; empty for FCL's own.
    std::string origin;
};
