#include "foundation/input_cycle.h"

#include <cstdint>
#include <utility>

std::size_t input_cycle_find(const std::vector<std::vector<std::size_t>>& inputs) {
    // Iterative, so that a long chain of nodes cannot exhaust the stack.
    enum : std::uint8_t { kNew = 0, kOpen = 1, kDone = 2 };
    std::vector<std::uint8_t> state(inputs.size(), kNew);
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // node, next input
    for (std::size_t root = 0; root < inputs.size(); ++root) {
        if (state[root] != kNew) {
            continue;
        }
        state[root] = kOpen;
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            if (next == inputs[node].size()) {
                state[node] = kDone;
                stack.pop_back();
                continue;
            }
            const std::size_t input = inputs[node][next++];
            if (state[input] == kOpen) {
                return node;
            }
            if (state[input] == kNew) {
                state[input] = kOpen;
                stack.emplace_back(input, 0);
            }
        }
    }
    return kNoCycle;
}
