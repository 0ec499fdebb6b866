#include "foundation/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/debug.h"
#include "platform/message_box.h"
#include "support/recording_platform.h"

namespace {

char* bytes(void* p) {
    return static_cast<char*>(p);
}

// Makes the rover an empty segment and returns the address its first block
// hands out. Only an empty segment can serve the largest block.
char* fresh_segment() {
    void* p = mem_alloc(kMemMaxBlock);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(mem_free(p), 1);
    return bytes(p);
}

// Allocates blocks of the given sizes from a fresh segment, then one block
// for all that is left, so the segment has no free block. Returns the
// blocks, the filler last.
std::vector<char*> fill_segment(const std::vector<std::uint16_t>& sizes) {
    char* next = fresh_segment();
    std::uint32_t left = kMemMaxBlock;
    std::vector<char*> blocks;
    for (std::uint16_t size : sizes) {
        char* p = bytes(mem_alloc(size));
        EXPECT_EQ(p, next);
        next += size + 16;
        left -= size + 16;
        blocks.push_back(p);
    }
    char* filler = bytes(mem_alloc(static_cast<std::uint16_t>(left)));
    EXPECT_EQ(filler, next);
    blocks.push_back(filler);
    return blocks;
}

void free_all(const std::vector<char*>& blocks) {
    for (char* p : blocks) {
        EXPECT_EQ(mem_free(p), 1);
    }
}

TEST(Memory, SmallRequestIsRoundedAlignedAndZeroed) {
    char* base = fresh_segment();
    char* p = bytes(mem_alloc(7));
    ASSERT_EQ(p, base);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(mem_block_size(p), 8);
    std::memset(p, 0xAB, 8);
    ASSERT_EQ(mem_free(p), 1);

    // The same bytes come back, zeroed again.
    char* q = bytes(mem_alloc(7));
    ASSERT_EQ(q, p);
    EXPECT_EQ(std::count(q, q + 8, 0), 8);
    EXPECT_EQ(mem_free(q), 1);
}

TEST(Memory, SplitOnlyWhenTheRemainderKeepsMoreThanWasAsked) {
    struct Case {
        std::uint16_t free_size;
        std::uint16_t request;
        std::uint16_t handed_out;
    };
    const Case cases[] = {
        {104, 42, 104},  // 42 counts as 48: 104 < 2 * 48 + 16, whole
        {104, 40, 40},   // split into 40 and 48
        {96, 40, 96},    // 96 == 2 * 40 + 16: not more, whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.free_size << " asked for " << c.request);
        std::vector<char*> blocks = fill_segment({c.free_size});
        ASSERT_EQ(mem_free(blocks[0]), 1);
        char* p = bytes(mem_alloc(c.request));
        EXPECT_EQ(p, blocks[0]);
        EXPECT_EQ(mem_block_size(p), c.handed_out);
        blocks[0] = p;
        if (c.handed_out < c.free_size) {
            // The remainder is a free block right behind, served by exact fit.
            const auto rest = static_cast<std::uint16_t>(c.free_size - c.handed_out - 16);
            char* r = bytes(mem_alloc(rest));
            EXPECT_EQ(r, p + c.handed_out + 16);
            EXPECT_EQ(mem_block_size(r), rest);
            blocks.push_back(r);
        }
        free_all(blocks);
    }
}

TEST(Memory, ExactFitComesBeforeFirstFit) {
    std::vector<char*> blocks = fill_segment({64, 8, 48, 8});
    ASSERT_EQ(mem_free(blocks[0]), 1);
    ASSERT_EQ(mem_free(blocks[2]), 1);
    char* exact = bytes(mem_alloc(48));
    EXPECT_EQ(exact, blocks[2]);
    char* first = bytes(mem_alloc(48));
    EXPECT_EQ(first, blocks[0]);
    EXPECT_EQ(mem_block_size(first), 64);
    blocks[0] = first;
    blocks[2] = exact;
    free_all(blocks);
}

TEST(Memory, LargestBlockNeedsAnEmptySegment) {
    void* p = mem_alloc(kMemMaxBlock);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_block_size(p), kMemMaxBlock);
    ASSERT_EQ(mem_free(p), 1);

    for (std::uint16_t too_big : {std::uint16_t{kMemMaxBlock + 1}, std::uint16_t{65535}}) {
        const MemStats before = mem_stats();
        EXPECT_EQ(mem_alloc(too_big), nullptr);
        const MemStats after = mem_stats();
        // The segment taken for the attempt stays, empty.
        EXPECT_EQ(after.seg_count, before.seg_count + 1);
        EXPECT_EQ(after.free_blocks, before.free_blocks + 1);
        EXPECT_EQ(after.alloc_count, before.alloc_count);
    }

    const MemStats before = mem_stats();
    p = mem_alloc(kMemMaxBlock);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(mem_stats().seg_count, before.seg_count);
    EXPECT_EQ(mem_free(p), 1);
    EXPECT_TRUE(mem_clean());
}

// Freed neighbours in every order end as one block spanning all three and
// the two headers between them.
TEST(Memory, AdjacentBlocksCoalesceInAnyFreeOrder) {
    const std::vector<std::uint16_t> sizes = {24, 32, 40};
    std::array<int, 3> order = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        std::vector<char*> blocks = fill_segment(sizes);
        const std::int32_t free_before = mem_stats().free_blocks;
        std::array<bool, 3> freed = {false, false, false};
        for (int i : order) {
            ASSERT_EQ(mem_free(blocks[i]), 1);
            freed[i] = true;
            int runs = 0;
            for (int k = 0; k < 3; ++k) {
                runs += freed[k] && (k == 0 || !freed[k - 1]);
            }
            EXPECT_EQ(mem_stats().free_blocks, free_before + runs);
        }
        char* whole = bytes(mem_alloc(24 + 32 + 40 + 2 * 16));
        EXPECT_EQ(whole, blocks[0]);
        EXPECT_EQ(mem_block_size(whole), 24 + 32 + 40 + 2 * 16);
        free_all({whole, blocks[3]});
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_TRUE(mem_clean());
}

// Bad frees are refused without touching the lists; only a pointer the
// manager never handed out goes by without a break.
TEST(Memory, BadFreesChangeNothing) {
    int on_stack = 0;
    void* on_heap = std::malloc(16);
    char* live = bytes(mem_alloc(32));
    char* dead = bytes(mem_alloc(32));
    ASSERT_EQ(mem_free(dead), 1);
    std::memset(live, 0x5A, 32);

    struct Case {
        const char* name;
        void* pointer;
        bool accepted;
        bool breaks;
    };
    const Case cases[] = {
        {"null", nullptr, false, true},
        {"middle of a block", live + 8, false, true},
        {"header of a block", live - 16, false, true},
        {"freed block", dead, false, true},
        {"stack", &on_stack, true, false},
        {"malloc", on_heap, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemStats before = mem_stats();
        const std::uint32_t breaks = debug_break_count();
        EXPECT_EQ(mem_free(c.pointer) != 0, c.accepted);
        EXPECT_EQ(debug_break_count() - breaks, c.breaks ? 1u : 0u);
        const MemStats after = mem_stats();
        EXPECT_EQ(after.used_blocks, before.used_blocks);
        EXPECT_EQ(after.free_blocks, before.free_blocks);
        EXPECT_EQ(after.free_count, before.free_count);
    }
    EXPECT_EQ(std::count(live, live + 32, 0x5A), 32);
    EXPECT_EQ(mem_free(live), 1);
    std::free(on_heap);
    EXPECT_TRUE(mem_clean());
}

TEST(Memory, ReportIsSilentExactlyWhenNothingLeaked) {
    RecordingPlatform platform;
    platform.focus = fake_window(3);
    ASSERT_TRUE(mem_clean());
    mem_report();
    EXPECT_TRUE(platform.boxes.empty());

    // A hole between the two blocks makes every figure of the text differ
    // from its neighbour, so that their order shows.
    void* a = mem_alloc(7);
    void* hole = mem_alloc(24);
    void* b = mem_alloc(100);
    ASSERT_EQ(mem_free(hole), 1);
    const MemStats st = mem_stats();
    EXPECT_EQ(st.free_blocks, st.seg_count + 1);
    EXPECT_FALSE(mem_clean());
    mem_report();
    ASSERT_EQ(platform.boxes.size(), 1u);
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "Speichermeister-Information:\n112 Bytes in 2 Teil(en) nicht freigegeben.\n"
                  "Angeforderte Blöcke: %d\nFreigegebene Blöcke: %d\nFreie Blöcke: %d in %d "
                  "Segment(en)",
                  st.alloc_count, st.free_count, st.free_blocks, st.seg_count);
    EXPECT_EQ(platform.boxes[0].text, expected);
    EXPECT_EQ(platform.boxes[0].caption, "Orbweaver");
    EXPECT_EQ(platform.boxes[0].style, MB_ICONINFORMATION);
    EXPECT_EQ(platform.boxes[0].owner, fake_window(3));
    EXPECT_EQ(st.alloc_count, static_cast<std::uint16_t>(st.free_count + 2));
    ASSERT_NE(st.alloc_count, st.free_count);

    EXPECT_EQ(mem_free(a), 1);
    EXPECT_EQ(mem_free(b), 1);
    mem_report();
    EXPECT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(mem_clean());
}

// The search starts at the segment that served last and goes round the
// table from there.
TEST(Memory, RoverGoesRoundTheSegments) {
    // At least three segments, all empty.
    void* big[3];
    for (void*& p : big) {
        p = mem_alloc(kMemMaxBlock);
        ASSERT_NE(p, nullptr);
    }
    for (void* p : big) {
        ASSERT_EQ(mem_free(p), 1);
    }
    ASSERT_TRUE(mem_clean());
    const std::uint16_t start = mem_stats().rover;
    const std::uint16_t n = mem_stats().seg_count;
    ASSERT_GE(n, 3);
    for (int i = 0; i < 3; ++i) {
        big[i] = mem_alloc(kMemMaxBlock);
        ASSERT_NE(big[i], nullptr);
        EXPECT_EQ(mem_stats().rover, (start + i) % n) << i;
    }
    ASSERT_EQ(mem_free(big[0]), 1);
    // The rover's segment is full: the next one round the table serves, and
    // then keeps serving although the first segment has room again.
    char* small = bytes(mem_alloc(8));
    EXPECT_EQ(mem_stats().rover, (start + 3) % n);
    if (n == 3) {
        EXPECT_EQ(small, big[0]);
    }
    char* next = bytes(mem_alloc(8));
    EXPECT_EQ(mem_stats().rover, (start + 3) % n);
    EXPECT_EQ(next, small + 8 + 16);
    EXPECT_EQ(mem_stats().seg_count, n);
    free_all({small, next, bytes(big[1]), bytes(big[2])});
    EXPECT_TRUE(mem_clean());
}

// The counters are 16 bits wide: they wrap, and the report compares them as
// they are.
TEST(Memory, CountersWrapAround) {
    const MemStats before = mem_stats();
    for (int i = 0; i < 70000; ++i) {
        ASSERT_EQ(mem_free(mem_alloc(8)), 1);
    }
    const MemStats after = mem_stats();
    EXPECT_EQ(after.alloc_count, static_cast<std::uint16_t>(before.alloc_count + 70000));
    EXPECT_EQ(after.free_count, static_cast<std::uint16_t>(before.free_count + 70000));
    EXPECT_TRUE(mem_clean());
}

// Random churn: blocks never overlap, come zeroed and aligned, and when all
// are gone every segment is one free block again.
TEST(Memory, RandomChurnKeepsBlocksApartAndEndsClean) {
    struct Live {
        unsigned char* p;
        std::uint16_t size;
        unsigned char mark;
    };
    std::mt19937 rng(1234);
    std::vector<Live> live;
    const std::uint16_t allocs_before = mem_stats().alloc_count;
    std::uint16_t allocs = 0;
    for (int step = 0; step < 20000; ++step) {
        const bool grow = live.empty() || rng() % 100 < 55;
        if (grow && live.size() < 3000) {
            std::uint16_t size = static_cast<std::uint16_t>(1 + rng() % 200);
            if (rng() % 50 == 0) {
                size = static_cast<std::uint16_t>(1000 + rng() % 30000);
            }
            auto* p = static_cast<unsigned char*>(mem_alloc(size));
            ASSERT_NE(p, nullptr);
            ++allocs;
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
            ASSERT_EQ(std::count(p, p + size, 0), size);
            const auto mark = static_cast<unsigned char>(1 + rng() % 255);
            std::memset(p, mark, size);
            live.push_back({p, size, mark});
        } else {
            const std::size_t i = rng() % live.size();
            const Live l = live[i];
            ASSERT_EQ(std::count(l.p, l.p + l.size, l.mark), l.size);
            ASSERT_EQ(mem_free(l.p), 1);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Live& l : live) {
        ASSERT_EQ(std::count(l.p, l.p + l.size, l.mark), l.size);
        ASSERT_EQ(mem_free(l.p), 1);
    }
    EXPECT_EQ(static_cast<std::uint16_t>(mem_stats().alloc_count - allocs_before), allocs);
    EXPECT_TRUE(mem_clean());
}

TEST(MemoryDeathTest, WriteAfterFreeIsCaught) {
#if defined(ORB_SANITIZE) || defined(__SANITIZE_ADDRESS__)
    volatile char* p = static_cast<volatile char*>(mem_alloc(32));
    ASSERT_NE(p, nullptr);
    EXPECT_DEATH(p[40] = 1, "use-after-poison");  // behind the block
    ASSERT_EQ(mem_free(const_cast<char*>(p)), 1);
    EXPECT_DEATH(p[0] = 1, "use-after-poison");
#else
    GTEST_SKIP() << "needs AddressSanitizer";
#endif
}

}  // namespace
