// The box sets against the grid point by point: random boxes on small grids
// of one to four dimensions, their uncovered part, intersection and union.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "checks/box_set.h"

namespace {

using Point = std::vector<std::uint16_t>;

std::vector<Point> grid(const std::vector<std::uint16_t>& sizes) {
    std::vector<Point> all{Point{}};
    for (std::uint16_t n : sizes) {
        std::vector<Point> next;
        for (const Point& p : all) {
            for (std::uint16_t i = 0; i < n; ++i) {
                Point q = p;
                q.push_back(i);
                next.push_back(q);
            }
        }
        all = next;
    }
    return all;
}

BoxSet random_boxes(std::mt19937& rng, const std::vector<std::uint16_t>& sizes, int count) {
    BoxSet set(static_cast<int>(sizes.size()));
    for (int b = 0; b < count; ++b) {
        std::vector<GridInterval> box;
        for (std::uint16_t n : sizes) {
            const int a = std::uniform_int_distribution<int>(0, n - 1)(rng);
            const int c = std::uniform_int_distribution<int>(0, n - 1)(rng);
            box.push_back({static_cast<std::uint16_t>(std::min(a, c)),
                           static_cast<std::uint16_t>(std::max(a, c))});
        }
        set.add(box.data());
    }
    return set;
}

int covering(const BoxSet& set, const Point& p) {
    int n = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        bool in = true;
        for (std::size_t k = 0; k < p.size() && in; ++k) {
            in = set.box(i)[k].first <= p[k] && p[k] <= set.box(i)[k].last;
        }
        n += in ? 1 : 0;
    }
    return n;
}

TEST(BoxSet, UncoveredIntersectionAndUnionAgreeWithEveryGridPoint) {
    std::mt19937 rng(30);
    for (int round = 0; round < 300; ++round) {
        const int dims = 1 + round % 4;
        std::vector<std::uint16_t> sizes;
        for (int k = 0; k < dims; ++k) {
            sizes.push_back(static_cast<std::uint16_t>(
                std::uniform_int_distribution<int>(1, dims > 2 ? 6 : 12)(rng)));
        }
        const BoxSet a = random_boxes(rng, sizes, std::uniform_int_distribution<int>(0, 9)(rng));
        const BoxSet b = random_boxes(rng, sizes, std::uniform_int_distribution<int>(0, 5)(rng));
        const BoxSet whole = BoxSet::whole(sizes);
        const BoxSet open =
            box_uncovered(a, std::vector<GridInterval>(whole.box(0), whole.box(0) + dims));
        const BoxSet both = box_intersect(a, b);
        const BoxSet either = box_unite(a, b);
        for (const Point& p : grid(sizes)) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            // Uncovered: exactly the points no box holds, each in one box.
            EXPECT_EQ(covering(open, p), covering(a, p) == 0 ? 1 : 0);
            EXPECT_EQ(both.contains(p), a.contains(p) && b.contains(p));
            EXPECT_EQ(either.contains(p), a.contains(p) || b.contains(p));
        }
    }
}

TEST(BoxSet, UncoveredPartOfACompleteTilingIsEmptyAndAHoleIsOneBox) {
    // A 3 x 3 tiling of a 9 x 9 grid by overlapping boxes, once whole and
    // once without its middle tile.
    for (bool hole : {false, true}) {
        BoxSet tiles(2);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (hole && i == 1 && j == 1) {
                    continue;
                }
                const GridInterval box[2] = {
                    {static_cast<std::uint16_t>(i * 3), static_cast<std::uint16_t>(i * 3 + 2)},
                    {static_cast<std::uint16_t>(j * 3), static_cast<std::uint16_t>(j * 3 + 2)}};
                tiles.add(box);
            }
        }
        const BoxSet open = box_uncovered(tiles, {{0, 8}, {0, 8}});
        if (!hole) {
            EXPECT_TRUE(open.empty());
        } else {
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(open.box(0)[0], (GridInterval{3, 5}));
            EXPECT_EQ(open.box(0)[1], (GridInterval{3, 5}));
        }
    }
}

TEST(BoxSet, WithoutDimensionsASetIsOnePointOrNone) {
    BoxSet none(0);
    BoxSet one(0);
    one.add(nullptr);
    EXPECT_EQ(box_uncovered(none, {}).size(), 1u);
    EXPECT_TRUE(box_uncovered(one, {}).empty());
    EXPECT_TRUE(box_intersect(one, none).empty());
    EXPECT_FALSE(box_unite(none, one).empty());
}

}  // namespace
