#pragma once
// The status codes every model operation that changes links answers with.
// Callers decide what to show; the model never shows anything for them.

#include <cstdint>

constexpr std::int16_t MODEL_OK = 0;             // done
constexpr std::int16_t MODEL_NOMEM = 1;          // out of memory, a list operation failed,
                                                 // or a weighting node that has its input
constexpr std::int16_t MODEL_PRESENT = 2;        // already present / connected that way
constexpr std::int16_t MODEL_NOT_CONNECTED = 3;  // not connected
constexpr std::int16_t MODEL_OTHER_WAY = 5;      // connected the other way round
constexpr std::int16_t MODEL_ROLE = 6;           // the roles forbid this edge (also: an
                                                 // attribute concluding its own variable,
                                                 // an edge that would close a cycle)
constexpr std::int16_t MODEL_INVALID = 7;        // invalid argument or missing list
