#pragma once
// How strongly each rule fires at given inputs, and the grade each rule
// output's attribute takes: the quiet evaluation's node and attribute
// grades (engine/quiet_eval.h), nothing in the model changed. Rules are
// numbered as the rule table numbers them (checks.h, rule_ref).

#include <cstdint>
#include <span>
#include <vector>

#include "model/variable.h"

class QuietResult;
struct FuzzyOp;
struct Project;
struct RuleSet;

struct RuleActivity {
    const RuleSet* rule_set = nullptr;
    int number = 0;                     // 0: an attribute concluding directly
    const FuzzyOp* node = nullptr;      // the node that concludes
    const Member* concluded = nullptr;  // the first attribute it concludes
    Grade grade = 0;
};

struct MemberActivity {
    const Member* member = nullptr;
    Grade grade = 0;
};

struct ActivityReport {
    std::vector<RuleActivity> rules;      // rule sets in project order, nodes in list order
    std::vector<MemberActivity> members;  // attributes of the rule outputs, project order
    bool ok = false;
    std::int16_t error = 0;  // the code of the first message the step would show
};

// The inputs' grid indices as the project holds them (its value_index), in
// the order of quiet_inputs: the "present inputs" the activity is shown at.
std::vector<std::uint16_t> present_indices(const Project& project);

// The grade a rule concludes with, given its operator node `rule` (as the
// rule table and the matrix name rules): its weighting's grade when it
// concludes through one, else the operator's own. The grade rule_activity
// reports for that rule.
Grade rule_firing(const QuietResult& result, const FuzzyOp* rule);

// The activity with the inputs at the grid indices `indices` (one per
// quiet_inputs entry; missing ones keep their value_index).
bool rule_activity(const Project& project, std::span<const std::uint16_t> indices,
                   ActivityReport* report, QuietResult* scratch = nullptr);

// The same from an evaluation of the project already made (one shared by
// several windows): its grades, its ok and error.
bool activity_report(const Project& project, const QuietResult& evaluation, ActivityReport* report);
