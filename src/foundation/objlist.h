#pragma once
// ObjList: the ordered list of untyped element pointers every collection of
// the system is made of. A list owns its nodes, never its elements (except
// the _all operations, which free the elements with mem_free). All memory
// comes from the memory manager. Every operation accepts a null list.
//
// The changed mark: every insertion or removal sets it; find and foreach
// clear it at the start of each pass and restart from the head when a
// callback changed the list, so callbacks may delete elements (the current
// one included) from the list being walked.

#include <cstdint>
#include <vector>

struct ObjNode {
    ObjNode* next;
    void* data;
};

struct ObjList {
    ObjNode* head;
    ObjNode* tail;
    std::int16_t count;
    std::int16_t changed;
};

struct ObjIter {
    ObjList* list;
    ObjNode* cur;
    ObjNode* last;
    std::int16_t at_end;
};

// Callbacks and predicates get the element and the caller's argument.
using ObjCallback = std::int16_t (*)(void* element, std::intptr_t arg);
// Comparison for objlist_sort: > 0 when a must come after b.
using ObjCompare = std::int16_t (*)(void* a, void* b);

void objlist_init(ObjList* list);
ObjList* objlist_create();
std::int16_t objlist_clear(ObjList* list);
std::int16_t objlist_clear_all(ObjList* list);
std::int16_t objlist_destroy(ObjList* list);
std::int16_t objlist_destroy_all(ObjList* list);
std::int16_t objlist_prepend(ObjList* list, void* element);
std::int16_t objlist_append(ObjList* list, void* element);
std::int16_t objlist_insert_before(ObjList* list, void* existing, void* element);
std::int16_t objlist_remove(ObjList* list, void* element);
std::int16_t objlist_move(void* element, ObjList* source, ObjList* target);
// Removes, in one pass, every node whose element the predicate answers
// nonzero for (the elements are not freed). The predicate must not change
// the list. Returns how many nodes went; 0 for a null list or predicate.
std::int16_t objlist_remove_if(ObjList* list, ObjCallback predicate, std::intptr_t arg);
std::int16_t objlist_is_empty(const ObjList* list);
std::int16_t objlist_count(const ObjList* list);
void* objlist_first(const ObjList* list);
void* objlist_last(const ObjList* list);
void* objlist_next(const ObjList* list, const void* element);
void* objlist_prev(const ObjList* list, const void* element);
void* objlist_find(ObjList* list, ObjCallback predicate, std::intptr_t arg);
std::int16_t objlist_foreach(ObjList* list, ObjCallback callback, std::intptr_t arg);
std::int16_t objlist_same(const ObjList* a, const ObjList* b);
std::int16_t objlist_sort(ObjList* list, ObjCompare compare);

ObjIter* objiter_create(ObjList* list);
void* objiter_next(ObjIter* iter);
void objiter_reset(ObjIter* iter);
void objiter_free(ObjIter* iter);

// Walks the elements of a list as T* in a range-for. The list must not
// change during the walk (use objlist_find / objlist_foreach for that).
template <typename T>
class ObjRange {
  public:
    explicit ObjRange(const ObjList* list) : list_(list) {}
    class iterator {
      public:
        explicit iterator(const ObjNode* node) : node_(node) {}
        T* operator*() const { return static_cast<T*>(node_->data); }
        iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator!=(const iterator& other) const { return node_ != other.node_; }

      private:
        const ObjNode* node_;
    };
    iterator begin() const { return iterator(list_ ? list_->head : nullptr); }
    iterator end() const { return iterator(nullptr); }

  private:
    const ObjList* list_;
};

template <typename T>
ObjRange<T> objlist_items(const ObjList* list) {
    return ObjRange<T>(list);
}

// The elements of a list as T*, in list order, for indexed access.
template <typename T>
std::vector<T*> objlist_vector(const ObjList* list) {
    std::vector<T*> out;
    for (T* item : objlist_items<T>(list)) {
        out.push_back(item);
    }
    return out;
}

// The place of `element` in the list, counted from 0; -1 when absent.
int objlist_index(const ObjList* list, const void* element);
