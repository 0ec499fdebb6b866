#pragma once
// Linguistic variables, their attributes and the membership points.
//
// A Variable owns its members (attributes); a Member owns its points and
// result_points lists with their MBPoint elements and its sources list (not
// the nodes in it). All records come zero-filled from mem_alloc. Positions on
// a variable's axis are grid indices 0 .. resolution - 1.

#include <cstdint>

#include "foundation/error_codes.h"
#include "foundation/objlist.h"
#include "model/text.h"
#include "platform/window.h"

using Grade = std::uint16_t;

struct RuleSet;

// Character limits of the text fields and their sizes in bytes.
constexpr std::size_t kNameChars = 15;
constexpr std::size_t kNameBytes = text_field_bytes(kNameChars);  // 61
constexpr std::size_t kDllNameChars = 96;
constexpr std::size_t kDllNameBytes = text_field_bytes(kDllNameChars);
constexpr std::size_t kChannelNameChars = 40;
constexpr std::size_t kChannelNameBytes = text_field_bytes(kChannelNameChars);

// Role of a variable in the rule net (`kind`).
constexpr std::int16_t VAR_UNCONNECTED = 0;
constexpr std::int16_t VAR_INPUT = 1;
constexpr std::int16_t VAR_INTERMEDIATE = 2;
constexpr std::int16_t VAR_OUTPUT = 3;

// `defuzzify_method`.
constexpr std::int16_t DEFUZZ_COG = 0;
constexpr std::int16_t DEFUZZ_MAX_LEFT = 1;
constexpr std::int16_t DEFUZZ_MAX_RIGHT = 2;

// `curve_type`.
constexpr std::int16_t CURVE_FUNCTION = 0;
constexpr std::int16_t CURVE_SINGLETON = 1;

// `data_source`.
constexpr std::int16_t SOURCE_INTERNAL = 0;
constexpr std::int16_t SOURCE_EXTERNAL = 1;

// Resolution limits of an edited variable.
constexpr std::uint16_t kResolutionMin = 2;
constexpr std::uint16_t kResolutionMax = 32767;

// Lock bits of a variable's `lock_flags`.
constexpr std::uint8_t VAR_LOCK_DELETE = 0x01;   // error code 42
constexpr std::uint8_t VAR_LOCK_CONNECT = 0x04;  // error code 48
constexpr std::uint8_t VAR_LOCK_RESOLUTION = 0x08;
constexpr std::uint8_t VAR_LOCK_BOUNDS = 0x10;
constexpr std::uint8_t VAR_LOCK_DEFUZZ = 0x20;
constexpr std::uint8_t VAR_LOCK_NAME = 0x40;
constexpr std::uint8_t VAR_LOCK_UNIT = 0x80;
// Lock bits of a member's `lock_flags`.
constexpr std::uint8_t MEMBER_LOCK_POINTS = 0x02;  // the editor shows no marks
constexpr std::uint8_t MEMBER_LOCK_NAME = 0x40;

// The mask the editors OR with every record's lock_flags: zero, except
// while a simulation runs (set_sim_locks).
extern std::uint8_t global_lock_mask;

// The bits a running simulation holds: no deletion, no change of the
// connections, the resolution or the bounds. Membership points and names
// stay editable, so a run can be tuned while it steps.
constexpr std::uint8_t kSimLockMask =
    VAR_LOCK_DELETE | VAR_LOCK_CONNECT | VAR_LOCK_RESOLUTION | VAR_LOCK_BOUNDS;

// Adds the simulation's bits to global_lock_mask (running) or takes them out
// again; other bits of the mask are kept.
void set_sim_locks(bool running);

// A record's own lock bits together with the global mask.
template <typename Record>
inline std::uint8_t effective_locks(const Record* record) {
    return static_cast<std::uint8_t>(record->lock_flags | global_lock_mask);
}

// The entry points of a channel library, as channels/orbweaver_channel.h
// defines them for plug-in authors.
using DllOpenProc = std::int16_t (*)(std::int16_t channel);
using DllCloseProc = void (*)(std::int16_t channel);
using DllReadProc = std::int16_t (*)(std::int16_t channel, double* value);
using DllWriteProc = std::int16_t (*)(std::int16_t channel, double value);

struct Variable {
    char name[kNameBytes];
    char unit[kNameBytes];
    Window window;
    std::int16_t net_x;
    std::int16_t net_y;
    Window net_symbol;
    std::int16_t kind;
    std::int16_t defuzzify_method;
    std::int16_t curve_type;
    std::uint8_t lock_flags;
    std::uint8_t lock_pad[3];
    double lower_bound;
    double upper_bound;
    std::uint16_t resolution;
    double step;
    std::uint16_t value_index;
    ObjList* members;    // Member*, display order
    ObjList* input_of;   // RuleSet* reading this variable
    ObjList* output_of;  // RuleSet* writing this variable
    std::int16_t eval_level;
    std::int16_t data_source;
    char dll_name[kDllNameBytes];
    void* dll_handle;
    char channel_name[kChannelNameBytes];
    std::int16_t channel_id;
    DllOpenProc dll_open;  // the loaded library's entry points, null while none is
    DllCloseProc dll_close;
    DllReadProc dll_read;
    DllWriteProc dll_write;
};

struct Member {
    char name[kNameBytes];
    std::uint8_t lock_flags;
    std::uint8_t lock_pad[3];
    Grade grade;
    std::uint16_t reserved;
    std::int16_t colour_index;
    ObjList* points;         // MBPoint*, strictly increasing x, 0 .. resolution - 1
    ObjList* result_points;  // MBPoint*, the clipped output curve, or null
    ObjList* sources;        // FuzzyOp* concluding this attribute (any rule set)
    Variable* variable;      // owner
};

struct MBPoint {
    std::uint16_t x;
    Grade y;
};

// A new variable: empty texts, bounds, step and resolution 0, three empty
// lists, channel_id -1. Null when memory runs out (nothing left allocated).
Variable* variable_create();

// Frees an unconnected variable with its members (see member_free). A
// variable still connected is disconnected from its rule sets first. It must
// not be in the project's list any more (variable_delete does both).
void variable_free(Variable* variable);

// The first variable of the list whose name equals `name` exactly, else null.
Variable* variable_find(const ObjList* variables, const char* name);

// A duplicate with the same settings and copies of the members (names,
// grades, colours, points); no connections, data source, channel, windows or
// position. The name is copied too (the rule net empties it for its "Variable
// kopieren" dialog). Null on exhaustion (the partial copy is freed).
Variable* variable_copy(const Variable* source);

// The fields of the variable dialog as typed.
struct VariableEdit {
    const char* name;
    const char* unit;
    const char* lower;       // read with text_read_real (a point or a comma)
    const char* upper;       // read with text_read_real
    const char* resolution;  // read as an unsigned decimal number
};

// Validates an edit of `variable` against the other variables of the project
// (`variables`, may be null) in the order name, bounds, resolution. Returns 0
// or the error code of the first failure (kErrVariableName, kErrNotANumber
// for a bound that is no number, kErrBounds,
// kErrResolution with the format arguments 2 and 32767, kErrRescale); for
// kErrRescale `*failing` (when given) receives the first member that does
// not survive the rescaling; MODEL_INVALID for a null variable. A null text counts as unchanged.
// Changes nothing.
std::int16_t variable_edit_check(const ObjList* variables, const Variable* variable,
                                 const VariableEdit& edit, const Member** failing = nullptr);

// Validates like variable_edit_check and, only when that passes, applies the
// edit: changed name and unit, bounds, resolution (rescaling every member,
// value_index 0); each change marks the project modified; step is always
// recomputed. Returns the check's result (0 when applied).
std::int16_t variable_edit_apply(const ObjList* variables, Variable* variable,
                                 const VariableEdit& edit, const Member** failing = nullptr);

// How far below a grid point, in grid steps, a value still lands on it: a
// value typed as shown ("0.70" on a grid of 0.1) comes out of the division
// a rounding error short of its index and must not fall to the point below.
constexpr double kGridTolerance = 1e-9;

// Sets value_index from a real value with clamping: the grid point at or
// below the value (within kGridTolerance of a step below a point counts as
// on it); 1 when the value lay strictly inside the interval, else 0 (and 0
// for null).
std::int16_t variable_value_to_index(Variable* variable, double value);

// The grid index variable_value_to_index would set, without setting it (0
// for null).
std::uint16_t variable_index_for(const Variable* variable, double value);

// lower_bound + value_index * step (0.0 for null).
double variable_index_to_value(const Variable* variable);

// Orders the members by the centres of gravity of their functions, left to
// right; equal centres keep their order. Returns objlist_sort's result.
std::int16_t variable_sort_members(Variable* variable);

// A new member for a grid of `resolution` points: empty name, points (0, 0)
// and (resolution - 1, 0), empty result_points and sources. Null on
// exhaustion.
Member* member_create(std::uint16_t resolution);

// Frees a member that is in no variable any more: its points and
// result_points with their elements, its sources list, the record.
void member_free(Member* member);

// The colour number of a new attribute: the last member's + 1, or 1.
std::int16_t member_next_colour_index(const Variable* variable);

// The member of the variable whose name equals `name` exactly, else null.
Member* member_find(const Variable* variable, const char* name);

// Whether `name` may be given to an attribute of the variable: for a new one
// (`renamed` null) no member may have it; for a rename of `renamed` the
// unchanged name passes, any other must be free.
bool member_name_ok(const Variable* variable, const Member* renamed, const char* name);

// Appends the member to the variable and gives it its attribute nodes in
// every connected rule set. Status: 7 null argument, 1 exhaustion (undone),
// 2 the member or its name is already there, 0 done. Sets member->variable.
std::int16_t member_insert(Variable* variable, Member* member);

// A new point; null on exhaustion.
MBPoint* mbpoint_create(std::uint16_t x, Grade y);

// A new list of copies of the points, in order; null (nothing allocated) on
// exhaustion or for a null list.
ObjList* points_copy(const ObjList* points);

// The factor of a resolution change: (new - 1) / (old - 1).
double rescale_factor(std::uint16_t old_resolution, std::uint16_t new_resolution);

// Whether the points keep strictly increasing x after rescaling by `factor`
// (false for factor <= 0).
bool points_rescale_ok(const ObjList* points, double factor);

// Every x becomes floor(x * factor + 0.5); grades stay.
void points_rescale(ObjList* points, double factor);
