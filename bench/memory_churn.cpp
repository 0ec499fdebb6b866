// Allocation churn: many small blocks (8 to 64 bytes, the size of list nodes
// and points) allocated and freed in random order, on the memory manager and
// on malloc/free with the same pattern. Both hand out zeroed bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/memory.h"

namespace {

struct MemManager {
    static void* alloc(std::uint16_t size) { return mem_alloc(size); }
    static void release(void* p) { mem_free(p); }
};

struct Malloc {
    static void* alloc(std::uint16_t size) {
        void* p = std::malloc(size);
        std::memset(p, 0, size);
        return p;
    }
    static void release(void* p) { std::free(p); }
};

// A fixed random script: which live slot to replace and the new size.
struct Script {
    std::vector<std::uint32_t> slots;
    std::vector<std::uint16_t> sizes;
};

Script make_script(std::size_t live, std::size_t steps) {
    std::mt19937 rng(20240601);
    Script s;
    s.slots.resize(steps);
    s.sizes.resize(steps);
    for (std::size_t i = 0; i < steps; ++i) {
        s.slots[i] = static_cast<std::uint32_t>(rng() % live);
        s.sizes[i] = static_cast<std::uint16_t>(8 + rng() % 57);
    }
    return s;
}

// Steady state: `live` blocks stay allocated; each step frees a random one
// and allocates a new block of random size in its place.
template <typename A>
void BM_Churn(benchmark::State& state) {
    const auto live = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t kSteps = 1 << 16;
    const Script script = make_script(live, kSteps);
    std::vector<void*> blocks(live);
    for (std::size_t i = 0; i < live; ++i) {
        blocks[i] = A::alloc(script.sizes[i]);
    }
    std::size_t step = 0;
    for (auto _ : state) {
        void*& slot = blocks[script.slots[step]];
        A::release(slot);
        slot = A::alloc(script.sizes[step]);
        benchmark::DoNotOptimize(slot);
        step = (step + 1) % kSteps;
    }
    for (void* p : blocks) {
        A::release(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// A burst: `count` blocks allocated, then all freed in random order.
template <typename A>
void BM_Burst(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const Script script = make_script(count, count);
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<void*> blocks(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            blocks[i] = A::alloc(script.sizes[i]);
        }
        for (std::uint32_t i : order) {
            A::release(blocks[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

BENCHMARK(BM_Churn<MemManager>)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Churn<Malloc>)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Burst<MemManager>)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Burst<Malloc>)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
