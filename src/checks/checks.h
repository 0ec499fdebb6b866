#pragma once
// Checking a controller without running it: where the rule outputs get no
// firing rule, rules that can never fire, attributes no rule uses, output
// attributes no rule concludes, duplicate and contradicting rules, and
// input ranges no attribute covers.
//
// The gaps are found from the sets where each rule fires (firing_regions.h),
// united per output and taken from the whole input grid (box_set.h); a gap
// is exact unless it says otherwise: then it is the part of the true gap
// that is certain, while values left from an earlier step, an operator
// whose set is only bounded or a graph the step cannot evaluate may leave
// more points without a firing rule.

#include <cstdint>
#include <string>
#include <vector>

#include "checks/box_set.h"
#include "model/variable.h"

struct FuzzyOp;
struct Project;
struct RuleSet;

enum class FindingKind {
    Gap,            // no rule concluding `variable` fires in `ranges`
    NotEvaluated,   // the step never evaluates the rule output `variable`
    NeverFires,     // rule `rule` (concluding `member`) yields 0 everywhere
    UnusedMember,   // input attribute `member` is read by no rule
    Unconcluded,    // output attribute `member` is concluded by no rule
    Unconnected,    // `variable` is neither read nor written by a rule set
    Duplicate,      // `rule` and `other` conclude `member` from the same conditions
    Contradiction,  // ... `member` and `other_member` of one output, both unweighted
    Uncovered,      // no attribute of input `variable` is above 0 in `ranges`
};

// Why a rule never fires.
enum class NeverReason {
    ZeroWeight,      // a weighting whose factor takes every grade to 0
    NoInputs,        // an operator without inputs that then yields 0
    EmptyAttribute,  // it reads an attribute that is 0 everywhere
    Disjoint,        // its conditions are never above 0 together
    Truncated,       // the inputs meet, but the result is rounded down to 0
};

// One range of one input variable, in grid indices and real values.
struct FindingRange {
    const Variable* variable = nullptr;
    GridInterval index{0, 0};
    double from = 0.0;
    double to = 0.0;
};

// A rule as the rule table counts it: its rule set and the number of its
// operator (1, 2, … over the operators that are no weighting, in the rule
// set's node order); 0 for an attribute that concludes directly.
struct RuleRef {
    const RuleSet* rule_set = nullptr;
    int number = 0;
    const FuzzyOp* node = nullptr;  // the node that concludes (a weighting, if any)
};

struct Finding {
    FindingKind kind = FindingKind::Gap;
    const Variable* variable = nullptr;
    const Member* member = nullptr;
    const Member* other_member = nullptr;
    RuleRef rule;
    RuleRef other;
    NeverReason reason = NeverReason::Disjoint;
    // Gap and Uncovered: the box, one range per input that it restricts
    // (empty for a gap everywhere).
    std::vector<FindingRange> ranges;
    bool exact = true;
    // Why a gap is not exact (the kUnsure… bits of firing_regions.h).
    std::uint8_t unsure = 0;
};

struct CheckReport {
    std::vector<Finding> findings;
    // The input grid's dimensions, as the gaps use them.
    std::vector<const Variable*> inputs;
};

// All findings for the project, in the order of the kinds above, each kind
// in project order. `full_scale` is S (grade_levels − 1). Reads the model
// only.
CheckReport check_project(const Project* project, Grade full_scale);

// The number the rule table gives the rule that `node` (an operator, or a
// weighting over one) stands for; 0 for an attribute node.
RuleRef rule_ref(const FuzzyOp* node);

// One line of German text for a finding: variables and attributes by name,
// rules by rule set and number, ranges in real values with the unit.
std::string finding_text(const Finding& finding);
