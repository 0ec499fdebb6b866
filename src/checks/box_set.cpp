#include "checks/box_set.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

bool interval_empty(GridInterval a) {
    return a.first > a.last;
}

GridInterval meet(GridInterval a, GridInterval b) {
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

bool holds(const GridInterval* outer, const GridInterval* inner, int dims) {
    for (int k = 0; k < dims; ++k) {
        if (inner[k].first < outer[k].first || inner[k].last > outer[k].last) {
            return false;
        }
    }
    return true;
}

// Beyond this many boxes a union keeps boxes that others hold: the check is
// quadratic and only makes results shorter.
constexpr std::size_t kPruneLimit = 4096;

void drop_held(BoxSet& set) {
    const std::size_t n = set.size();
    if (n < 2 || n > kPruneLimit || set.dims() == 0) {
        return;
    }
    const int d = set.dims();
    std::vector<bool> drop(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n && !drop[i]; ++j) {
            if (i == j || drop[j]) {
                continue;
            }
            // Of two equal boxes the later one goes.
            if (holds(set.box(j), set.box(i), d) && (j < i || !holds(set.box(i), set.box(j), d))) {
                drop[i] = true;
            }
        }
    }
    BoxSet kept(d);
    for (std::size_t i = 0; i < n; ++i) {
        if (!drop[i]) {
            kept.add(set.box(i));
        }
    }
    set = std::move(kept);
}

// Disjoint boxes over the dimensions k .. d-1 of `all`.
using Suffix = std::vector<std::vector<GridInterval>>;

Suffix intersect_suffix(const Suffix& a, const Suffix& b) {
    Suffix out;
    for (const auto& x : a) {
        for (const auto& y : b) {
            std::vector<GridInterval> z(x.size());
            bool ok = true;
            for (std::size_t k = 0; k < x.size() && ok; ++k) {
                z[k] = meet(x[k], y[k]);
                ok = !interval_empty(z[k]);
            }
            if (ok) {
                out.push_back(std::move(z));
            }
        }
    }
    return out;
}

Suffix uncovered_from(const BoxSet& all, const std::vector<std::uint32_t>& boxes, int k,
                      const std::vector<GridInterval>& region) {
    const int d = all.dims();
    if (boxes.empty()) {
        return {region};
    }
    if (k == d) {
        return {};
    }
    const GridInterval span = region[0];
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::vector<std::uint32_t>> groups;
    for (std::uint32_t b : boxes) {
        const GridInterval c = meet(all.box(b)[k], span);
        if (!interval_empty(c)) {
            groups[{c.first, c.last}].push_back(b);
        }
    }
    if (groups.empty()) {
        return {region};
    }
    const std::vector<GridInterval> rest(region.begin() + 1, region.end());
    struct Group {
        GridInterval range;
        Suffix open;  // what the group leaves uncovered beyond k
    };
    std::vector<Group> done;
    done.reserve(groups.size());
    std::vector<std::uint32_t> cuts{span.first, static_cast<std::uint32_t>(span.last) + 1};
    for (auto& [range, members] : groups) {
        const GridInterval r{range.first, range.second};
        Suffix open = uncovered_from(all, members, k + 1, rest);
        // A group spanning the whole region that leaves nothing open covers
        // all of it.
        if (open.empty() && r == span) {
            return {};
        }
        cuts.push_back(r.first);
        cuts.push_back(static_cast<std::uint32_t>(r.last) + 1);
        done.push_back({r, std::move(open)});
        members.clear();
        members.shrink_to_fit();
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    Suffix out;
    Suffix previous;
    GridInterval previous_slab{1, 0};
    auto flush = [&]() {
        if (interval_empty(previous_slab)) {
            return;
        }
        for (const auto& box : previous) {
            std::vector<GridInterval> full;
            full.reserve(box.size() + 1);
            full.push_back(previous_slab);
            full.insert(full.end(), box.begin(), box.end());
            out.push_back(std::move(full));
        }
    };
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const GridInterval slab{static_cast<std::uint16_t>(cuts[c]),
                                static_cast<std::uint16_t>(cuts[c + 1] - 1)};
        Suffix open{rest};
        for (const Group& g : done) {
            if (g.range.first <= slab.first && slab.last <= g.range.last) {
                open = intersect_suffix(open, g.open);
                if (open.empty()) {
                    break;
                }
            }
        }
        if (!interval_empty(previous_slab) && open == previous &&
            previous_slab.last + 1 == slab.first) {
            previous_slab.last = slab.last;
            continue;
        }
        flush();
        previous = std::move(open);
        previous_slab = slab;
    }
    flush();
    return out;
}

}  // namespace

BoxSet BoxSet::whole(const std::vector<std::uint16_t>& sizes) {
    BoxSet set(static_cast<int>(sizes.size()));
    std::vector<GridInterval> box;
    for (std::uint16_t n : sizes) {
        box.push_back({0, static_cast<std::uint16_t>(n == 0 ? 0 : n - 1)});
    }
    set.add(box.data());
    return set;
}

void BoxSet::add(const GridInterval* intervals) {
    if (dims_ == 0) {
        ++zero_dim_count_;
        return;
    }
    for (int k = 0; k < dims_; ++k) {
        if (interval_empty(intervals[k])) {
            return;
        }
    }
    data_.insert(data_.end(), intervals, intervals + dims_);
}

void BoxSet::add_all(const BoxSet& other) {
    for (std::size_t i = 0; i < other.size(); ++i) {
        add(other.box(i));
    }
}

std::vector<GridInterval> BoxSet::with(const GridInterval* base, int dims, int k,
                                       GridInterval range) {
    std::vector<GridInterval> box(base, base + dims);
    box[static_cast<std::size_t>(k)] = range;
    return box;
}

std::uint64_t BoxSet::point_count() const {
    if (dims_ == 0) {
        return zero_dim_count_ ? 1 : 0;
    }
    BoxSet copy = *this;
    std::vector<GridInterval> bounds(static_cast<std::size_t>(dims_), GridInterval{0, 0});
    for (std::size_t i = 0; i < size(); ++i) {
        for (int k = 0; k < dims_; ++k) {
            bounds[static_cast<std::size_t>(k)].last =
                std::max(bounds[static_cast<std::size_t>(k)].last, box(i)[k].last);
        }
    }
    std::uint64_t all = 1;
    for (const GridInterval& b : bounds) {
        all *= static_cast<std::uint64_t>(b.last) + 1;
    }
    const BoxSet open = box_uncovered(*this, bounds);
    std::uint64_t missing = 0;
    for (std::size_t i = 0; i < open.size(); ++i) {
        std::uint64_t n = 1;
        for (int k = 0; k < dims_; ++k) {
            n *= static_cast<std::uint64_t>(open.box(i)[k].last) - open.box(i)[k].first + 1;
        }
        missing += n;
    }
    return all - missing;
}

bool BoxSet::contains(const std::vector<std::uint16_t>& point) const {
    if (dims_ == 0) {
        return zero_dim_count_ > 0;
    }
    for (std::size_t i = 0; i < size(); ++i) {
        bool in = true;
        for (int k = 0; k < dims_ && in; ++k) {
            in = box(i)[k].first <= point[static_cast<std::size_t>(k)] &&
                 point[static_cast<std::size_t>(k)] <= box(i)[k].last;
        }
        if (in) {
            return true;
        }
    }
    return false;
}

BoxSet box_intersect(const BoxSet& a, const BoxSet& b) {
    const int d = a.dims();
    BoxSet out(d);
    if (d == 0) {
        if (!a.empty() && !b.empty()) {
            out.add(nullptr);
        }
        return out;
    }
    std::vector<GridInterval> z(static_cast<std::size_t>(d));
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            bool ok = true;
            for (int k = 0; k < d && ok; ++k) {
                z[static_cast<std::size_t>(k)] = meet(a.box(i)[k], b.box(j)[k]);
                ok = !interval_empty(z[static_cast<std::size_t>(k)]);
            }
            if (ok) {
                out.add(z.data());
            }
        }
    }
    drop_held(out);
    return out;
}

BoxSet box_unite(const BoxSet& a, const BoxSet& b) {
    BoxSet out = a;
    if (a.dims() == 0) {
        if (out.empty() && !b.empty()) {
            out.add(nullptr);
        }
        return out;
    }
    out.add_all(b);
    drop_held(out);
    return out;
}

BoxSet box_uncovered(const BoxSet& boxes, const std::vector<GridInterval>& region) {
    const int d = static_cast<int>(region.size());
    BoxSet out(d);
    if (d == 0) {
        if (boxes.empty()) {
            out.add(nullptr);
        }
        return out;
    }
    for (const GridInterval& r : region) {
        if (interval_empty(r)) {
            return out;
        }
    }
    std::vector<std::uint32_t> all(boxes.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<std::uint32_t>(i);
    }
    for (const auto& box : uncovered_from(boxes, all, 0, region)) {
        out.add(box.data());
    }
    box_merge(out);
    return out;
}

void box_merge(BoxSet& set) {
    const int d = set.dims();
    if (d == 0 || set.size() > kPruneLimit) {
        return;
    }
    std::vector<std::vector<GridInterval>> boxes;
    for (std::size_t i = 0; i < set.size(); ++i) {
        boxes.emplace_back(set.box(i), set.box(i) + d);
    }
    bool joined = true;
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                int differ = -1;
                int count = 0;
                for (int k = 0; k < d; ++k) {
                    if (!(boxes[i][static_cast<std::size_t>(k)] ==
                          boxes[j][static_cast<std::size_t>(k)])) {
                        differ = k;
                        ++count;
                    }
                }
                if (count != 1) {
                    continue;
                }
                GridInterval& a = boxes[i][static_cast<std::size_t>(differ)];
                const GridInterval& b = boxes[j][static_cast<std::size_t>(differ)];
                if (a.last + 1 == b.first || b.last + 1 == a.first) {
                    a = {std::min(a.first, b.first), std::max(a.last, b.last)};
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
    std::sort(boxes.begin(), boxes.end(), [](const auto& x, const auto& y) {
        for (std::size_t k = 0; k < x.size(); ++k) {
            if (x[k].first != y[k].first) {
                return x[k].first < y[k].first;
            }
        }
        return false;
    });
    BoxSet out(d);
    for (const auto& b : boxes) {
        out.add(b.data());
    }
    set = std::move(out);
}
