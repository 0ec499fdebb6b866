#pragma once
// The consistency check of the model and the fixture that runs it after
// every test; projects are built with the shared builder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "support/memory_fill.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

// Empty when the project is consistent, else the first violation found.
std::string check_model(const Project* project);

// The positions of the list's nodes are ascending (row, then col).
bool sorted_by_position(const ObjList* nodes);

// Every test starts and ends with the memory manager's accounts in balance.
class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    RecordingPlatform platform;
    Project* project = nullptr;
    std::int32_t blocks_before = 0;
    std::uint32_t breaks_before = 0;
};
