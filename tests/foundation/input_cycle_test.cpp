// The cycle search over plain input lists that the project reader and the
// JSON builder share.

#include "foundation/input_cycle.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

TEST(InputCycle, NamesTheNodeWhoseInputClosesTheFirstCycle) {
    const struct {
        const char* name;
        std::vector<std::vector<std::size_t>> inputs;
        std::size_t closing;
    } cases[] = {
        {"no nodes", {}, kNoCycle},
        {"a chain", {{1}, {2}, {}}, kNoCycle},
        // Two paths to one node are no cycle.
        {"a diamond", {{1, 2}, {3}, {3}, {}}, kNoCycle},
        {"a node reading itself", {{}, {1}}, 1},
        {"two nodes feeding each other", {{1}, {0}}, 1},
        {"a cycle reached late", {{1}, {2}, {3}, {1}}, 3},
        // The walk from node 0 finishes 1 and 2 first; the cycle is found
        // from node 3, which node 2 does not reach.
        {"a cycle apart from the first walk", {{1}, {2}, {}, {4}, {3}}, 4},
        {"a node done before it is read again", {{1, 2}, {2}, {}}, kNoCycle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(input_cycle_find(c.inputs), c.closing) << c.name;
    }
}

// A chain far longer than any call stack would hold.
TEST(InputCycle, WalksLongChainsWithoutRecursion) {
    const std::size_t n = 1000000;
    std::vector<std::vector<std::size_t>> inputs(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        inputs[i].push_back(i + 1);
    }
    EXPECT_EQ(input_cycle_find(inputs), kNoCycle);
    inputs[n - 1].push_back(0);
    EXPECT_EQ(input_cycle_find(inputs), n - 1);
}
