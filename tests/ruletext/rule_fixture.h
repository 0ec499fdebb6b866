/*
 * Tests declare variables with input() and output(), fetch attribute nodes with node(), join them
 * through op() and weight(), and attach the result to a conclusion with rule(). generate() then
 * returns the rule text, while dump() walks the same node graph directly, so a fault in the
 * generator cannot hide in the expected value. All of this works on the project and rule set made
 * in SetUp(), so a derived fixture has to run RuleFixture::SetUp() before it adds variables.
 */
#pragma once
// A project with one rule set built in code, for the rule text tests, and a
// description of its rules that does not go through the generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "ruletext/ruletext_generate.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

class RuleFixture : public ::testing::Test {
  public:
    void SetUp() override {
        // Taken before the project exists, so that TearDown() expects back the project's own
        // blocks as well as those the test added.
        blocks_before_ = mem_stats().used_blocks;
        project = project_create();
        ASSERT_NE(project, nullptr);
        rule_set = builder::rule_set(project, "Regeln");
    }

    void TearDown() override {
        project_free(project);
        EXPECT_EQ(mem_stats().used_blocks, blocks_before_) << "blocks left behind";
    }

    // A variable on [0, 10] with the attributes given, connected to the rule set.
    Variable* variable(const char* name, std::initializer_list<const char*> members, bool input) {
        Variable* v = builder::variable(project, name, members, 11, 0.0, 10.0);
        // The arguments follow the data: variable into rule set for an input, rule set into
        // variable for an output. A failed connection is reported, but the test goes on.
        EXPECT_EQ(input ? connect_input(v, rule_set) : connect_output(rule_set, v), MODEL_OK);
        return v;
    }
    Variable* input(const char* name, std::initializer_list<const char*> members) {
        return variable(name, members, true);
    }
    Variable* output(const char* name, std::initializer_list<const char*> members) {
        return variable(name, members, false);
    }

    // The attribute node of "variable", "attribute" in the rule set.
    FuzzyOp* node(const char* variable_name, const char* member_name) const {
        // Each lookup runs only if the one before found something. An unknown name therefore ends
        // as a reported null result instead of a null passed to the next lookup.
        Variable* v = variable_find(project->variables, variable_name);
        Member* m = v ? member_find(v, member_name) : nullptr;
        FuzzyOp* n = m ? ruleset_member_node(rule_set, m) : nullptr;
        EXPECT_NE(n, nullptr) << variable_name << "." << member_name;
        return n;
    }

    // A new operator node fed by the inputs, in that order.
    FuzzyOp* op(std::int16_t op_type, std::initializer_list<FuzzyOp*> inputs, double param = 1.0) {
        return builder::op(rule_set, op_type, inputs, param);
    }
    // The factor travels as the node's param: weight(0.25, node("A", "a")) is described as
    // "W0.25(A.a)".
    FuzzyOp* weight(double factor, FuzzyOp* in) { return op(OP_WEIGHT, {in}, factor); }

    void rule(FuzzyOp* conclusion, FuzzyOp* source) {
        EXPECT_EQ(node_link(conclusion, source), MODEL_OK);
    }

    // The generator's text; `result` receives its result.
    std::string generate(std::int16_t* result = nullptr, std::int32_t capacity = 1 << 20) {
        // Filled with 'x', not zeros, so the string returned below ends where the generator put
        // its terminator. A failed run has to write one too, at the very start, to come back as
        // "".
        std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, 'x');
        const std::int16_t r = ruletext_generate(rule_set, buffer.data(), capacity);
        if (result) {
            *result = r;
        }
        EXPECT_EQ(objlist_count(rule_set->aux), 0) << "aux must be empty after a run";
        return std::string(buffer.data());
    }

    // Recurses through the inputs until it reaches attribute nodes, which print as
    // "variable.attribute" and end the descent.
    static std::string describe(const FuzzyOp* n) {
        if (n->kind == NODE_ATTRIBUTE) {
            return std::string(n->member->variable->name) + "." + n->member->name;
        }
        // Indexed by op_type, so the order has to follow the OP_ constants, and a further operator
        // type needs its name here.
        static const char* const names[] = {"AND", "OR", "W", "AVG", "MAL", "PLUS", "GAMMA"};
        std::string text = n->op_type >= 0 && n->op_type < kOpTypeCount ? names[n->op_type] : "?";
        if (n->op_type == OP_WEIGHT || n->op_type == OP_GAMMA) {
            char param[32];
            // "%g" uses the decimal sign of LC_NUMERIC, so two dumps can be compared only if both
            // were taken under the same numeric locale.
            std::snprintf(param, sizeof param, "%g", n->param);
            text += param;
        }
        text += "(";
        bool first = true;
        // Operands keep their list order: AND(A.a,B.b) and AND(B.b,A.a) count as different.
        for (const FuzzyOp* in : objlist_items<FuzzyOp>(n->inputs)) {
            text += (first ? "" : ",") + describe(in);
            first = false;
        }
        return text + ")";
    }

    // "Z.z <- AND(A.a,B.b)" per rule, sorted, joined by "; ". Operators
    // that conclude nothing show as "- <- ...".
    std::string dump() const {
        std::vector<std::string> rules;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
            if (n->role == ROLE_OUTPUT) {
                for (const FuzzyOp* source : objlist_items<FuzzyOp>(n->member->sources)) {
                    // The sources hang on the member, not on this node, so those of another rule
                    // set are filtered out.
                    if (source->rule_set == rule_set) {
                        rules.push_back(describe(n) + " <- " + describe(source));
                    }
                }
            } else if (n->kind == NODE_OPERATOR && objlist_is_empty(n->outputs)) {
                rules.push_back("- <- " + describe(n));
            }
        }
        // Takes the order of the node list out of the comparison; a rebuilt rule set may hold the
        // same rules in another order.
        std::sort(rules.begin(), rules.end());
        std::string text;
        for (const std::string& r : rules) {
            text += (text.empty() ? "" : "; ") + r;
        }
        return text;
    }

    // Attribute nodes are left out, so a rule set with variables but no rules gives 0.
    int operator_count() const {
        int count = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(rule_set->nodes)) {
            count += n->kind == NODE_OPERATOR;
        }
        return count;
    }

    // A member of the fixture, so it exists before SetUp() creates the project and until after
    // TearDown() has freed it.
    RecordingPlatform platform;
    Project* project = nullptr;
    RuleSet* rule_set = nullptr;

  private:
    std::int32_t blocks_before_ = 0;
};
