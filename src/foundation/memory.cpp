#include "foundation/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/debug.h"
#include "platform/message_box.h"

#if defined(ORB_SANITIZE) || defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORB_POISON(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define ORB_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
#define ORB_POISON(addr, size) ((void)(addr), (void)(size))
#define ORB_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

// Layout of a segment. Links are byte offsets inside the segment; offset 0
// is the segment header itself, so 0 doubles as "no block".
constexpr std::uint32_t kSegmentSize = 0xFC00;
constexpr std::uint16_t kMaxSegments = 1024;
constexpr std::uint32_t kSegmentHeaderSize = 8;
constexpr std::uint32_t kBlockHeaderSize = 16;
constexpr std::uint16_t kBlockMagic = 0x9876;
constexpr std::uint32_t kAlign = 8;

static_assert(kSegmentSize - kSegmentHeaderSize - kBlockHeaderSize == kMemMaxBlock);

struct SegmentHeader {
    std::uint32_t free_head;  // free blocks by ascending address
    std::uint32_t used_head;  // blocks in use, newest first
};

struct BlockHeader {
    std::uint16_t magic;
    std::uint16_t size;  // usable bytes
    std::uint32_t prev;
    std::uint32_t next;
    std::uint32_t data;  // offset of the usable bytes: header + 16
};

static_assert(sizeof(SegmentHeader) == kSegmentHeaderSize);
static_assert(sizeof(BlockHeader) == kBlockHeaderSize);

constexpr std::uint32_t kGranules = kSegmentSize / kAlign;

struct Segment {
    void* handle;
    std::uint16_t selector;
    char* base;
    // One bit per 8-byte granule: set where the data of a block in use
    // starts. Answers "is this a block in use?" without walking the used
    // list, and is exact because every block's data is 8-aligned.
    std::uint64_t in_use[kGranules / 64];
};

static_assert(kGranules % 64 == 0);

bool in_use(const Segment& s, std::uint32_t data) {
    const std::uint32_t g = data / kAlign;
    return (s.in_use[g / 64] >> (g % 64)) & 1u;
}

void mark_in_use(Segment& s, std::uint32_t data, bool on) {
    const std::uint32_t g = data / kAlign;
    const std::uint64_t bit = std::uint64_t{1} << (g % 64);
    if (on) {
        s.in_use[g / 64] |= bit;
    } else {
        s.in_use[g / 64] &= ~bit;
    }
}

Segment segments[kMaxSegments];
// Segment indices ordered by base address, to find a pointer's segment.
std::uint16_t by_address[kMaxSegments];
std::uint16_t seg_count = 0;
std::uint16_t rover = 0;
std::uint16_t alloc_count = 0;
std::uint16_t free_count = 0;

// Headers are poisoned under AddressSanitizer; the manager reaches them only
// through these copies, so a stray write from outside is caught.
SegmentHeader load_segment(const Segment& s) {
    SegmentHeader h;
    ORB_UNPOISON(s.base, sizeof h);
    std::memcpy(&h, s.base, sizeof h);
    ORB_POISON(s.base, sizeof h);
    return h;
}

void store_segment(const Segment& s, const SegmentHeader& h) {
    ORB_UNPOISON(s.base, sizeof h);
    std::memcpy(s.base, &h, sizeof h);
    ORB_POISON(s.base, sizeof h);
}

BlockHeader load(const Segment& s, std::uint32_t off) {
    BlockHeader h;
    ORB_UNPOISON(s.base + off, sizeof h);
    std::memcpy(&h, s.base + off, sizeof h);
    ORB_POISON(s.base + off, sizeof h);
    return h;
}

void store(const Segment& s, std::uint32_t off, const BlockHeader& h) {
    ORB_UNPOISON(s.base + off, sizeof h);
    std::memcpy(s.base + off, &h, sizeof h);
    ORB_POISON(s.base + off, sizeof h);
}

void set_next(const Segment& s, std::uint32_t off, std::uint32_t next) {
    BlockHeader h = load(s, off);
    h.next = next;
    store(s, off, h);
}

void set_prev(const Segment& s, std::uint32_t off, std::uint32_t prev) {
    BlockHeader h = load(s, off);
    h.prev = prev;
    store(s, off, h);
}

bool new_segment() {
    if (seg_count >= kMaxSegments) {
        return false;
    }
    void* mem = ::operator new (kSegmentSize, std::align_val_t{kAlign}, std::nothrow);
    if (!mem) {
        return false;
    }
    std::memset(mem, 0, kSegmentSize);
    Segment& s = segments[seg_count];
    s.handle = mem;
    s.selector = seg_count;
    s.base = static_cast<char*>(mem);
    ORB_POISON(s.base, kSegmentSize);

    const std::uint32_t first = kSegmentHeaderSize;
    store(s, first, BlockHeader{kBlockMagic, kMemMaxBlock, 0, 0, first + kBlockHeaderSize});
    store_segment(s, SegmentHeader{first, 0});

    std::uint16_t pos = seg_count;
    while (pos > 0 && segments[by_address[pos - 1]].base > s.base) {
        by_address[pos] = by_address[pos - 1];
        --pos;
    }
    by_address[pos] = seg_count;
    ++seg_count;
    return true;
}

// The segment holding an address, or null.
Segment* segment_of(const void* p) {
    const char* c = static_cast<const char*>(p);
    std::uint16_t lo = 0;
    std::uint16_t hi = seg_count;
    while (lo < hi) {
        std::uint16_t mid = static_cast<std::uint16_t>((lo + hi) / 2);
        Segment& s = segments[by_address[mid]];
        if (c < s.base) {
            hi = mid;
        } else if (c >= s.base + kSegmentSize) {
            lo = static_cast<std::uint16_t>(mid + 1);
        } else {
            return &s;
        }
    }
    return nullptr;
}

// Serves a request (already rounded) from one segment: exact fit, else the
// first larger block, split only when the remainder keeps more than was
// asked for. Null when the segment cannot serve.
void* serve(Segment& s, std::uint32_t request) {
    SegmentHeader sh = load_segment(s);
    std::uint32_t found = 0;
    std::uint32_t first_larger = 0;
    for (std::uint32_t off = sh.free_head; off != 0;) {
        BlockHeader h = load(s, off);
        if (h.size == request) {
            found = off;
            break;
        }
        if (first_larger == 0 && h.size > request) {
            first_larger = off;
        }
        off = h.next;
    }
    if (found == 0) {
        found = first_larger;
    }
    if (found == 0) {
        return nullptr;
    }

    BlockHeader b = load(s, found);
    if (b.size > 2 * request + kBlockHeaderSize) {
        const std::uint32_t rest = b.data + request;
        BlockHeader r{kBlockMagic, static_cast<std::uint16_t>(b.size - request - kBlockHeaderSize),
                      found, b.next, rest + kBlockHeaderSize};
        store(s, rest, r);
        if (b.next != 0) {
            set_prev(s, b.next, rest);
        }
        b.next = rest;
        b.size = static_cast<std::uint16_t>(request);
    }

    // Out of the free list...
    if (b.prev != 0) {
        set_next(s, b.prev, b.next);
    } else {
        sh.free_head = b.next;
    }
    if (b.next != 0) {
        set_prev(s, b.next, b.prev);
    }
    // ...and to the head of the used list.
    b.prev = 0;
    b.next = sh.used_head;
    if (sh.used_head != 0) {
        set_prev(s, sh.used_head, found);
    }
    sh.used_head = found;
    store(s, found, b);
    store_segment(s, sh);

    mark_in_use(s, b.data, true);
    ++alloc_count;
    char* data = s.base + b.data;
    ORB_UNPOISON(data, request);
    std::memset(data, 0, request);
    return data;
}

// The header offset of the used block whose data is p, or 0.
std::uint32_t find_used(const Segment& s, const void* p) {
    const std::uint32_t data = static_cast<std::uint32_t>(static_cast<const char*>(p) - s.base);
    if (data % kAlign != 0 || data < kSegmentHeaderSize + kBlockHeaderSize || !in_use(s, data)) {
        return 0;
    }
    return data - kBlockHeaderSize;
}

}  // namespace

void* mem_alloc(std::uint16_t size) {
    if (seg_count == 0 && !new_segment()) {
        return nullptr;
    }
    // A zero-byte request still gets a block of its own.
    std::uint32_t request = std::max<std::uint32_t>(size, 1);
    request = (request + kAlign - 1) / kAlign * kAlign;

    for (std::uint16_t i = 0; i < seg_count; ++i) {
        const std::uint16_t index = static_cast<std::uint16_t>((rover + i) % seg_count);
        if (void* p = serve(segments[index], request)) {
            rover = index;
            return p;
        }
    }
    if (!new_segment()) {
        return nullptr;
    }
    const std::uint16_t index = static_cast<std::uint16_t>(seg_count - 1);
    void* p = serve(segments[index], request);
    if (p) {
        rover = index;
    }
    return p;
}

std::int16_t mem_free(void* p) {
    if (!p) {
        debug_break();
        return 0;
    }
    Segment* seg = segment_of(p);
    if (!seg) {
        return 1;
    }
    Segment& s = *seg;
    const std::uint32_t off = find_used(s, p);
    if (off == 0) {
        debug_break();
        return 0;
    }
    ++free_count;
    mark_in_use(s, static_cast<std::uint32_t>(off + kBlockHeaderSize), false);

    SegmentHeader sh = load_segment(s);
    BlockHeader b = load(s, off);
    ORB_POISON(s.base + b.data, b.size);

    // Out of the used list.
    if (b.prev != 0) {
        set_next(s, b.prev, b.next);
    } else {
        sh.used_head = b.next;
    }
    if (b.next != 0) {
        set_prev(s, b.next, b.prev);
    }

    // Into the free list at its address.
    std::uint32_t prev = 0;
    std::uint32_t next = sh.free_head;
    while (next != 0 && next < off) {
        prev = next;
        next = load(s, next).next;
    }
    b.prev = prev;
    b.next = next;

    // Coalesce with the following block, then with the preceding one.
    if (next != 0 && b.data + b.size == next) {
        BlockHeader n = load(s, next);
        b.size = static_cast<std::uint16_t>(b.size + n.size + kBlockHeaderSize);
        b.next = n.next;
        if (n.next != 0) {
            set_prev(s, n.next, off);
        }
    }
    if (prev != 0) {
        BlockHeader pb = load(s, prev);
        if (pb.data + pb.size == off) {
            pb.size = static_cast<std::uint16_t>(pb.size + b.size + kBlockHeaderSize);
            pb.next = b.next;
            if (b.next != 0) {
                set_prev(s, b.next, prev);
            }
            store(s, prev, pb);
            store_segment(s, sh);
            return 1;
        }
        pb.next = off;
        store(s, prev, pb);
    } else {
        sh.free_head = off;
    }
    if (b.next != 0) {
        set_prev(s, b.next, off);
    }
    store(s, off, b);
    store_segment(s, sh);
    return 1;
}

MemStats mem_stats() {
    MemStats st{};
    for (std::uint16_t i = 0; i < seg_count; ++i) {
        const Segment& s = segments[i];
        const SegmentHeader sh = load_segment(s);
        for (std::uint32_t off = sh.used_head; off != 0;) {
            BlockHeader h = load(s, off);
            st.used_bytes += h.size;
            ++st.used_blocks;
            off = h.next;
        }
        for (std::uint32_t off = sh.free_head; off != 0;) {
            ++st.free_blocks;
            off = load(s, off).next;
        }
    }
    st.seg_count = seg_count;
    st.alloc_count = alloc_count;
    st.free_count = free_count;
    st.rover = rover;
    return st;
}

namespace {

// A fully freed segment has exactly one free block.
bool clean(const MemStats& st) {
    return st.used_blocks == 0 && st.alloc_count == st.free_count && st.free_blocks == st.seg_count;
}

}  // namespace

bool mem_clean() {
    return clean(mem_stats());
}

void mem_report() {
    const MemStats st = mem_stats();
    if (clean(st)) {
        return;
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "Speichermeister-Information:\n%ld Bytes in %d Teil(en) nicht freigegeben.\n"
                  "Angeforderte Blöcke: %d\nFreigegebene Blöcke: %d\nFreie Blöcke: %d in %d "
                  "Segment(en)",
                  static_cast<long>(st.used_bytes), static_cast<int>(st.used_blocks),
                  static_cast<int>(st.alloc_count), static_cast<int>(st.free_count),
                  static_cast<int>(st.free_blocks), static_cast<int>(st.seg_count));
    message_box(get_focus(), text, kAppTitle, MB_ICONINFORMATION);
}

std::uint16_t mem_block_size(const void* p) {
    if (!p) {
        return 0;
    }
    Segment* seg = segment_of(p);
    if (!seg) {
        return 0;
    }
    const std::uint32_t off = find_used(*seg, p);
    return off == 0 ? 0 : load(*seg, off).size;
}
