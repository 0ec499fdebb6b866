/*
 * Exercises the pointer list declared in objlist.h through its public calls and by reading the
 * list's own head, tail, count and changed fields. Most tests share a fixture that builds a list
 * over a local array and, after the test, destroys it and asks mem_clean whether memory is
 * balanced, so a test has to release its extra lists and iterators itself. The sorting tests build
 * their own lists and compare the result with reference sorts written over plain vectors.
 * Callbacks receive their context as an integer argument, through which some tests pass a pointer.
 */
#include "foundation/objlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/memory.h"

namespace {

// A list of pointers into a local array, so elements compare by address
// and carry a value.
struct Item {
    int key;
    int tag;
};

// Every item's key equals its index, so expected contents can be written as plain numbers. The
// list holds addresses inside this fixture, which makes objlist_destroy the right call here: the
// variant that frees elements must not be used on them.
class ObjListTest : public testing::Test {
  protected:
    void SetUp() override {
        list = objlist_create();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < 8; ++i) {
            items[i] = {i, i};
        }
    }
    void TearDown() override {
        EXPECT_EQ(objlist_destroy(list), 1);
        EXPECT_TRUE(mem_clean());
    }
    // A failed ASSERT leaves only this helper, not the calling test, so the test would go on with
    // a shorter list.
    void fill(std::initializer_list<int> indices) {
        for (int i : indices) {
            ASSERT_EQ(objlist_append(list, &items[i]), 1);
        }
    }
    // The elements as indices into items, head to tail, checked against the
    // header's tail and count.
    std::vector<int> contents() const {
        // The index comes from pointer subtraction, which is defined only for elements of items. A
        // test that puts other pointers in the list can't use this helper.
        std::vector<int> out;
        const ObjNode* last = nullptr;
        for (const ObjNode* n = list->head; n; n = n->next) {
            out.push_back(static_cast<int>(static_cast<Item*>(n->data) - items));
            last = n;
        }
        // On an empty list last is still null, so this also demands that tail was reset when the
        // final node went.
        EXPECT_EQ(list->tail, last);
        EXPECT_EQ(list->count, static_cast<std::int16_t>(out.size()));
        return out;
    }

    ObjList* list = nullptr;
    Item items[8];
};

using V = std::vector<int>;

TEST_F(ObjListTest, InsertionsAndRemovalsKeepHeadTailAndCount) {
    fill({1, 2});
    EXPECT_EQ(objlist_prepend(list, &items[0]), 1);
    // The second argument is the element already in the list and the third is the new one. From 0
    // 1 2, putting 3 before 2 gives 0 1 3 2, and putting 4 before the head gives 4 0 1 3 2.
    EXPECT_EQ(objlist_insert_before(list, &items[2], &items[3]), 1);
    EXPECT_EQ(objlist_insert_before(list, &items[0], &items[4]), 1);
    EXPECT_EQ(contents(), (V{4, 0, 1, 3, 2}));
    EXPECT_EQ(list->changed, 1);

    // An anchor that isn't in the list makes the insertion fail instead of falling back to an
    // append. Null elements are refused too, as null is the answer of the lookups for "no
    // element".
    EXPECT_EQ(objlist_insert_before(list, &items[7], &items[5]), 0);
    EXPECT_EQ(objlist_append(list, nullptr), 0);
    EXPECT_EQ(objlist_prepend(list, nullptr), 0);
    EXPECT_EQ(objlist_insert_before(list, &items[0], nullptr), 0);

    EXPECT_EQ(objlist_remove(list, &items[2]), 1);  // the tail
    EXPECT_EQ(contents(), (V{4, 0, 1, 3}));
    EXPECT_EQ(objlist_remove(list, &items[4]), 1);  // the head
    EXPECT_EQ(objlist_remove(list, &items[7]), 0);
    EXPECT_EQ(contents(), (V{0, 1, 3}));

    // The earlier edits left the flag at 1. Zeroing it first shows that clearing a list with
    // elements in it doesn't count as a change.
    list->changed = 0;
    EXPECT_EQ(objlist_clear(list), 1);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->changed, 0);
    EXPECT_EQ(contents(), V{});

    fill({5});
    EXPECT_EQ(objlist_remove(list, &items[5]), 1);  // the only one
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(contents(), V{});
}

// The same pointer may be in the list twice. Removal takes one occurrence, the one nearest the
// head: 1 2 1 becomes 2 1, where taking the last would give 1 2.
TEST_F(ObjListTest, DuplicatesAreKeptAndRemovedFirstFirst) {
    fill({1, 2, 1});
    EXPECT_EQ(objlist_remove(list, &items[1]), 1);
    EXPECT_EQ(contents(), (V{2, 1}));
}

TEST_F(ObjListTest, NeighboursAndEnds) {
    EXPECT_EQ(objlist_is_empty(list), 1);
    EXPECT_EQ(objlist_first(list), nullptr);
    fill({0, 1, 2});
    EXPECT_EQ(objlist_is_empty(list), 0);
    EXPECT_EQ(objlist_count(list), 3);
    EXPECT_EQ(objlist_first(list), &items[0]);
    EXPECT_EQ(objlist_last(list), &items[2]);
    // Neighbours are looked up by element, not by node. Null means either that the element is at
    // that end or that it isn't in the list, and the caller can't tell which.
    EXPECT_EQ(objlist_next(list, &items[1]), &items[2]);
    EXPECT_EQ(objlist_next(list, &items[2]), nullptr);
    EXPECT_EQ(objlist_next(list, &items[5]), nullptr);
    EXPECT_EQ(objlist_prev(list, &items[1]), &items[0]);
    EXPECT_EQ(objlist_prev(list, &items[0]), nullptr);
    EXPECT_EQ(objlist_prev(list, &items[5]), nullptr);
}

TEST_F(ObjListTest, MoveRelinksTheSameNode) {
    ObjList* target = objlist_create();
    fill({0, 1, 2});
    ASSERT_EQ(objlist_append(target, &items[5]), 1);
    // Taken after the lists are filled, since the setup itself may allocate. An equal alloc_count
    // afterwards shows that neither the move nor the two refused calls allocated anything.
    const MemStats before = mem_stats();
    // Remembered before the move so that the target's tail can be compared by node address, which
    // a copy of the element into a new node would not satisfy.
    ObjNode* node = list->head->next;
    EXPECT_EQ(objlist_move(&items[1], list, target), 1);
    EXPECT_EQ(target->tail, node);
    EXPECT_EQ(target->count, 2);
    EXPECT_EQ(contents(), (V{0, 2}));
    // The element has already left the source, so a repeated move finds nothing and reports 0.
    EXPECT_EQ(objlist_move(&items[1], list, target), 0);
    EXPECT_EQ(objlist_move(&items[2], list, nullptr), 0);
    EXPECT_EQ(mem_stats().alloc_count, before.alloc_count);
    // Has to happen here: the fixture knows only its own list, and its memory check would count
    // this one as left over.
    objlist_destroy(target);
}

TEST_F(ObjListTest, RemoveIfTakesEveryMatchInOnePass) {
    const auto odd = [](void* e, std::intptr_t) -> std::int16_t {
        return static_cast<Item*>(e)->key % 2;
    };
    struct Case {
        V before;
        V after;
    };
    const Case cases[] = {
        {{1, 2, 3, 3, 4, 5}, {2, 4}},  // head, duplicates, tail
        {{1, 3}, {}},
        {{0, 2}, {0, 2}},
    };
    for (const Case& c : cases) {
        // The cases share one list, and each leaves items[6] behind from its closing append.
        objlist_clear(list);
        for (int i : c.before) {
            ASSERT_EQ(objlist_append(list, &items[i]), 1);
        }
        // A case that removes something leaves the flag at 1, which would spoil the last case,
        // where nothing matches and 0 is expected.
        list->changed = 0;
        // The call returns how many elements it took out: 6 - 2 = 4 in the first case, 2 in the
        // second, 0 in the third.
        const auto gone = static_cast<std::int16_t>(c.before.size() - c.after.size());
        EXPECT_EQ(objlist_remove_if(list, odd, 0), gone);
        EXPECT_EQ(contents(), c.after);
        EXPECT_EQ(list->changed, gone > 0 ? 1 : 0);
        ASSERT_EQ(objlist_append(list, &items[6]), 1);  // the tail is right
        EXPECT_EQ(objlist_last(list), &items[6]);
    }
    EXPECT_EQ(objlist_remove_if(nullptr, odd, 0), 0);
    EXPECT_EQ(objlist_remove_if(list, nullptr, 0), 0);
}

// Clearing or destroying a null list counts as done and gives 1, while edits give 0 and lookups
// null. Two null lists are the same, though a real list and null are not.
TEST(ObjList, NullListsAreAnsweredNotFaulted) {
    Item item{0, 0};
    EXPECT_EQ(objlist_clear(nullptr), 1);
    EXPECT_EQ(objlist_clear_all(nullptr), 1);
    EXPECT_EQ(objlist_destroy(nullptr), 1);
    EXPECT_EQ(objlist_destroy_all(nullptr), 1);
    EXPECT_EQ(objlist_append(nullptr, &item), 0);
    EXPECT_EQ(objlist_prepend(nullptr, &item), 0);
    EXPECT_EQ(objlist_insert_before(nullptr, &item, &item), 0);
    EXPECT_EQ(objlist_remove(nullptr, &item), 0);
    EXPECT_EQ(objlist_is_empty(nullptr), 1);
    EXPECT_EQ(objlist_count(nullptr), 0);
    EXPECT_EQ(objlist_first(nullptr), nullptr);
    EXPECT_EQ(objlist_next(nullptr, &item), nullptr);
    EXPECT_EQ(objlist_find(nullptr, nullptr, reinterpret_cast<std::intptr_t>(&item)), nullptr);
    EXPECT_EQ(objlist_foreach(
                  nullptr, [](void*, std::intptr_t) -> std::int16_t { return 1; }, 0),
              0);
    EXPECT_EQ(objlist_sort(nullptr, nullptr), 0);
    EXPECT_EQ(objlist_same(nullptr, nullptr), 1);
    EXPECT_EQ(objiter_create(nullptr), nullptr);
    objiter_free(nullptr);
    EXPECT_TRUE(mem_clean());
}

// The callback removes the element it is called for from the list being
// walked; the restart rule still brings every element to it once.
TEST_F(ObjListTest, FindAndForeachSurviveRemovingTheCurrentElement) {
    // Passed to the callbacks as an integer holding its address, so it must outlive the walk.
    struct Walk {
        ObjList* list;
        std::vector<int> seen;
        Item* base;
    };
    auto remove_odd = [](void* e, std::intptr_t arg) -> std::int16_t {
        auto* w = reinterpret_cast<Walk*>(arg);
        auto* item = static_cast<Item*>(e);
        w->seen.push_back(item->key);
        if (item->key % 2 == 1) {
            objlist_remove(w->list, e);
        }
        return 0;
    };
    fill({0, 1, 2, 3, 4, 5});
    Walk w{list, {}, items};
    // The passes are 0 1, then 0 2 3, then 0 2 4 5, then 0 2 4, each of the first three ending in
    // a removal. Elements that stay are visited again, 0 four times, so a callback that removes
    // must tolerate repeats.
    EXPECT_EQ(objlist_find(list, remove_odd, reinterpret_cast<std::intptr_t>(&w)), nullptr);
    // Each removal restarts from the head.
    EXPECT_EQ(w.seen, (V{0, 1, 0, 2, 3, 0, 2, 4, 5, 0, 2, 4}));
    EXPECT_EQ(contents(), (V{0, 2, 4}));

    // Here the current element is always the head, so each restart begins at an element not yet
    // seen and nothing is visited twice.
    auto remove_all = [](void* e, std::intptr_t arg) -> std::int16_t {
        auto* w = reinterpret_cast<Walk*>(arg);
        w->seen.push_back(static_cast<Item*>(e)->key);
        objlist_remove(w->list, e);
        return 0;
    };
    w.seen.clear();
    EXPECT_EQ(objlist_foreach(list, remove_all, reinterpret_cast<std::intptr_t>(&w)), 0);
    EXPECT_EQ(w.seen, (V{0, 2, 4}));
    EXPECT_EQ(contents(), V{});
}

TEST_F(ObjListTest, FindAndForeachStopAtTheFirstNonzeroResult) {
    fill({3, 4, 5, 6});
    auto at_least = [](void* e, std::intptr_t arg) -> std::int16_t {
        return static_cast<Item*>(e)->key >= arg ? 1 : 0;
    };
    EXPECT_EQ(objlist_find(list, at_least, 5), &items[5]);
    EXPECT_EQ(objlist_find(list, at_least, 9), nullptr);
    // Returns the negated key to show that foreach hands back the callback's own value and that a
    // negative one stops it as well: with 4 as limit, 3 gives 0 and 4 gives -4.
    auto key_if_at_least = [](void* e, std::intptr_t arg) -> std::int16_t {
        const int key = static_cast<Item*>(e)->key;
        return static_cast<std::int16_t>(key >= arg ? -key : 0);
    };
    EXPECT_EQ(objlist_foreach(list, key_if_at_least, 4), -4);
    EXPECT_EQ(objlist_foreach(list, key_if_at_least, 9), 0);
    EXPECT_EQ(list->changed, 0);
}

TEST_F(ObjListTest, FindWithoutPredicateIsAMembershipTest) {
    fill({0, 1});
    auto as_arg = [](Item* i) { return reinterpret_cast<std::intptr_t>(i); };
    // With no predicate the integer argument is itself taken as the element's address.
    EXPECT_EQ(objlist_find(list, nullptr, as_arg(&items[1])), &items[1]);
    EXPECT_EQ(objlist_find(list, nullptr, as_arg(&items[2])), nullptr);
}

TEST_F(ObjListTest, SameIgnoresOrderButNotLength) {
    ObjList* other = objlist_create();
    fill({0, 1, 2});
    for (int i : {2, 0, 1}) {
        objlist_append(other, &items[i]);
    }
    EXPECT_EQ(objlist_same(list, other), 1);
    objlist_append(other, &items[3]);
    EXPECT_EQ(objlist_same(list, other), 0);
    // Leaves 2 1 3 against 0 1 2, so comparing the counts alone would wrongly call them the same.
    objlist_remove(other, &items[0]);
    EXPECT_EQ(objlist_same(list, other), 0);  // same length, 0 missing
    EXPECT_EQ(objlist_same(list, nullptr), 0);
    objlist_destroy(other);
}

TEST_F(ObjListTest, IteratorWalksToTheEndAndStaysThere) {
    fill({0, 1});
    ObjIter* it = objiter_create(list);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(objiter_next(it), &items[0]);
    fill({2});  // appended behind the iterator: seen
    EXPECT_EQ(objiter_next(it), &items[1]);
    EXPECT_EQ(objiter_next(it), &items[2]);
    // Returning the last element doesn't set the flag yet; it takes one more call that finds
    // nothing.
    EXPECT_EQ(it->at_end, 0);
    EXPECT_EQ(objiter_next(it), nullptr);
    EXPECT_EQ(it->at_end, 1);
    EXPECT_EQ(objiter_next(it), nullptr);
    EXPECT_EQ(it->at_end, 1);
    objiter_reset(it);
    EXPECT_EQ(it->at_end, 0);
    EXPECT_EQ(it->last, nullptr);
    EXPECT_EQ(objiter_next(it), &items[0]);
    // The iterator is an allocation of its own and must go before the fixture checks memory.
    objiter_free(it);
}

// The elements come from mem_alloc because these variants release them along with the nodes. The
// list stays usable after objlist_clear_all, whereas objlist_destroy_all takes the list as well.
TEST(ObjList, ClearAllFreesTheElements) {
    ObjList* list = objlist_create();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(objlist_append(list, mem_alloc(12)), 1);
    }
    EXPECT_EQ(objlist_clear_all(list), 1);
    EXPECT_EQ(objlist_count(list), 0);
    ASSERT_EQ(objlist_append(list, mem_alloc(4)), 1);
    EXPECT_EQ(objlist_destroy_all(list), 1);
    EXPECT_TRUE(mem_clean());
}

// Bubble sort as the lists have always sorted: adjacent swaps while the
// comparison is greater than 0.
std::vector<Item*> bubble_sorted(std::vector<Item*> v, ObjCompare compare) {
    // Equal elements are never swapped, so they keep their relative order and the result is that
    // of a stable sort. The loop ends after a pass without a swap.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            if (compare(v[i], v[i + 1]) > 0) {
                std::swap(v[i], v[i + 1]);
                swapped = true;
            }
        }
    }
    return v;
}

// The difference must fit 16 bits, as it does for the small keys used here. A difference of 40000
// would become -25536 and reverse the order.
std::int16_t by_key(void* a, void* b) {
    return static_cast<std::int16_t>(static_cast<Item*>(a)->key - static_cast<Item*>(b)->key);
}

TEST(ObjListSort, GivesBubbleSortOrderOnRandomData) {
    std::mt19937 rng(99);
    for (std::size_t n : {2u, 3u, 7u, 64u, 1000u, 5000u}) {
        SCOPED_TRACE(n);
        // Sized once and never grown, because the list and the vectors below point into it.
        std::vector<Item> data(n);
        for (std::size_t i = 0; i < n; ++i) {
            data[i] = {static_cast<int>(rng() % 10), static_cast<int>(i)};  // many equal keys
        }
        std::vector<Item*> order;
        ObjList* list = objlist_create();
        for (Item& d : data) {
            order.push_back(&d);
        }
        // Puts equal keys out of address order, so a sort that broke ties by address would not
        // pass as stable.
        std::shuffle(order.begin(), order.end(), rng);
        for (Item* d : order) {
            ASSERT_EQ(objlist_append(list, d), 1);
        }
        list->changed = 0;
        const ObjNode* head = list->head;
        EXPECT_EQ(objlist_sort(list, by_key), 0);
        std::vector<Item*> sorted;
        for (Item* d : objlist_items<Item>(list)) {
            sorted.push_back(d);
        }
        std::vector<Item*> stable = order;
        std::stable_sort(stable.begin(), stable.end(),
                         [](Item* a, Item* b) { return a->key < b->key; });
        EXPECT_EQ(sorted, stable);
        // Bubble sort takes quadratic time, so the largest size relies on std::stable_sort alone.
        if (n <= 1000) {
            EXPECT_EQ(sorted, bubble_sorted(order, by_key));
        }
        // The node at the head stays the head although the element it carries may change, so a
        // node pointer held across a sort doesn't keep its element.
        EXPECT_EQ(list->head, head);
        EXPECT_EQ(list->changed, 0);

        // Default: by address.
        EXPECT_EQ(objlist_sort(list, nullptr), 0);
        sorted.clear();
        for (Item* d : objlist_items<Item>(list)) {
            sorted.push_back(d);
        }
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
        objlist_destroy(list);
    }
    EXPECT_TRUE(mem_clean());
}

TEST(ObjListSort, ASortedListTakesOnePass) {
    std::vector<Item> data = {{1, 0}, {2, 1}, {2, 2}, {5, 3}};
    ObjList* list = objlist_create();
    for (Item& d : data) {
        objlist_append(list, &d);
    }
    // A lambda converts to a function pointer only without captures, and a static local can be
    // used without one. It is zeroed separately because the test may run more than once in a
    // process.
    static int calls;
    calls = 0;
    const ObjCompare counting = [](void* a, void* b) -> std::int16_t {
        ++calls;
        return by_key(a, b);
    };
    EXPECT_EQ(objlist_sort(list, counting), 0);
    // Four elements have three neighbouring pairs. The equal pair 2 2 counts as in order and
    // causes no second pass.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(objlist_first(list), &data[0]);
    EXPECT_EQ(objlist_last(list), &data[3]);
    objlist_destroy(list);
}

TEST(ObjListSort, OneElementIsLeftAlone) {
    Item item{1, 1};
    ObjList* list = objlist_create();
    objlist_append(list, &item);
    list->changed = 0;
    // This comparison calls any pair out of order, so a sort that trusted it would never settle;
    // one element offers no pair to compare.
    EXPECT_EQ(objlist_sort(list, [](void*, void*) -> std::int16_t { return 1; }), 0);
    EXPECT_EQ(objlist_first(list), &item);
    EXPECT_EQ(list->changed, 0);
    objlist_destroy(list);
}

}  // namespace
