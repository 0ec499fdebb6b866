#pragma once
// Helpers of the FCL tests: a project imported from text, freed with
// everything it owns, and one simulation step on it.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/simulator.h"
#include "exchange/fcl_import.h"
#include "exchange/fis_import.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

// A project for one test; torn down (and checked for leaks) at the end.
class FclProject {
  public:
    FclProject() : project_(project_create()) {}
    ~FclProject() { project_free(project_); }
    FclProject(const FclProject&) = delete;
    FclProject& operator=(const FclProject&) = delete;

    Project* get() const { return project_; }
    Project* operator->() const { return project_; }

    // Imports `text`; on failure `error` holds the diagnostic.
    bool import(const std::string& text, std::uint16_t resolution = 256) {
        KillProject(project_);
        return fcl_import(text, resolution, project_, &error, &warnings);
    }

    // The same with options (not strict unless told), or from .fis text;
    // what was accepted but not followed in `report`.
    bool import_with(const std::string& text, const FclImportOptions& options) {
        KillProject(project_);
        return fcl_import(text, options, project_, &error, &report);
    }
    bool import_fis(const std::string& text, const FclImportOptions& options = {}) {
        KillProject(project_);
        return fis_import(text, options, project_, &error, &report);
    }

    Variable* variable(const char* name) const { return variable_find(project_->variables, name); }
    RuleSet* rule_set(std::size_t i) const {
        std::size_t k = 0;
        for (RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
            if (k++ == i) {
                return r;
            }
        }
        return nullptr;
    }

    FclDiag error;
    std::vector<FclDiag> warnings;
    FclImportReport report;

  private:
    Project* project_;
};

// The points of a member as "(x,y)(x,y)".
inline std::string member_points(const Variable* v, const char* name) {
    const Member* m = member_find(v, name);
    if (m == nullptr) {
        return "no member";
    }
    std::string s;
    for (const MBPoint* p : objlist_items<MBPoint>(m->points)) {
        s += "(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")";
    }
    return s;
}

// One step with the inputs at the given grid indices (in the order given);
// the outputs' value_index afterwards, in project order. Outputs start from
// index 0 so that "no rule fired" reads the same everywhere.
inline std::vector<int> evaluate(Project* project,
                                 const std::vector<std::pair<const char*, int>>& in) {
    simulator_init(project);
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind == VAR_OUTPUT) {
            v->value_index = 0;
        }
    }
    for (const auto& [name, index] : in) {
        Variable* v = variable_find(project->variables, name);
        EXPECT_NE(v, nullptr) << name;
        if (v != nullptr) {
            v->value_index = static_cast<std::uint16_t>(index);
        }
    }
    EXPECT_TRUE(simulation_step(project));
    // The order list is the simulator's; dropped so that leak checks see
    // only what the test made.
    simulator_shutdown(project);
    std::vector<int> out;
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind == VAR_OUTPUT) {
            out.push_back(v->value_index);
        }
    }
    return out;
}

// The same with real values in and out.
inline std::vector<double> evaluate_real(Project* project,
                                         const std::vector<std::pair<const char*, double>>& in) {
    std::vector<std::pair<const char*, int>> indices;
    for (const auto& [name, value] : in) {
        Variable* v = variable_find(project->variables, name);
        EXPECT_NE(v, nullptr) << name;
        if (v != nullptr) {
            variable_value_to_index(v, value);
            indices.push_back({name, v->value_index});
        }
    }
    evaluate(project, indices);
    std::vector<double> out;
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->kind == VAR_OUTPUT) {
            out.push_back(variable_index_to_value(v));
        }
    }
    return out;
}

// Where `text` holds `needle` first (1-based line and column).
inline FclPos text_position(const std::string& text, const std::string& needle) {
    const std::size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    FclPos p{1, 1};
    for (std::size_t i = 0; i < at && at != std::string::npos; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

// `text` with each first line equal to a pair's first replaced by its second.
inline std::string replaced(std::string text,
                            const std::vector<std::pair<std::string, std::string>>& lines) {
    for (const auto& [from, to] : lines) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// The text of a file of the source tree.
inline std::string source_file(const std::string& path) {
    std::ifstream in(std::string(ORB_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
