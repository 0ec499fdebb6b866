#pragma once
// The syntax tree of a .fis file, as the parser reads it: the [System]
// settings, the [InputN] and [OutputN] sections with their membership
// functions, and the [Rules] lines, every piece with the line and column it
// came from. Values are kept as written; what they mean is the importer's.

#include <string>
#include <vector>

#include "exchange/fcl_ast.h"

// A string or number setting; `given` is false when the key is missing.
struct FisSetting {
    std::string text;
    FclPos pos;
    bool given = false;
};

struct FisMf {
    std::string name;
    FclPos pos;  // the key "MFk"
    std::string type;
    FclPos type_pos;
    std::vector<double> params;
    FclPos params_pos;
    bool numeric = true;  // false when the parameters are no numbers ('function')
};

struct FisVariable {
    bool output = false;
    int number = 0;  // N of [InputN] or [OutputN]
    FclPos pos;      // the section header
    FisSetting name;
    bool has_range = false;
    double lower = 0.0;
    double upper = 0.0;
    FclPos range_pos;
    int num_mfs = -1;  // -1 when NumMFs is missing
    FclPos num_mfs_pos;
    std::vector<FisMf> mfs;  // in the order of k
    int resolution = 0;      // from a "% Resolution=N" comment; 0 when none
    FclPos resolution_pos;
};

struct FisRule {
    FclPos pos;
    std::vector<double> values;  // before "(", inputs then outputs
    std::vector<FclPos> value_pos;
    int comma = -1;  // how many values stand before the ","; -1 without one
    double weight = 1.0;
    FclPos weight_pos;
    int connective = 1;  // 1 AND, 2 OR
    FclPos connective_pos;
};

struct FisSystem {
    FisSetting name;
    FisSetting type;
    FisSetting and_method;
    FisSetting or_method;
    FisSetting imp_method;
    FisSetting agg_method;
    FisSetting defuzz_method;
    int num_inputs = -1;  // -1 when missing
    FclPos num_inputs_pos;
    int num_outputs = -1;
    FclPos num_outputs_pos;
    int num_rules = -1;
    FclPos num_rules_pos;
    int grade_levels = 0;  // from a "% GradeLevels=N" comment; 0 when none
    FclPos grade_levels_pos;
    // "% SingletonRules=max": a singleton several rules conclude takes the
    // largest of their activations, as this system's export means it.
    bool singleton_rules_max = false;
    FclPos system_pos;                // the [System] header
    std::vector<FisVariable> inputs;  // in the order of N
    std::vector<FisVariable> outputs;
    std::vector<FisRule> rules;
    std::vector<FclDiag> warnings;
};
