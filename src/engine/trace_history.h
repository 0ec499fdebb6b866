#pragma once
// The recorded history of a run: per recorded variable, its crisp value
// (`value_index`) after every simulation step, and the export of what was
// recorded as CSV. Used by the data recorder window and by the command
// line's run.
//
// The samples live in ordinary containers, not in the memory manager: a long
// run must not exhaust the model's memory. Each trace is a ring that keeps
// its newest `capacity` samples (1 000 000 unless the history says
// otherwise); older ones are dropped, and the export says so.
//
// Steps are counted from 0, the first sample set the history took. A trace
// added later starts with an empty history at the step then current, so
// every trace holds the steps from max(its first step, steps - capacity) to
// steps - 1, one sample each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_status.h"

struct Project;
struct Variable;

constexpr std::size_t kTraceCapacity = 1000000;

struct Trace {
    Variable* variable;               // the recorded variable; not owned
    std::uint64_t first_step;         // the history's step of the first sample
    std::uint64_t total;              // samples taken since the trace was added
    std::vector<std::uint16_t> ring;  // the newest min(total, capacity) samples
    std::size_t head;                 // where the next sample goes once the ring is full
};

struct TraceHistory {
    std::size_t capacity = kTraceCapacity;  // at least 1
    std::uint64_t steps = 0;                // sample sets taken so far
    std::vector<Trace> traces;              // in the order they were added
};

// Appends an empty trace of `variable` and returns it (valid until the next
// add or remove).
Trace& trace_add(TraceHistory& history, Variable* variable);

// Whether a variable of this kind is recorded: inputs and final outputs
// (kind 1 or 3).
bool trace_records(const Variable* variable);

// A trace for every variable of the project that trace_records, in list
// order.
void trace_add_recorded(TraceHistory& history, const Project* project);

// Removes the trace of `variable` with its samples; false when it has none.
bool trace_remove(TraceHistory& history, const Variable* variable);

// The trace of `variable`, or null.
Trace* trace_find(TraceHistory& history, const Variable* variable);

// Takes one sample set: every trace's variable's current value_index.
void trace_history_record(TraceHistory& history);

// How many samples the trace holds now.
std::size_t trace_size(const Trace& trace);

// Sample k of the trace, 0 the newest. REQUIRES: k < trace_size(trace).
std::uint16_t trace_sample(const Trace& trace, std::size_t k);

// The first step any trace still holds: nonzero once older samples were
// dropped (equal to `steps` when nothing is held).
std::uint64_t trace_history_first_kept(const TraceHistory& history);

// Writes the history as CSV text in pieces to `write` (false from it stops
// the export, and the result is false):
//   - when older samples were dropped, a first line
//     "# steps 0 to N dropped, the last C samples of each variable kept";
//   - the header "step,<name>,<name>..." (one column per trace; a name
//     holding a comma, a quote or a line break is quoted, quotes doubled);
//   - one row per held step: the step, then each variable's value in its
//     units (lower_bound + sample * step, up to 10 significant digits, with
//     a decimal point whatever the locale), empty where the trace holds no
//     sample of that step.
bool trace_history_csv(const TraceHistory& history,
                       const std::function<bool(std::string_view)>& write);

// Appends a column name to a CSV line as the header above spells it:
// quoted when it holds a comma, a quote or a line break, quotes doubled.
void trace_csv_append_name(std::string& out, std::string_view name);

// The whole CSV text (for small histories and tests).
std::string trace_history_csv_text(const TraceHistory& history);

// Writes the CSV into the file at `path` (UTF-8) through the safe writer:
// the old file stays whole when anything fails.
FileStatus trace_history_save_csv(const TraceHistory& history, const char* path);
