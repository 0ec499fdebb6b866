#pragma once
// A fresh project with the rule editors' rule set (rule_set_project.h).

#include <gtest/gtest.h>

#include "rule_set_project.h"

class RuleSetFixture : public ::testing::Test, public RuleSetProject {
  protected:
    void SetUp() override {
        project = project_create();
        ASSERT_TRUE(project_new(project, "", "", ""));
        build(project);
    }
    void TearDown() override {
        project_free(project);
        clear_modified();
    }

    Project* project = nullptr;
};
