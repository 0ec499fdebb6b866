#include "engine/trace_history.h"

#include <algorithm>
#include <charconv>

#include "foundation/objlist.h"
#include "foundation/safe_file.h"
#include "model/project.h"
#include "model/variable.h"

namespace {

// Rows are gathered into pieces of about this size before they are handed
// on, so a million rows cost a few hundred writes.
constexpr std::size_t kPiece = std::size_t{1} << 16;

// The largest 64-bit number has 20 digits, so the buffer suffices. to_chars writes no terminator;
// its end pointer gives the length.
void append_number(std::string& out, std::uint64_t n) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

// Ten digits hide the rounding noise of the grid arithmetic: 0.1 + 0.2 comes out as 0.3.
void append_real(std::string& out, double value) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10);
    out.append(text, result.ptr);
}

// The first step the trace still holds.
std::uint64_t first_held(const Trace& trace) {
    // total minus the size is the number of dropped samples: first_step 5, total 12 and 10 samples
    // held give step 7.
    return trace.first_step + (trace.total - trace_size(trace));
}

}  // namespace

// first_step is the number of the step recorded next. A variable added twice gets two traces, of
// which trace_find and trace_remove take the first.
Trace& trace_add(TraceHistory& history, Variable* variable) {
    history.traces.push_back(Trace{variable, history.steps, 0, {}, 0});
    return history.traces.back();
}

bool trace_records(const Variable* variable) {
    return variable && (variable->kind == VAR_INPUT || variable->kind == VAR_OUTPUT);
}

void trace_add_recorded(TraceHistory& history, const Project* project) {
    if (!project) {
        return;
    }
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (trace_records(v)) {
            trace_add(history, v);
        }
    }
}

bool trace_remove(TraceHistory& history, const Variable* variable) {
    auto& traces = history.traces;
    const auto it = std::find_if(traces.begin(), traces.end(),
                                 [variable](const Trace& t) { return t.variable == variable; });
    if (it == traces.end()) {
        return false;
    }
    traces.erase(it);
    return true;
}

Trace* trace_find(TraceHistory& history, const Variable* variable) {
    for (Trace& t : history.traces) {
        if (t.variable == variable) {
            return &t;
        }
    }
    return nullptr;
}

void trace_history_record(TraceHistory& history) {
    // A capacity of 0 counts as 1, which keeps the modulo below defined.
    const std::size_t capacity = std::max<std::size_t>(history.capacity, 1);
    for (Trace& t : history.traces) {
        // A trace without variable still takes a 0, so that it stays in step with the others.
        const std::uint16_t sample = t.variable ? t.variable->value_index : 0;
        // With capacity 3, head goes 1, 2, 0 while the ring fills; the fourth sample overwrites
        // place 0 and head becomes 1. The newest sample is thus the one just before head,
        // cyclically.
        if (t.ring.size() < capacity) {
            t.ring.push_back(sample);
            t.head = t.ring.size() % capacity;
        } else {
            t.ring[t.head] = sample;
            t.head = (t.head + 1) % capacity;
        }
        ++t.total;
    }
    ++history.steps;
}

std::size_t trace_size(const Trace& trace) {
    return trace.ring.size();
}

std::uint16_t trace_sample(const Trace& trace, std::size_t k) {
    const std::size_t n = trace.ring.size();
    // Adding n keeps the unsigned sum from going below zero: head 1, n 3 and k 0 give place 0, and
    // k 2 gives place 1, the oldest.
    return trace.ring[(trace.head + n - 1 - k) % n];
}

std::uint64_t trace_history_first_kept(const TraceHistory& history) {
    std::uint64_t first = history.steps;
    for (const Trace& t : history.traces) {
        if (trace_size(t) > 0) {
            first = std::min(first, first_held(t));
        }
    }
    return first;
}

void trace_csv_append_name(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

bool trace_history_csv(const TraceHistory& history,
                       const std::function<bool(std::string_view)>& write) {
    std::string out;
    const std::uint64_t first = trace_history_first_kept(history);
    bool dropped = false;
    for (const Trace& t : history.traces) {
        dropped = dropped || t.total > trace_size(t);
    }
    if (dropped && first > 0) {
        out += "# steps 0 to ";
        append_number(out, first - 1);
        out += " dropped, the last ";
        append_number(out, history.capacity);
        out += " samples of each variable kept\n";
    }
    out += "step";
    for (const Trace& t : history.traces) {
        out += ',';
        trace_csv_append_name(out, t.variable ? t.variable->name : "");
    }
    out += '\n';
    for (std::uint64_t step = first; step < history.steps; ++step) {
        append_number(out, step);
        for (const Trace& t : history.traces) {
            out += ',';
            if (t.variable && step >= first_held(t)) {
                const std::size_t k = static_cast<std::size_t>(history.steps - 1 - step);
                const Variable* v = t.variable;
                append_real(out, v->lower_bound + trace_sample(t, k) * v->step);
            }
        }
        out += '\n';
        if (out.size() >= kPiece) {
            if (!write(out)) {
                return false;
            }
            out.clear();
        }
    }
    return out.empty() || write(out);
}

std::string trace_history_csv_text(const TraceHistory& history) {
    std::string text;
    trace_history_csv(history, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

FileStatus trace_history_save_csv(const TraceHistory& history, const char* path) {
    // A failed write ends the export early, and its false reaches safe_file_write as the result of
    // the callback.
    return safe_file_write(path, [&history](SafeFileOut& out) {
        return trace_history_csv(history,
                                 [&out](std::string_view piece) { return out.write(piece); });
    });
}
