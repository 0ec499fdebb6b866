// Running out of memory at every point of a generation and of a build: the
// result says so, nothing is kept, and no half-made rules stay behind.

#include <vector>

#include "rule_fixture.h"
#include "ruletext/ruletext_apply.h"

namespace {

// Takes every block the memory manager can hand out but a ladder of small
// blocks kept aside; each grow() gives one of them back.
class MemoryFill {
  public:
    explicit MemoryFill(int steps) {
        // A wholly free segment is served first; the ladder comes from it.
        if (void* whole = mem_alloc(kMemMaxBlock)) {
            mem_free(whole);
        }
        for (int i = 0; i < steps; ++i) {
            if (void* p = mem_alloc(8)) {
                ladder_.push_back(p);
            }
        }
        for (std::uint32_t size = kMemMaxBlock; size >= 8; size /= 2) {
            while (void* p = mem_alloc(static_cast<std::uint16_t>(size))) {
                blocks_.push_back(p);
            }
        }
    }
    ~MemoryFill() {
        for (void* p : blocks_) {
            mem_free(p);
        }
        for (std::size_t i = freed_; i < ladder_.size(); ++i) {
            mem_free(ladder_[i]);
        }
    }
    MemoryFill(const MemoryFill&) = delete;
    MemoryFill& operator=(const MemoryFill&) = delete;

    bool grow() {
        if (freed_ == ladder_.size()) {
            return false;
        }
        mem_free(ladder_[freed_++]);
        return true;
    }

  private:
    std::vector<void*> blocks_;
    std::vector<void*> ladder_;
    std::size_t freed_ = 0;
};

class OutOfMemory : public RuleFixture {
  protected:
    void SetUp() override {
        RuleFixture::SetUp();
        input("A", {"a", "x"});
        input("B", {"b"});
        output("Z", {"z", "y"});
    }
};

const char* const kText =
    "WENN (A IST a) UND (B IST b) DANN 0.5 * (Z IST z) "
    "WENN 0.25 * (A IST x) PLUS (B IST b) DANN (Z IST y) "
    "WENN (A IST x) DANN (Z IST z)";

TEST_F(OutOfMemory, GenerationFailsWithEmptyTextAndKeepsNothing) {
    ASSERT_NE(ruletext_apply(rule_set, kText), 0);
    std::int16_t result = 0;
    const std::string full = generate(&result);
    ASSERT_EQ(result, 1);
    MemoryFill fill(100);
    int failures = 0;
    for (;; ++failures) {
        SCOPED_TRACE(failures);
        const std::int32_t blocks = mem_stats().used_blocks;
        const std::string text = generate(&result);
        EXPECT_EQ(mem_stats().used_blocks, blocks);
        if (result == 1) {
            EXPECT_EQ(text, full);
            break;
        }
        EXPECT_EQ(text, "");
        ASSERT_TRUE(fill.grow()) << "never succeeded";
    }
    EXPECT_GT(failures, 0);
}

TEST_F(OutOfMemory, FailedBuildLeavesNoRules) {
    ASSERT_NE(ruletext_apply(rule_set, kText), 0);
    const std::string rules = dump();
    ruleset_clear_network(rule_set);
    MemoryFill fill(200);
    int failures = 0;
    for (;; ++failures) {
        SCOPED_TRACE(failures);
        if (ruletext_apply(rule_set, kText) != 0) {
            EXPECT_EQ(dump(), rules);
            break;
        }
        EXPECT_EQ(dump(), "");
        EXPECT_EQ(operator_count(), 0);
        ASSERT_TRUE(fill.grow()) << "never succeeded";
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
