/*
 * Maps file ids to objects and back. Reading goes through slots by id and creates what is missing;
 * writing looks the object up in ids and otherwise gives it an empty slot. Both paths enter a new
 * pair in slots and ids alike, so the two stay in step. id_table_init must size the table before
 * either is used.
 */
#include "projectfile/id_table.h"

#include "foundation/errors.h"

void id_table_init(IdTable* table, std::uint16_t size) {
    table->slots.assign(size, nullptr);
    table->defined.assign(size, 0);
    table->ids.clear();
    table->first_free = 0;
}

void* sim_tablegetptr(IdTable* table, IdConstructor construct, std::int32_t id) {
    if (id == 0) {
        return nullptr;
    }
    const std::int32_t size = id_table_size(table);
    if (id < 0 || id > size || size == 0) {
        info_box("sim_tablegetptr: fatal error - invalid table access\n");
        return nullptr;
    }
    void*& slot = table->slots[static_cast<std::size_t>(id - 1)];
    if (!slot) {
        // After a failed constructor the slot stays null, so the next mention of this id tries
        // again.
        slot = construct();
        if (slot) {
            table->ids.emplace(slot, id);
        }
    }
    return slot;
}

std::int32_t sim_tablegetid(IdTable* table, const void* object) {
    if (!object) {
        return 0;
    }
    const std::int32_t size = id_table_size(table);
    if (size <= 0) {
        return -1;
    }
    if (auto it = table->ids.find(object); it != table->ids.end()) {
        return it->second;
    }
    // Slots are never emptied again, so the first empty one only moves on.
    while (table->first_free < table->slots.size() && table->slots[table->first_free]) {
        ++table->first_free;
    }
    if (table->first_free == table->slots.size()) {
        info_box("sim_tablegetid: fatal error - table full\n");
        return -1;
    }
    table->slots[table->first_free] = const_cast<void*>(object);
    // Slot 0 gives id 1, because id 0 stands for null.
    const auto id = static_cast<std::int32_t>(table->first_free + 1);
    table->ids.emplace(object, id);
    return id;
}
