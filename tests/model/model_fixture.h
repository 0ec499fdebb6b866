#pragma once
// Small projects built in code and the consistency check of the model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "support/recording_platform.h"

// A variable with the given attribute names on a grid of `resolution`
// points, appended to the project when one is given.
Variable* make_variable(Project* project, const char* name, std::vector<const char*> members,
                        std::uint16_t resolution = 256);
// A member's points replaced by the given (x, y) vertices.
void set_points(Member* member, std::vector<std::pair<int, int>> points);
RuleSet* make_ruleset(Project* project, const char* name);
// A new operator node of R, appended to R.nodes, at (col, row).
FuzzyOp* make_operator(RuleSet* rule_set, std::int16_t op_type, std::int16_t col = 0,
                       std::int16_t row = 0);
// The attribute node of the variable's attribute `member` in R.
FuzzyOp* attr_node(RuleSet* rule_set, Variable* variable, const char* member);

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

// Takes every block the memory manager can hand out, so that the next
// allocations fail. A ladder of `steps` small adjacent blocks is kept
// aside: each grow() frees the next one, so that the free room (one block)
// grows by 24 bytes.
class MemoryFill {
  public:
    explicit MemoryFill(int steps = 0);
    ~MemoryFill();
    MemoryFill(const MemoryFill&) = delete;
    MemoryFill& operator=(const MemoryFill&) = delete;
    // False when the ladder is used up.
    bool grow();

  private:
    std::vector<void*> blocks_;
    std::vector<void*> ladder_;
    std::size_t freed_ = 0;
};
