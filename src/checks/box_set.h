#pragma once
// Sets of points of the input grid, held as unions of boxes: a box is one
// closed interval of grid indices per input variable.
//
// The boxes of a set may overlap; `uncovered` gives the part of a box that
// no box of a set covers as disjoint boxes, without walking the product of
// the grid or of its cells:
//
//   uncovered(boxes, dimension k, region R):
//     no box left        -> R itself;
//     all dimensions done -> nothing (some box covers the point);
//     otherwise group the boxes by their interval in dimension k (clipped to
//     R), find what each group leaves uncovered in the further dimensions
//     (recursively, each box going into one group only), and cut R along k
//     at the groups' ends into slabs: what is uncovered over a slab is the
//     intersection of what the groups spanning that slab leave uncovered,
//     and R itself where no group spans it. Neighbouring slabs with the same
//     result are joined.
//
// Every box takes part once per dimension, so a complete rule base of n
// rules over d inputs costs about n·d steps however many cells its
// attributes' ends cut the grid into; the intersections only grow with
// what is actually uncovered.

#include <cstdint>
#include <vector>

// Grid indices first .. last, both included; empty when first > last.
struct GridInterval {
    std::uint16_t first;
    std::uint16_t last;
    bool operator==(const GridInterval&) const = default;
};

class BoxSet {
  public:
    BoxSet() = default;
    explicit BoxSet(int dims) : dims_(dims) {}

    // The one box holding the whole grid of the given sizes (points per
    // dimension, each at least 1).
    static BoxSet whole(const std::vector<std::uint16_t>& sizes);

    int dims() const { return dims_; }
    std::size_t size() const { return dims_ == 0 ? zero_dim_count_ : data_.size() / dims_; }
    bool empty() const { return size() == 0; }

    const GridInterval* box(std::size_t i) const { return data_.data() + i * dims_; }
    GridInterval* box(std::size_t i) { return data_.data() + i * dims_; }
    // Appends a box (dims() intervals); an empty one is left out.
    void add(const GridInterval* intervals);
    void add_all(const BoxSet& other);

    // The same box with dimension k narrowed to `range`: a copy of `base`.
    static std::vector<GridInterval> with(const GridInterval* base, int dims, int k,
                                          GridInterval range);

    // Number of grid points in the union (counting overlaps once); for
    // tests and small sets.
    std::uint64_t point_count() const;
    bool contains(const std::vector<std::uint16_t>& point) const;

    bool operator==(const BoxSet&) const = default;

  private:
    int dims_ = 0;
    std::size_t zero_dim_count_ = 0;  // boxes of a set without dimensions
    std::vector<GridInterval> data_;
};

// The points in both sets.
BoxSet box_intersect(const BoxSet& a, const BoxSet& b);

// The points in either set, without boxes that another box of the result
// holds (the check is skipped for very large sets).
BoxSet box_unite(const BoxSet& a, const BoxSet& b);

// The points of `region` (one box) that no box of `boxes` covers, as
// disjoint boxes; see the head of this file.
BoxSet box_uncovered(const BoxSet& boxes, const std::vector<GridInterval>& region);

// Joins boxes that differ in one dimension only, where their intervals
// touch, until no more can be joined; the set stays the same.
void box_merge(BoxSet& set);
