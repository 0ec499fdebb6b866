#pragma once
// Id tables: a file names its objects by numbers, one table per object kind.
// Id k (1-based) names slot k - 1. The reader resolves ids to objects (the
// first mention creates the object, so references may come before the
// record that fills it); the writer gives every object its id.

#include <cstdint>
#include <unordered_map>
#include <vector>

struct IdTable {
    std::vector<void*> slots;
    // Reader: the object's own record was read (it is owned by its list).
    std::vector<std::uint8_t> defined;
    // Writer: the id of each object in the table, and where the search for
    // an empty slot goes on.
    std::unordered_map<const void*, std::int32_t> ids;
    std::size_t first_free = 0;
};

// Makes the table `size` empty slots.
void id_table_init(IdTable* table, std::uint16_t size);

// Size of the table.
inline std::int32_t id_table_size(const IdTable* table) {
    return static_cast<std::int32_t>(table->slots.size());
}

// A zero-filled record of one kind, or null when memory runs out.
using IdConstructor = void* (*)();

// The object of id `id`: created with `construct` at its first mention. Id 0
// gives null without a message; an id below 0 or above the size, or a table
// of size 0, shows "sim_tablegetptr: fatal error - invalid table access\n"
// and gives null; so does a constructor that fails (without the message).
void* sim_tablegetptr(IdTable* table, IdConstructor construct, std::int32_t id);

// The inverse: 1 + the object's slot; an object not yet in the table takes
// the first empty slot. A null object gives 0, a table of size 0 gives -1;
// with every slot taken by other objects "sim_tablegetid: fatal error -
// table full\n" is shown and the result is -1.
std::int32_t sim_tablegetid(IdTable* table, const void* object);
