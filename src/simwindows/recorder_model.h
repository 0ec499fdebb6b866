#pragma once
// What the data recorder keeps, without its window: a trace per input and
// final output (the history itself is engine/trace_history.h), which traces
// are shown, their colour numbers, the plot's cursor and its zoom. The
// window mirrors the traces in its list, in the same order.
//
// Colour numbers are handed out in creation order, 1, 2, 3, ..., and never
// given twice while the window lives: a trace added after others were
// removed gets the next number, not a freed one.

#include <cstdint>
#include <vector>

#include "engine/trace_history.h"
#include "simwindows/recorder_axes.h"
#include "simwindows/recorder_plot.h"

struct Project;
struct RecordRebind;
struct Variable;

struct RecorderRow {
    bool shown;                 // selected in the list: its curve is drawn
    std::int16_t colour_index;  // curve colour: member_colour(colour_index)
};

class RecorderModel {
  public:
    // Traces for every input and final output of the project, in list order,
    // colours 1, 2, ...; nothing shown. The cursor keeps its place.
    void open(const Project* project);
    // Drops every trace with its samples.
    void close();

    // UM_VARIABLE_CHANGED: a trace whose variable is no longer recorded is
    // removed, a recorded variable without one gets a new empty trace at the
    // end. The index of the removed or added trace, or -1 when nothing
    // changed; `added` says which.
    int variable_changed(Variable* variable, bool* added);
    // UM_VARIABLE_DELETING: the trace of the variable goes; its index or -1.
    int variable_deleting(const Variable* variable);
    // UM_RECORDS_REPLACED: each trace follows its variable's new record with
    // its samples, colour and selection; a trace without one, or whose
    // variable is no longer recorded, goes; a recorded variable of
    // `project` without a trace gets a new one at the end.
    void records_replaced(const RecordRebind& rebind, const Project* project);

    // The list's selection, one flag per trace in order.
    void set_shown(const std::vector<bool>& shown);

    // UM_SIM_CYCLE: one sample per trace, then the cursor moves in a plot of
    // that size.
    PlotAdvance record(int plot_width, int plot_height);
    // After the plot was resized.
    void resized(int plot_width);

    // The zoom of the plot; the cursor moves on in either, so a return to
    // one pixel per step finds the chart recorder where it would be.
    void set_zoom(RecorderZoom zoom) { zoom_ = zoom; }
    RecorderZoom zoom() const { return zoom_; }
    // Which steps a plot `plot_width` wide shows, and where.
    StepScale scale(int plot_width) const;
    // The trace whose values the value axis shows: trace `current` when it
    // is shown, else the first shown one; -1 when none is shown.
    int axis_trace(int current) const;

    const TraceHistory& history() const { return history_; }
    const std::vector<RecorderRow>& rows() const { return rows_; }
    int selected_count() const { return selected_count_; }
    int cursor_x() const { return cursor_x_; }

  private:
    void add(Variable* variable);

    TraceHistory history_;
    std::vector<RecorderRow> rows_;
    int selected_count_ = 0;
    int cursor_x_ = 0;
    std::int16_t next_colour_ = 1;
    RecorderZoom zoom_ = RecorderZoom::PixelPerStep;
};
