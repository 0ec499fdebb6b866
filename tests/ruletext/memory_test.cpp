// Running out of memory at every point of a generation and of a build: the
// result says so, nothing is kept, and no half-made rules stay behind.

#include <vector>

#include "rule_fixture.h"
#include "ruletext/ruletext_apply.h"
#include "support/memory_fill.h"

namespace {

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

// An AND inside an AND is merged after the build; when that runs out of
// memory the result is 0 and the rules built stay, unmerged or partly
// merged (the same minimum either way).
TEST_F(OutOfMemory, FailedMergeKeepsTheBuiltRules) {
    const char* const text = "WENN (A IST a) UND (A IST x) UND (B IST b) DANN (Z IST z)";
    MemoryFill fill(200);
    int merges_failed = 0;
    for (int failures = 0;; ++failures) {
        SCOPED_TRACE(failures);
        if (ruletext_apply(rule_set, text) != 0) {
            EXPECT_EQ(dump(), "Z.z <- AND(A.a,A.x,B.b)");
            break;
        }
        const std::string rules = dump();
        if (!rules.empty()) {
            ++merges_failed;
            EXPECT_EQ(rules.rfind("Z.z <- AND(A.a,AND(A.x,B.b)", 0), 0u) << rules;
        }
        ASSERT_TRUE(fill.grow()) << "never succeeded";
    }
    EXPECT_GT(merges_failed, 0);
}

}  // namespace
