#pragma once
// Runs the memory manager dry for tests of exhaustion. Header only, like the
// project builder, so that every test program can take it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/memory.h"

// Takes every block the memory manager can hand out, so that the next
// allocations fail. A ladder of `steps` small adjacent blocks is kept
// aside: each grow() frees the next one, so that the free room (one block)
// grows by 24 bytes.
class MemoryFill {
  public:
    explicit MemoryFill(int steps = 0) {
        if (steps > 0) {
            // A wholly free segment becomes the one served first; the ladder
            // is carved from its front, block after block.
            if (void* whole = mem_alloc(kMemMaxBlock)) {
                mem_free(whole);
            }
            for (int i = 0; i < steps; ++i) {
                if (void* p = mem_alloc(8)) {
                    ladder_.push_back(p);
                }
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

    // Gives the next block of the ladder back; false when it is used up.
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
