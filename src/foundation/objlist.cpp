#include "foundation/objlist.h"

#include <algorithm>
#include <vector>

#include "foundation/memory.h"

namespace {

// mem_alloc hands out zeroed memory, so next is already null here. Returns null when the pool is
// exhausted, and callers then leave the list untouched.
ObjNode* new_node(void* element) {
    auto* node = static_cast<ObjNode*>(mem_alloc(sizeof(ObjNode)));
    if (node) {
        node->data = element;
    }
    return node;
}

// The first node holding the element and the node before it (null at the
// head).
ObjNode* find_node(const ObjList* list, const void* element, ObjNode** before) {
    ObjNode* prev = nullptr;
    for (ObjNode* node = list->head; node; node = node->next) {
        if (node->data == element) {
            // Written only on a hit; callers that need no predecessor pass null.
            if (before) {
                *before = prev;
            }
            return node;
        }
        prev = node;
    }
    return nullptr;
}

// Takes the node out without freeing it: objlist_remove frees it afterwards, objlist_move links it
// elsewhere. The caller must pass the true predecessor, null for the head; for a sole node that
// null makes head and tail both null.
void unlink(ObjList* list, ObjNode* node, ObjNode* before) {
    if (before) {
        before->next = node->next;
    } else {
        list->head = node->next;
    }
    if (list->tail == node) {
        list->tail = before;
    }
    node->next = nullptr;
    --list->count;
    list->changed = 1;
}

void link_tail(ObjList* list, ObjNode* node) {
    node->next = nullptr;
    if (list->tail) {
        list->tail->next = node;
    } else {
        list->head = node;
    }
    list->tail = node;
    ++list->count;
    list->changed = 1;
}

// Elements are freed only on request; they must then be mem_alloc blocks held once in the list, as
// each node's element is passed to mem_free.
void free_nodes(ObjList* list, bool elements_too) {
    ObjNode* node = list->head;
    while (node) {
        // Read before the node is freed, because its memory belongs to the pool afterwards.
        ObjNode* next = node->next;
        if (elements_too) {
            mem_free(node->data);
        }
        mem_free(node);
        node = next;
    }
    objlist_init(list);
}

// The fallback order of objlist_sort: ascending address.
std::int16_t compare_address(void* a, void* b) {
    if (a == b) {
        return 0;
    }
    return a > b ? 1 : -1;
}

// Stable merge that takes from the right run only when the left element
// compares greater: the order bubble sort with "swap when > 0" gives.
void merge_sort(std::vector<void*>& items, ObjCompare compare) {
    const std::size_t n = items.size();
    std::vector<void*> scratch(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            // Clamping handles a short last run: with 5 items and width 2, the run at 4 gets mid =
            // hi = 5, so its right half is empty and the item is simply copied.
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo;
            std::size_t j = mid;
            std::size_t k = lo;
            while (i < mid && j < hi) {
                if (compare(items[i], items[j]) > 0) {
                    scratch[k++] = items[j++];
                } else {
                    scratch[k++] = items[i++];
                }
            }
            while (i < mid) {
                scratch[k++] = items[i++];
            }
            while (j < hi) {
                scratch[k++] = items[j++];
            }
        }
        // Each pass leaves its result in scratch; the swap makes it the input of the next pass and
        // finally the result.
        items.swap(scratch);
    }
}

}  // namespace

void objlist_init(ObjList* list) {
    if (list) {
        list->head = nullptr;
        list->tail = nullptr;
        list->count = 0;
        list->changed = 0;
    }
}

// The zeroed block equals the state objlist_init sets up, so no further call is needed. Null when
// memory runs out.
ObjList* objlist_create() {
    return static_cast<ObjList*>(mem_alloc(sizeof(ObjList)));
}

// The elements survive and the list can be filled again.
std::int16_t objlist_clear(ObjList* list) {
    if (list) {
        free_nodes(list, false);
    }
    return 1;
}

std::int16_t objlist_clear_all(ObjList* list) {
    if (list) {
        free_nodes(list, true);
    }
    return 1;
}

std::int16_t objlist_destroy(ObjList* list) {
    if (list) {
        free_nodes(list, false);
        mem_free(list);
    }
    return 1;
}

std::int16_t objlist_destroy_all(ObjList* list) {
    if (list) {
        free_nodes(list, true);
        mem_free(list);
    }
    return 1;
}

std::int16_t objlist_prepend(ObjList* list, void* element) {
    if (!list || !element) {
        return 0;
    }
    ObjNode* node = new_node(element);
    if (!node) {
        return 0;
    }
    node->next = list->head;
    list->head = node;
    // In an empty list the new node is the last one as well.
    if (!list->tail) {
        list->tail = node;
    }
    ++list->count;
    list->changed = 1;
    return 1;
}

std::int16_t objlist_append(ObjList* list, void* element) {
    if (!list || !element) {
        return 0;
    }
    ObjNode* node = new_node(element);
    if (!node) {
        return 0;
    }
    link_tail(list, node);
    return 1;
}

// The search comes before the allocation, so a missing element costs no block. The tail never
// moves, because the new node always has a successor.
std::int16_t objlist_insert_before(ObjList* list, void* existing, void* element) {
    if (!list || !existing || !element) {
        return 0;
    }
    ObjNode* before = nullptr;
    ObjNode* at = find_node(list, existing, &before);
    if (!at) {
        return 0;
    }
    ObjNode* node = new_node(element);
    if (!node) {
        return 0;
    }
    node->next = at;
    if (before) {
        before->next = node;
    } else {
        list->head = node;
    }
    ++list->count;
    list->changed = 1;
    return 1;
}

std::int16_t objlist_remove(ObjList* list, void* element) {
    if (!list) {
        return 0;
    }
    ObjNode* before = nullptr;
    ObjNode* node = find_node(list, element, &before);
    if (!node) {
        return 0;
    }
    unlink(list, node, before);
    mem_free(node);
    return 1;
}

// Reuses the node, so a move cannot fail for lack of memory. With source and target the same list,
// the element goes to the end.
std::int16_t objlist_move(void* element, ObjList* source, ObjList* target) {
    if (!source || !target) {
        return 0;
    }
    ObjNode* before = nullptr;
    ObjNode* node = find_node(source, element, &before);
    if (!node) {
        return 0;
    }
    unlink(source, node, before);
    link_tail(target, node);
    return 1;
}

std::int16_t objlist_remove_if(ObjList* list, ObjCallback predicate, std::intptr_t arg) {
    if (!list || !predicate) {
        return 0;
    }
    std::int16_t removed = 0;
    ObjNode* before = nullptr;
    for (ObjNode* node = list->head; node;) {
        ObjNode* next = node->next;
        if (predicate(node->data, arg) != 0) {
            unlink(list, node, before);
            mem_free(node);
            ++removed;
        } else {
            // Only a kept node becomes the predecessor: when A and B are removed from A, B, C,
            // before stays null and the head ends up at C.
            before = node;
        }
        node = next;
    }
    return removed;
}

std::int16_t objlist_is_empty(const ObjList* list) {
    return !list || !list->head ? 1 : 0;
}

std::int16_t objlist_count(const ObjList* list) {
    return list ? list->count : 0;
}

void* objlist_first(const ObjList* list) {
    return list && list->head ? list->head->data : nullptr;
}

void* objlist_last(const ObjList* list) {
    return list && list->tail ? list->tail->data : nullptr;
}

// An element held twice answers for its first position; the last element and an unknown one both
// give null.
void* objlist_next(const ObjList* list, const void* element) {
    if (!list) {
        return nullptr;
    }
    ObjNode* node = find_node(list, element, nullptr);
    return node && node->next ? node->next->data : nullptr;
}

void* objlist_prev(const ObjList* list, const void* element) {
    if (!list) {
        return nullptr;
    }
    ObjNode* before = nullptr;
    ObjNode* node = find_node(list, element, &before);
    return node && before ? before->data : nullptr;
}

void* objlist_find(ObjList* list, ObjCallback predicate, std::intptr_t arg) {
    if (!list) {
        return nullptr;
    }
    // Without a predicate, arg is itself the element address to look for.
    if (!predicate) {
        void* element = reinterpret_cast<void*>(arg);
        return find_node(list, element, nullptr) ? element : nullptr;
    }
restart:
    list->changed = 0;
    for (ObjNode* node = list->head; node;) {
        void* element = node->data;
        if (predicate(element, arg) != 0) {
            return element;
        }
        // The callback may have freed this node: only an unchanged list can
        // be walked on.
        if (list->changed) {
            goto restart;
        }
        node = node->next;
    }
    return nullptr;
}

// A nonzero callback result ends the walk and is passed on. After a change the walk begins again,
// so elements that remain are visited a second time; a callback that removes its own element from
// A, B, C sees each once.
std::int16_t objlist_foreach(ObjList* list, ObjCallback callback, std::intptr_t arg) {
    if (!list || !callback) {
        return 0;
    }
restart:
    // Cleared so that changes made before this walk do not force a restart.
    list->changed = 0;
    for (ObjNode* node = list->head; node;) {
        const std::int16_t result = callback(node->data, arg);
        if (result != 0) {
            return result;
        }
        if (list->changed) {
            goto restart;
        }
        node = node->next;
    }
    return 0;
}

// Order is ignored. For lists without duplicates, equal counts and finding each element of a in b
// suffice.
std::int16_t objlist_same(const ObjList* a, const ObjList* b) {
    if (!a || !b) {
        return !a && !b ? 1 : 0;
    }
    if (a->count != b->count) {
        return 0;
    }
    for (ObjNode* node = a->head; node; node = node->next) {
        if (!find_node(b, node->data, nullptr)) {
            return 0;
        }
    }
    return 1;
}

std::int16_t objlist_sort(ObjList* list, ObjCompare compare) {
    if (!list || !list->head || !list->head->next) {
        return 0;
    }
    if (!compare) {
        compare = compare_address;
    }
    // Bubble sort's first pass: a sorted list costs one comparison per
    // neighbouring pair and nothing more (lists are sorted again after
    // every change and are mostly in order already).
    bool in_order = true;
    for (ObjNode* node = list->head; node->next && in_order; node = node->next) {
        in_order = compare(node->data, node->next->data) <= 0;
    }
    if (in_order) {
        return 0;
    }
    // The nodes stay where they are; only the element pointers move.
    std::vector<void*> items;
    for (ObjNode* node = list->head; node; node = node->next) {
        items.push_back(node->data);
    }
    merge_sort(items, compare);
    std::size_t i = 0;
    // Writes the sorted pointers back in node order; links, count and changed stay as they were.
    for (ObjNode* node = list->head; node; node = node->next) {
        node->data = items[i++];
    }
    return 0;
}

ObjIter* objiter_create(ObjList* list) {
    if (!list) {
        return nullptr;
    }
    // last and at_end start out zero because mem_alloc clears the block.
    auto* iter = static_cast<ObjIter*>(mem_alloc(sizeof(ObjIter)));
    if (iter) {
        iter->list = list;
        iter->cur = list->head;
    }
    return iter;
}

void* objiter_next(ObjIter* iter) {
    if (!iter) {
        return nullptr;
    }
    if (!iter->cur) {
        // Set by the call that finds nothing left, not by the one returning the last element.
        iter->at_end = 1;
        return nullptr;
    }
    iter->last = iter->cur;
    // Advanced before returning, so the caller may remove the element just received; removing the
    // following one would leave cur pointing at a freed node.
    iter->cur = iter->cur->next;
    return iter->last->data;
}

// Reads the head afresh, so the list must still exist and changes made meanwhile are picked up.
void objiter_reset(ObjIter* iter) {
    if (iter) {
        iter->cur = iter->list ? iter->list->head : nullptr;
        iter->last = nullptr;
        iter->at_end = 0;
    }
}

void objiter_free(ObjIter* iter) {
    if (iter) {
        mem_free(iter);
    }
}

int objlist_index(const ObjList* list, const void* element) {
    int i = 0;
    for (const void* e : objlist_items<const void>(list)) {
        if (e == element) {
            return i;
        }
        ++i;
    }
    return -1;
}
