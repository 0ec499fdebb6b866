#include "model/variable.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/memory.h"
#include "model/curve.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/status.h"

std::uint8_t global_lock_mask = 0;

void set_sim_locks(bool running) {
    if (running) {
        global_lock_mask |= kSimLockMask;
    } else {
        // The complement is computed as an int, so the cast brings it back to eight bits: the mask
        // 0x1D becomes 0xE2, which clears the simulation's four bits and keeps the others.
        global_lock_mask &= static_cast<std::uint8_t>(~kSimLockMask);
    }
}

namespace {

// Compares addresses, not contents: a different record with the same name does not count as
// contained.
bool contains(const ObjList* list, const void* element) {
    for (const void* e : objlist_items<const void>(list)) {
        if (e == element) {
            return true;
        }
    }
    return false;
}

// mem_free takes null for a program error; here null means "never made".
void release(void* p) {
    if (p) {
        mem_free(p);
    }
}

void free_points(ObjList* points) {
    objlist_destroy_all(points);
}

// The typed resolution as the dialog reads it: leading blanks, then decimal
// digits; anything else ends the number. Saturates instead of wrapping so
// that 70000 is refused rather than read as 4464.
unsigned long parse_resolution(const char* text) {
    // A missing text reads as 0, which lies below kResolutionMin.
    if (!text) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<unsigned long>(*text - '0');
        // Capping after each digit also keeps the next step from overflowing: 16777215 * 10 + 9 is
        // 167772159, well inside 32 bits.
        if (value > 0xFFFFFFul) {
            value = 0xFFFFFFul;
        }
    }
    return value;
}

// Rounds to the nearest index, halves upwards: going from 101 to 51 points the factor is 0.5, and
// x = 25 becomes floor(13.0) = 13. The result must fit 16 bits, which points_rescale tests before
// it calls this.
std::uint16_t rescaled(std::uint16_t x, double factor) {
    return static_cast<std::uint16_t>(std::floor(x * factor + 0.5));
}

void update_step(Variable* v) {
    // A grid of n points has n - 1 intervals: bounds 0 and 100 with resolution 101 give a step of
    // 1. Below two points there is no interval, and the step is 0 instead of a division by zero.
    v->step = v->resolution >= 2 ? (v->upper_bound - v->lower_bound) / (v->resolution - 1) : 0.0;
}

// Sort order for variable_sort_members: the signed difference of the two centres, negative when a
// lies further left and 0 when they are equal.
std::int16_t compare_centres(void* a, void* b) {
    const Member* ma = static_cast<const Member*>(a);
    const Member* mb = static_cast<const Member*>(b);
    const std::uint16_t ra = ma->variable ? ma->variable->resolution : 0;
    const std::uint16_t rb = mb->variable ? mb->variable->resolution : 0;
    return static_cast<std::int16_t>(member_centre(ma, ra) - member_centre(mb, rb));
}

}  // namespace

Variable* variable_create() {
    auto* v = static_cast<Variable*>(mem_alloc(sizeof(Variable)));
    if (!v) {
        return nullptr;
    }
    v->members = objlist_create();
    v->input_of = objlist_create();
    v->output_of = objlist_create();
    // The three lists are tested together, so one exit covers a failure of any of them.
    if (!v->members || !v->input_of || !v->output_of) {
        objlist_destroy(v->members);
        objlist_destroy(v->input_of);
        objlist_destroy(v->output_of);
        mem_free(v);
        return nullptr;
    }
    // Set by hand because the zero-filled record would otherwise start with channel 0.
    v->channel_id = -1;
    return v;
}

void variable_free(Variable* variable) {
    project_touch();
    if (!variable) {
        return;
    }
    // Disconnect first so that no rule set keeps nodes of freed attributes.
    for (ObjList* links : {variable->output_of, variable->input_of}) {
        // Fetches the first link afresh each round instead of iterating, because disconnect
        // changes the list being walked.
        while (RuleSet* r = static_cast<RuleSet*>(objlist_first(links))) {
            if (disconnect(variable, r) != MODEL_OK) {
                // When disconnect refuses, the link is cut by hand on both sides. Without this the
                // same rule set would stay first and the loop would not end.
                objlist_remove(links, r);
                objlist_remove(r->inputs, variable);
                objlist_remove(r->outputs, variable);
            }
        }
    }
    objlist_destroy(variable->output_of);
    objlist_destroy(variable->input_of);
    while (Member* m = static_cast<Member*>(objlist_first(variable->members))) {
        // Unlinked before it is freed, so the list never holds a pointer to a freed member.
        objlist_remove(variable->members, m);
        member_free(m);
    }
    objlist_destroy(variable->members);
    mem_free(variable);
}

Variable* variable_find(const ObjList* variables, const char* name) {
    if (!name) {
        return nullptr;
    }
    for (Variable* v : objlist_items<Variable>(variables)) {
        if (std::strcmp(v->name, name) == 0) {
            return v;
        }
    }
    return nullptr;
}

Variable* variable_copy(const Variable* source) {
    if (!source) {
        return nullptr;
    }
    Variable* copy = variable_create();
    if (!copy) {
        return nullptr;
    }
    // Only the settings are taken over. Kind, locks, links and data source keep the values
    // variable_create gave them, so the copy starts unconnected.
    copy->defuzzify_method = source->defuzzify_method;
    copy->curve_type = source->curve_type;
    std::memcpy(copy->name, source->name, sizeof copy->name);
    std::memcpy(copy->unit, source->unit, sizeof copy->unit);
    copy->resolution = source->resolution;
    copy->lower_bound = source->lower_bound;
    copy->upper_bound = source->upper_bound;
    copy->step = source->step;
    copy->value_index = source->value_index;
    for (const Member* m : objlist_items<Member>(source->members)) {
        Member* dup = member_create(source->resolution);
        // The points are copied before the new member is altered. A null result stands for either
        // failure, no member or no points, so one test handles both.
        ObjList* points = dup ? points_copy(m->points) : nullptr;
        if (!points) {
            member_free(dup);
            variable_free(copy);
            return nullptr;
        }
        std::memcpy(dup->name, m->name, sizeof dup->name);
        dup->grade = m->grade;
        dup->colour_index = m->colour_index;
        // member_create has already put two default end points in place; they go before the copied
        // list takes their place, or they would leak.
        free_points(dup->points);
        dup->points = points;
        dup->variable = copy;
        // A member that could not be appended is not yet reachable from the copy, so it is freed
        // separately; variable_free takes those appended earlier.
        if (!objlist_append(copy->members, dup)) {
            member_free(dup);
            variable_free(copy);
            return nullptr;
        }
    }
    return copy;
}

namespace {

// A bound as typed (a point or a comma); null keeps `*value`. False for a
// text that is no finite number.
bool read_bound(const char* text, double* value) {
    return !text || text_read_real(text, value);
}

}  // namespace

std::int16_t variable_edit_check(const ObjList* variables, const Variable* variable,
                                 const VariableEdit& edit, const Member** failing) {
    if (failing) {
        *failing = nullptr;
    }
    if (!variable) {
        return MODEL_INVALID;
    }
    if (edit.name) {
        char name[kNameBytes];
        text_set(name, edit.name, kNameChars);
        if (std::strcmp(name, variable->name) != 0 && variable_find(variables, name)) {
            return kErrVariableName;
        }
    }
    if (edit.lower || edit.upper) {
        double lower = variable->lower_bound;
        double upper = variable->upper_bound;
        if (!read_bound(edit.lower, &lower) || !read_bound(edit.upper, &upper)) {
            return kErrNotANumber;
        }
        if (lower != variable->lower_bound || upper != variable->upper_bound) {
            if (!(upper > lower)) {
                return kErrBounds;
            }
        }
    }
    if (edit.resolution) {
        const unsigned long resolution = parse_resolution(edit.resolution);
        if (resolution != variable->resolution) {
            if (resolution < kResolutionMin || resolution > kResolutionMax) {
                return kErrResolution;
            }
            const double f =
                rescale_factor(variable->resolution, static_cast<std::uint16_t>(resolution));
            for (const Member* m : objlist_items<Member>(variable->members)) {
                if (!points_rescale_ok(m->points, f)) {
                    if (failing) {
                        *failing = m;
                    }
                    return kErrRescale;
                }
            }
        }
    }
    return 0;
}

std::int16_t variable_edit_apply(const ObjList* variables, Variable* variable,
                                 const VariableEdit& edit, const Member** failing) {
    const std::int16_t code = variable_edit_check(variables, variable, edit, failing);
    if (code != 0) {
        return code;
    }
    if (edit.name) {
        char name[kNameBytes];
        text_set(name, edit.name, kNameChars);
        if (std::strcmp(name, variable->name) != 0) {
            std::memcpy(variable->name, name, sizeof name);
            set_modified();
        }
    }
    if (edit.unit) {
        char unit[kNameBytes];
        text_set(unit, edit.unit, kNameChars);
        if (std::strcmp(unit, variable->unit) != 0) {
            std::memcpy(variable->unit, unit, sizeof unit);
            set_modified();
        }
    }
    if (edit.lower || edit.upper) {
        double lower = variable->lower_bound;
        double upper = variable->upper_bound;
        read_bound(edit.lower, &lower);
        read_bound(edit.upper, &upper);
        if (lower != variable->lower_bound || upper != variable->upper_bound) {
            variable->lower_bound = lower;
            variable->upper_bound = upper;
            set_modified();
        }
    }
    if (edit.resolution) {
        const auto resolution = static_cast<std::uint16_t>(parse_resolution(edit.resolution));
        if (resolution != variable->resolution) {
            const double f = rescale_factor(variable->resolution, resolution);
            for (Member* m : objlist_items<Member>(variable->members)) {
                points_rescale(m->points, f);
            }
            variable->value_index = 0;
            variable->resolution = resolution;
            set_modified();
        }
    }
    update_step(variable);
    return 0;
}

namespace {

// The index of `value` on the variable's grid; *inside when it lay strictly
// inside the interval.
std::uint16_t index_for(const Variable* variable, double value, bool* inside) {
    const std::uint16_t last = variable->resolution ? variable->resolution - 1 : 0;
    *inside = false;
    if (value <= variable->lower_bound) {
        return 0;
    }
    if (value < variable->upper_bound) {
        *inside = true;
        const double index =
            std::floor((value - variable->lower_bound) / variable->step + kGridTolerance);
        // A step that does not match the bounds must not lead off the grid.
        return index >= 0.0 && index <= last ? static_cast<std::uint16_t>(index) : last;
    }
    return last;
}

}  // namespace

std::int16_t variable_value_to_index(Variable* variable, double value) {
    if (!variable) {
        return 0;
    }
    bool inside = false;
    variable->value_index = index_for(variable, value, &inside);
    return inside ? 1 : 0;
}

std::uint16_t variable_index_for(const Variable* variable, double value) {
    bool inside = false;
    return variable ? index_for(variable, value, &inside) : 0;
}

double variable_index_to_value(const Variable* variable) {
    if (!variable) {
        return 0.0;
    }
    // Gives the value of the grid point, not the one passed to variable_value_to_index: 3.7 on a
    // grid of step 1 from 0 comes back as 3.
    return variable->lower_bound + variable->value_index * variable->step;
}

std::int16_t variable_sort_members(Variable* variable) {
    project_touch();
    if (!variable) {
        return 0;
    }
    return objlist_sort(variable->members, compare_centres);
}

Member* member_create(std::uint16_t resolution) {
    auto* m = static_cast<Member*>(mem_alloc(sizeof(Member)));
    if (!m) {
        return nullptr;
    }
    m->points = objlist_create();
    m->result_points = objlist_create();
    m->sources = objlist_create();
    MBPoint* first = mbpoint_create(0, 0);
    // Resolution 0 puts this point at 0 too, where the subtraction would wrap to 65535.
    MBPoint* last = mbpoint_create(resolution ? resolution - 1 : 0, 0);
    // The append runs only when all five allocations succeeded. If it fails, neither point is in
    // the list yet, so both are released one by one.
    if (!m->points || !m->result_points || !m->sources || !first || !last ||
        !objlist_append(m->points, first)) {
        release(first);
        release(last);
        member_free(m);
        return nullptr;
    }
    // The first point now belongs to the list and goes with member_free; only the last one still
    // has to be freed here.
    if (!objlist_append(m->points, last)) {
        mem_free(last);
        member_free(m);
        return nullptr;
    }
    return m;
}

void member_free(Member* member) {
    project_touch();
    if (!member) {
        return;
    }
    free_points(member->points);
    free_points(member->result_points);
    // Only the list goes; the nodes it names are not owned by the member.
    objlist_destroy(member->sources);
    mem_free(member);
}

std::int16_t member_next_colour_index(const Variable* variable) {
    const auto* last =
        variable ? static_cast<const Member*>(objlist_last(variable->members)) : nullptr;
    // Goes by position, not by the highest number: members coloured 3 and 1 in that order give 2.
    return last ? static_cast<std::int16_t>(last->colour_index + 1) : 1;
}

Member* member_find(const Variable* variable, const char* name) {
    if (!variable || !name) {
        return nullptr;
    }
    for (Member* m : objlist_items<Member>(variable->members)) {
        if (std::strcmp(m->name, name) == 0) {
            return m;
        }
    }
    return nullptr;
}

bool member_name_ok(const Variable* variable, const Member* renamed, const char* name) {
    if (!name) {
        return false;
    }
    if (renamed && std::strcmp(renamed->name, name) == 0) {
        return true;
    }
    return member_find(variable, name) == nullptr;
}

std::int16_t member_insert(Variable* variable, Member* member) {
    project_touch();
    if (!variable || !member) {
        return MODEL_INVALID;
    }
    // A member that still belongs to another variable would end up in two.
    if (member->variable && member->variable != variable &&
        contains(member->variable->members, member)) {
        return MODEL_INVALID;
    }
    if (!variable->members && !(variable->members = objlist_create())) {
        return MODEL_NOMEM;
    }
    if (!variable->input_of && !(variable->input_of = objlist_create())) {
        return MODEL_NOMEM;
    }
    // Refuses the same record as well as a different one with the same name, since member_find
    // looks attributes up by name.
    if (contains(variable->members, member) || member_find(variable, member->name)) {
        return MODEL_PRESENT;
    }
    // The member is in the list and knows its variable before the nodes are made; a failure after
    // this point has to be undone below.
    if (!objlist_append(variable->members, member)) {
        return MODEL_NOMEM;
    }
    member->variable = variable;
    const std::int16_t code = member_attach_nodes(variable, member);
    if (code != MODEL_OK) {
        // The nodes made so far have no edges yet: a plain removal will do.
        for (ObjList* links : {variable->output_of, variable->input_of}) {
            for (RuleSet* r : objlist_items<RuleSet>(links)) {
                // Rule sets that got no node for this member before the failure are passed over.
                if (FuzzyOp* n = ruleset_member_node(r, member)) {
                    objlist_remove(r->nodes, n);
                    node_free(n);
                }
            }
        }
        // The member is not freed and stays with the caller. Its variable pointer remains set, but
        // the check above also asks whether that variable still lists it, so it can be inserted
        // elsewhere later.
        objlist_remove(variable->members, member);
        return code;
    }
    return MODEL_OK;
}

MBPoint* mbpoint_create(std::uint16_t x, Grade y) {
    auto* p = static_cast<MBPoint*>(mem_alloc(sizeof(MBPoint)));
    if (p) {
        p->x = x;
        p->y = y;
    }
    return p;
}

ObjList* points_copy(const ObjList* points) {
    if (!points) {
        return nullptr;
    }
    ObjList* copy = objlist_create();
    if (!copy) {
        return nullptr;
    }
    for (const MBPoint* p : objlist_items<MBPoint>(points)) {
        MBPoint* dup = mbpoint_create(p->x, p->y);
        // A copy that was made but not appended is outside the list and needs its own release;
        // free_points takes the others. An empty source gives an empty list, not null.
        if (!dup || !objlist_append(copy, dup)) {
            release(dup);
            free_points(copy);
            return nullptr;
        }
    }
    return copy;
}

double rescale_factor(std::uint16_t old_resolution, std::uint16_t new_resolution) {
    // Maps the last index of the old grid to the last of the new: from 101 to 51 points the factor
    // is 50 / 100, and 100 becomes 50.
    return (static_cast<double>(new_resolution) - 1.0) /
           (static_cast<double>(old_resolution) - 1.0);
}

bool points_rescale_ok(const ObjList* points, double factor) {
    // Also refuses the infinite factor of a grid of one point.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        return false;
    }
    // The first point has no predecessor; without the flag a curve starting at x = 0 would fail
    // against the initial 0.
    bool first = true;
    double previous = 0.0;
    for (const MBPoint* p : objlist_items<MBPoint>(points)) {
        // Must round exactly as rescaled does, or a curve could pass here and still end up with
        // two points on one index.
        const double x = std::floor(p->x * factor + 0.5);
        if (x > 65535.0 || (!first && x <= previous)) {
            return false;
        }
        previous = x;
        first = false;
    }
    return true;
}

void points_rescale(ObjList* points, double factor) {
    project_touch();
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        return;
    }
    for (MBPoint* p : objlist_items<MBPoint>(points)) {
        const double x = std::floor(p->x * factor + 0.5);
        // The limit is applied before the conversion, because converting a double beyond the
        // 16-bit range is undefined.
        p->x = x > 65535.0 ? 65535 : rescaled(p->x, factor);
    }
}
