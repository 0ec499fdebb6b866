#pragma once
// Finding a node that feeds itself in a graph of inputs: nodes 0 .. n - 1,
// each with the list of nodes it reads. Callers lay their nodes out in this
// plain form (a rule set's operators, a whole project's nodes) and keep what
// an index means.

#include <cstddef>
#include <vector>

constexpr std::size_t kNoCycle = static_cast<std::size_t>(-1);

// The node whose input closes the first cycle met by a depth-first walk from
// node 0, 1, ... through the inputs in list order; kNoCycle when no node
// reaches itself. An input index of n or more is a fault of the caller.
std::size_t input_cycle_find(const std::vector<std::vector<std::size_t>>& inputs);
