// Rule activity: every rule's firing grade and every output attribute's
// grade equal what the step then writes into the nodes and attributes, on
// the example projects and on the generated projects of the engine's
// differential test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/generated_projects.h"
#include "engine/quiet_eval.h"
#include "engine/simulator.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"
#include "surface/rule_activity.h"

namespace {

using namespace generated;

std::vector<std::uint16_t> indices_of(const Project* p) {
    std::vector<std::uint16_t> v;
    for (const Variable* in : quiet_inputs(*p)) {
        v.push_back(in->value_index);
    }
    return v;
}

// The activity at the project's inputs, then a step: every rule's grade is
// its concluding node's, every attribute's the attribute's. Returns the
// number of rules compared.
int expect_activity_is_the_steps(Project* p, const std::string& where) {
    ActivityReport report;
    const bool ok = rule_activity(*p, indices_of(p), &report);
    EXPECT_EQ(simulation_step(p), ok) << where;
    for (const RuleActivity& r : report.rules) {
        EXPECT_EQ(r.grade, r.node->grade) << where << " " << r.rule_set->name << " #" << r.number;
    }
    if (ok) {
        for (const MemberActivity& m : report.members) {
            EXPECT_EQ(m.grade, m.member->grade) << where << " " << m.member->name;
        }
    }
    return static_cast<int>(report.rules.size());
}

class Activity : public ::testing::Test {
  protected:
    void SetUp() override { set_frame_window(fake_window(1)); }
    void TearDown() override {
        set_frame_window(nullptr);
        grade_levels = kDefaultGradeLevels;
    }
    RecordingPlatform platform;
};

TEST_F(Activity, ExamplesGiveTheNodeGradesOfTheStep) {
    for (const char* name : {"01-pendulum.fp", "02-tank.fp", "03-heating.fp"}) {
        const std::string path = std::string(ORB_SOURCE_DIR) + "/examples/" + name;
        Project* p = project_create();
        ASSERT_EQ(project_read(p, path.c_str()), 1) << name;
        simulator_init(p);
        Gen g(17);
        int rules = 0;
        for (int k = 0; k < 40; ++k) {
            for (Variable* v : objlist_items<Variable>(p->variables)) {
                if (v->kind == VAR_INPUT) {
                    v->value_index = static_cast<std::uint16_t>(g.pick(0, v->resolution - 1));
                }
            }
            rules = expect_activity_is_the_steps(p, std::string(name) + " " + std::to_string(k));
        }
        EXPECT_GT(rules, 0) << name;
        simulator_shutdown(p);
        project_free(p);
    }
}

TEST_F(Activity, GeneratedProjectsGiveTheNodeGradesOfTheStep) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        Project* p = project_create();
        ASSERT_EQ(project_new(p, "", "", ""), 1);
        grade_levels = seed % 7 == 0 ? 1024 : kDefaultGradeLevels;
        simulator_init(p);
        Gen build(seed);
        random_project(build, p);
        Gen g(seed * 7919u);
        for (int k = 0; k < 6; ++k) {
            if (k > 0 && g.chance(40)) {
                random_edit(g, p);
            }
            random_inputs(g, p);
            expect_activity_is_the_steps(
                p, "seed " + std::to_string(seed) + " step " + std::to_string(k));
        }
        platform.boxes.clear();
        simulator_shutdown(p);
        project_free(p);
    }
}

}  // namespace
