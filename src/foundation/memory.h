#pragma once
// The memory manager ("Speichermeister"): a sub-allocator that carves small
// zero-filled blocks out of 0xFC00-byte segments, with free lists per
// segment, coalescing on free and counters for a leak report. Every model
// record comes from here.

#include <cstdint>

// The largest block that can ever be handed out (0xFC00 - 24).
constexpr std::uint16_t kMemMaxBlock = 64488;

// Returns `size` zero bytes (rounded up to a multiple of 8), aligned to 8,
// or null when no segment can hold them and no new one can be had.
void* mem_alloc(std::uint16_t size);

// Gives a block back. 0 for null or for a pointer that is no block in use of
// its segment (a debug_break() is raised first, nothing changes); nonzero
// when the block was freed or the pointer belongs to no segment at all
// (then it is ignored).
std::int16_t mem_free(void* p);

// The leak report: a box (caption "Orbweaver", information icon, owner the
// focus window) when a block is still in use or the counters disagree;
// nothing otherwise.
void mem_report();

// What the report counts, for tests and diagnostics.
struct MemStats {
    std::uint32_t used_bytes;
    std::int32_t used_blocks;
    std::int32_t free_blocks;
    std::uint16_t seg_count;
    std::uint16_t alloc_count;
    std::uint16_t free_count;
    std::uint16_t rover;
};
MemStats mem_stats();

// True when mem_report() would stay silent.
bool mem_clean();

// The usable bytes of a block in use (at least what was asked for, more
// when a free block was handed out whole); 0 when p is no block in use.
std::uint16_t mem_block_size(const void* p);
