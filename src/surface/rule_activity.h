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

// The activity with the inputs at the grid indices `indices` (one per
// quiet_inputs entry; missing ones keep their value_index).
bool rule_activity(const Project& project, std::span<const std::uint16_t> indices,
                   ActivityReport* report, QuietResult* scratch = nullptr);
