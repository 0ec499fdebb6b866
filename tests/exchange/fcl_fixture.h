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
#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"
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

// Building blocks for projects made in code.
inline Variable* add_variable(Project* p, const char* name, double lower, double upper,
                              std::uint16_t resolution) {
    Variable* v = variable_create();
    text_set(v->name, name, kNameChars);
    v->lower_bound = lower;
    v->upper_bound = upper;
    v->resolution = resolution;
    v->step = (upper - lower) / (resolution - 1);
    objlist_append(p->variables, v);
    return v;
}

inline Member* add_member(Variable* v, const char* name,
                          const std::vector<std::pair<int, int>>& points) {
    Member* m = member_create(v->resolution);
    text_set(m->name, name, kNameChars);
    kill_mbfktkill(m->points);
    for (const auto& [x, y] : points) {
        objlist_append(m->points,
                       mbpoint_create(static_cast<std::uint16_t>(x), static_cast<Grade>(y)));
    }
    m->colour_index = static_cast<std::int16_t>(objlist_count(v->members) + 1);
    EXPECT_EQ(member_insert(v, m), MODEL_OK);
    return m;
}

inline RuleSet* add_rule_set(Project* p, const char* name, const std::vector<Variable*>& in,
                             const std::vector<Variable*>& out) {
    RuleSet* r = ruleset_create();
    text_set(r->name, name, kNameChars);
    objlist_append(p->rule_sets, r);
    for (Variable* v : in) {
        EXPECT_EQ(connect_input(v, r), MODEL_OK);
    }
    for (Variable* v : out) {
        EXPECT_EQ(connect_output(r, v), MODEL_OK);
    }
    return r;
}

// Sets every variable's kind from its links, as the rule net does.
inline void set_kinds(Project* p) {
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        const bool reads = !objlist_is_empty(v->input_of);
        const bool writes = !objlist_is_empty(v->output_of);
        v->kind = writes ? (reads ? VAR_INTERMEDIATE : VAR_OUTPUT)
                         : (reads ? VAR_INPUT : VAR_UNCONNECTED);
    }
}

inline FuzzyOp* node_of(RuleSet* r, Member* m) {
    return ruleset_member_node(r, m);
}

inline FuzzyOp* add_op(RuleSet* r, std::int16_t type, const std::vector<FuzzyOp*>& inputs,
                       double param = 1.0) {
    FuzzyOp* op = node_create(r, NODE_OPERATOR);
    op->op_type = type;
    op->param = param;
    objlist_append(r->nodes, op);
    for (FuzzyOp* in : inputs) {
        EXPECT_EQ(node_link(op, in), MODEL_OK);
    }
    return op;
}

inline void conclude(FuzzyOp* source, RuleSet* r, Member* m) {
    EXPECT_EQ(node_link(ruleset_member_node(r, m), source), MODEL_OK);
}

// One step with the inputs at the given grid indices (in the order given);
// the outputs' value_index afterwards, in project order. Outputs start from
// index 0 so that "no rule fired" reads the same everywhere.
inline std::vector<int> evaluate(Project* project,
                                 const std::vector<std::pair<const char*, int>>& in) {
    simulator_init();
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
    simulator_shutdown();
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

// The text of a file of the source tree.
inline std::string source_file(const std::string& path) {
    std::ifstream in(std::string(ORB_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
