#pragma once
// The data recorder's axes without a window: which steps the plot shows and
// at which columns, in either zoom ("1 Pixel je Schritt", the chart
// recorder of recorder_plot.h, or the whole run fitted to the width), the
// step under the mouse, the curves of a fitted run (one vertical stroke of
// minimum to maximum per pixel column once the run is longer than the plot
// is wide, so a long run costs one pass over its samples, not a line per
// step), the ticks of the step and the value axis, and the line that lists
// the traces' values at a step.
//
// Steps are numbered as the history counts them (engine/trace_history.h):
// 0 is the first sample set, steps - 1 the newest.

#include <QLine>
#include <QPolygon>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct Trace;
struct TraceHistory;
struct Variable;

enum class RecorderZoom {
    PixelPerStep,  // the newest step at the cursor, one pixel per older step
    WholeRun,      // every step held, from the first to the newest, across the width
};

// Where the steps lie in a plot `width` pixels wide. Nothing is shown when
// count is 0.
struct StepScale {
    RecorderZoom zoom = RecorderZoom::PixelPerStep;
    int width = 0;
    int newest_x = 0;         // PixelPerStep: the column of the newest step
    std::uint64_t first = 0;  // the oldest step shown
    std::uint64_t last = 0;   // the newest step shown
    std::uint64_t count = 0;  // last - first + 1, or 0
};

// The scale of a history whose steps `first_kept` … `steps` - 1 are held,
// with the chart recorder's cursor at `cursor_x`.
StepScale step_scale(RecorderZoom zoom, std::uint64_t first_kept, std::uint64_t steps, int cursor_x,
                     int width);

// True when a fitted run has more steps than columns: each column then
// stands for several steps (column_steps).
bool step_scale_per_column(const StepScale& scale);

// The column of a shown step (a fraction where a fitted short run spreads
// its steps; whole columns otherwise).
double step_x(const StepScale& scale, std::uint64_t step);

// The step drawn at column x, or none: outside the plot, right of the
// newest step, left of the oldest. A column standing for several steps
// answers the first of them.
std::optional<std::uint64_t> step_at(const StepScale& scale, int x);

// The steps column x stands for, first and last (per-column scales only).
struct StepRange {
    std::uint64_t first, last;
};
StepRange column_steps(const StepScale& scale, int x);

// A fitted run's curve of one trace in a plot `height` high: the point of
// every shown step it holds, rows as plot_y gives them.
QPolygon fitted_curve(const Trace& trace, const StepScale& scale, int height);

// The same once a column stands for several steps: per column one vertical
// line from the lowest to the highest row of its steps, stretched to the
// previous column's newest row so that the curve has no gaps.
std::vector<QLine> column_curve(const Trace& trace, const StepScale& scale, int height);

// A round step (1, 2 or 5 × 10^k) at least `raw`; 1 for anything not
// positive.
double round_step(double raw);

// The step numbers that get a tick: multiples of a round step, whole
// numbers at least `min_gap` pixels apart, from scale.first to scale.last.
std::vector<std::uint64_t> step_ticks(const StepScale& scale, int min_gap);

// The values of a variable's axis that get a tick in a plot `height` high:
// multiples of a round step from its lower bound to its top grid value,
// at least `min_gap` pixels apart.
std::vector<double> value_ticks(const Variable* variable, int height, int min_gap);

// The row of a value of the variable, as plot_y places grid indices (no
// rounding: ticks between grid points lie between rows).
double value_row(const Variable* variable, double value, int height);

// "Schritt 12: level = 0.5 m, valve = 37.5 %": every trace's value at
// `step` in its units, "—" where the trace holds no sample of it.
QString recorder_readout(const TraceHistory& history, std::uint64_t step);

// A tick's number: as many decimals as ticks `every` apart need.
QString axis_number(double value, double every);

// An axis title: the variable's name with its unit in brackets.
QString axis_title(const Variable* variable);
