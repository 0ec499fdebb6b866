#include "simwindows/recorder_model.h"

#include <algorithm>
#include <cstddef>

#include "model/project.h"
#include "model/variable.h"
#include "shell/record_rebind.h"

namespace {

// The place of the variable's trace, or -1.
int index_of(TraceHistory& history, const Variable* variable) {
    // The index is the pointer's distance from the start of the trace array.
    const Trace* trace = trace_find(history, variable);
    return trace ? static_cast<int>(trace - history.traces.data()) : -1;
}

}  // namespace

void RecorderModel::add(Variable* variable) {
    trace_add(history_, variable);
    rows_.push_back({false, next_colour_});
    ++next_colour_;
}

void RecorderModel::open(const Project* project) {
    // Clearing first restarts the colours at 1.
    close();
    trace_add_recorded(history_, project);
    for (std::size_t i = 0; i < history_.traces.size(); ++i) {
        rows_.push_back({false, next_colour_++});
    }
}

void RecorderModel::close() {
    history_ = TraceHistory{};
    rows_.clear();
    selected_count_ = 0;
    next_colour_ = 1;
}

// A variable that keeps its status, recorded or not, gives -1.
int RecorderModel::variable_changed(Variable* variable, bool* added) {
    const int at = index_of(history_, variable);
    *added = false;
    if (at >= 0 && !trace_records(variable)) {
        return variable_deleting(variable);
    }
    if (at < 0 && trace_records(variable)) {
        add(variable);
        *added = true;
        return static_cast<int>(rows_.size()) - 1;
    }
    return -1;
}

int RecorderModel::variable_deleting(const Variable* variable) {
    const int at = index_of(history_, variable);
    if (at < 0) {
        return -1;
    }
    history_.traces.erase(history_.traces.begin() + at);
    // The flag must be read before its row is erased, or the count would drift.
    if (rows_[static_cast<std::size_t>(at)].shown) {
        --selected_count_;
    }
    rows_.erase(rows_.begin() + at);
    return at;
}

void RecorderModel::records_replaced(const RecordRebind& rebind, const Project* project) {
    for (std::size_t i = history_.traces.size(); i-- > 0;) {
        Trace& trace = history_.traces[i];
        Variable* now = rebind.variable(trace.variable);
        if (now && trace_records(now)) {
            trace.variable = now;
            continue;
        }
        history_.traces.erase(history_.traces.begin() + static_cast<std::ptrdiff_t>(i));
        if (rows_[i].shown) {
            --selected_count_;
        }
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!project) {
        return;
    }
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (trace_records(v) && index_of(history_, v) < 0) {
            add(v);
        }
    }
}

void RecorderModel::set_shown(const std::vector<bool>& shown) {
    selected_count_ = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Missing flags count as not shown: three rows with one true flag give a count of 1.
        rows_[i].shown = i < shown.size() && shown[i];
        selected_count_ += rows_[i].shown ? 1 : 0;
    }
}

PlotAdvance RecorderModel::record(int plot_width, int plot_height) {
    // The sample is stored before the cursor advances.
    trace_history_record(history_);
    return plot_advance(cursor_x_, plot_width, plot_height, selected_count_ > 0);
}

void RecorderModel::resized(int plot_width) {
    // The first trace's length stands for the history, 0 without traces.
    const std::size_t first = history_.traces.empty() ? 0 : trace_size(history_.traces.front());
    cursor_x_ = plot_resized_cursor(cursor_x_, plot_width, first);
}

StepScale RecorderModel::scale(int plot_width) const {
    return step_scale(zoom_, trace_history_first_kept(history_), history_.steps, cursor_x_,
                      plot_width);
}

int RecorderModel::axis_trace(int current) const {
    if (current >= 0 && static_cast<std::size_t>(current) < rows_.size() &&
        rows_[static_cast<std::size_t>(current)].shown) {
        return current;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].shown) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
