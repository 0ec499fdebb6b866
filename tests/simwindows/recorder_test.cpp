// The data recorder without its window: its traces, colour numbers, the
// plot's cursor, scrolling and the mapping of values to rows.

#include <gtest/gtest.h>

#include <vector>

#include "model/project.h"
#include "model/text.h"
#include "simwindows/recorder_axes.h"
#include "simwindows/recorder_layout.h"
#include "simwindows/recorder_model.h"
#include "simwindows/recorder_plot.h"
#include "support/project_builder.h"

namespace {

using namespace builder;

// GoogleTest builds a new fixture object for each test, so every test opens a fresh model on the
// same four variables. The project lists them as a, mid, b, c; mid stands between two traced
// inputs, so passing it over shows in the order of the traces.
class Recorder : public ::testing::Test {
  protected:
    void SetUp() override {
        project = project_create();
        a = variable(project, "a", VAR_INPUT);
        mid = variable(project, "mid", VAR_INTERMEDIATE);
        b = variable(project, "b", VAR_INPUT);
        c = variable(project, "c", VAR_OUTPUT);
        // Opened last, because open takes its traces from the variables the project holds by then.
        model.open(project);
    }
    void TearDown() override { project_free(project); }

    std::vector<Variable*> traced() const {
        std::vector<Variable*> out;
        for (const Trace& t : model.history().traces) {
            out.push_back(t.variable);
        }
        return out;
    }
    std::vector<int> colours() const {
        std::vector<int> out;
        for (const RecorderRow& r : model.rows()) {
            out.push_back(r.colour_index);
        }
        return out;
    }

    Project* project = nullptr;
    Variable *a, *mid, *b, *c;
    RecorderModel model;
};

TEST_F(Recorder, TracesInputsAndFinalOutputsButNoIntermediate) {
    EXPECT_EQ(traced(), (std::vector<Variable*>{a, b, c}));
    EXPECT_EQ(colours(), (std::vector<int>{1, 2, 3}));
    // An intermediate that becomes an input gets a trace with no history.
    model.record(100, 50);
    // Writing the kind tells the model nothing; the trace list follows only when variable_changed
    // is called.
    mid->kind = VAR_INPUT;
    bool added = false;
    // The result is the row concerned: a, b and c hold rows 0 to 2, so the new trace lands in row
    // 3.
    EXPECT_EQ(model.variable_changed(mid, &added), 3);
    EXPECT_TRUE(added);
    // The single record call came before mid had a trace, so mid has 0 samples where a has 1.
    EXPECT_EQ(trace_size(model.history().traces[3]), 0u);
    EXPECT_EQ(trace_size(model.history().traces[0]), 1u);
    // Unchanged in kind: nothing happens.
    EXPECT_EQ(model.variable_changed(a, &added), -1);
}

TEST_F(Recorder, ColourNumbersAreNotReused) {
    b->kind = VAR_INTERMEDIATE;
    // Preset to true, so that the false expected below must have been written by the call.
    bool added = true;
    EXPECT_EQ(model.variable_changed(b, &added), 1);
    EXPECT_FALSE(added);
    b->kind = VAR_INPUT;
    model.variable_changed(b, &added);
    // b comes back at the end, not in its old row 1, and takes colour 4 because 1 to 3 were
    // already given out.
    EXPECT_EQ(traced(), (std::vector<Variable*>{a, c, b}));
    EXPECT_EQ(colours(), (std::vector<int>{1, 3, 4}));
    // Removing the last one and adding again gives a new number too.
    EXPECT_EQ(model.variable_deleting(b), 2);
    // The trace is already gone, so the second call finds no row and answers -1.
    EXPECT_EQ(model.variable_deleting(b), -1);
    mid->kind = VAR_OUTPUT;
    model.variable_changed(mid, &added);
    // Colour 4 went with b, yet mid gets 5: the numbering goes on from the last number given, not
    // from the highest one in use.
    EXPECT_EQ(colours(), (std::vector<int>{1, 3, 5}));
    // A new window starts counting again.
    model.open(project);
    // Four rows now, since mid has become an output and b is an input again.
    EXPECT_EQ(colours(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Recorder, SelectionCountsTheShownTraces) {
    model.set_shown({true, false, true});
    EXPECT_EQ(model.selected_count(), 2);
    model.variable_deleting(a);
    EXPECT_EQ(model.selected_count(), 1);
    // With a gone, row 1 is c, which was shown as row 2: the flag moves along with its trace.
    EXPECT_TRUE(model.rows()[1].shown);
}

TEST(RecorderPlot, AfterWSamplesTheNextScrollsByHalfTheWidth) {
    const int w = 10;
    const int h = 7;
    int cursor = 0;
    for (int i = 1; i <= w; ++i) {
        const PlotAdvance a = plot_advance(cursor, w, h, true);
        // plot_advance moves the cursor itself, so the rectangle below is measured from the new
        // position: the first sample puts the cursor at 1 and repaints columns -1 to 1.
        EXPECT_EQ(a.scroll_by, 0);
        EXPECT_EQ(a.repaint, QRect(cursor - 2, 0, 3, h));
    }
    EXPECT_EQ(cursor, w);
    const PlotAdvance a = plot_advance(cursor, w, h, true);
    EXPECT_EQ(cursor, w / 2 - 1);
    EXPECT_EQ(a.scroll_by, w / 2);
    // For w = 10 the cursor goes from 10 to 4, the picture moves by 5, and columns 4 to 9 are
    // repainted, up to the right edge.
    EXPECT_EQ(a.repaint, QRect(w / 2 - 1, 0, w / 2 + 1, h));
    // With nothing shown the cursor still goes back, nothing is painted.
    cursor = w;
    const PlotAdvance quiet = plot_advance(cursor, w, h, false);
    EXPECT_EQ(cursor, w / 2 - 1);
    EXPECT_EQ(quiet.scroll_by, 0);
    EXPECT_TRUE(quiet.repaint.isEmpty());
}

TEST(RecorderPlot, IndexZeroOnTheBottomRowTheTopIndexOnTheTopRow) {
    struct Case {
        std::uint16_t sample, resolution;
        int height, y;
    };
    const std::vector<Case> cases = {
        {0, 256, 100, 99}, {255, 256, 100, 0}, {128, 256, 101, 100 - 50},
        {0, 2, 1, 0},      {1, 2, 1, 0},       {0, 1, 50, 49},  // one grid point
        {0, 0, 50, 49},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot_y(c.sample, c.resolution, c.height), c.y)
            << c.sample << "/" << c.resolution << " in " << c.height;
    }
    // At every height, not only where floating point happens to be exact
    // (29 / 100 * 100 falls short of 29).
    for (int height = 2; height < 600; ++height) {
        for (std::uint16_t resolution : {11, 21, 101, 256}) {
            const auto top = static_cast<std::uint16_t>(resolution - 1);
            ASSERT_EQ(plot_y(top, resolution, height), 0) << resolution << " in " << height;
            ASSERT_EQ(plot_y(0, resolution, height), height - 1);
        }
    }
}

TEST(RecorderPlot, CurvesStartAtTheCursorAndStopLeftOfTheRepaintedArea) {
    Variable* v = builder::variable(nullptr, "v", VAR_INPUT, 11);
    TraceHistory history;
    trace_add(history, v);
    for (int i = 0; i < 8; ++i) {
        v->value_index = static_cast<std::uint16_t>(i);
        trace_history_record(history);
    }
    const Trace& t = history.traces[0];
    // Cursor 8 in a plot 20 wide, 11 high: row 10 - index.
    QPolygon all = plot_curve(t, 8, 20, 11, 0);
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all.front(), QPoint(8, 10 - 7));
    EXPECT_EQ(all.back(), QPoint(1, 10));
    // A strip from 6: the samples from 8 down to one left of it.
    QPolygon strip = plot_curve(t, 8, 20, 11, 6);
    // Columns 8, 7, 6 and 5: the point at 5 is the outer end of the segment that enters the strip.
    EXPECT_EQ(strip.size(), 4);
    EXPECT_EQ(strip.back().x(), 5);
    // The cursor beyond the width draws from the last column.
    EXPECT_EQ(plot_curve(t, 30, 20, 11, 0).front().x(), 19);
    // No project holds v, so the test frees it itself, after the last curve is drawn.
    variable_free(v);
}

TEST(RecorderPlot, AResizeBelowTheCursorPullsItBack) {
    // A cursor equal to the width is still valid, as in the second check. Beyond it, the cursor
    // drops to half the new width, 40 / 2 = 20, unless the third argument is smaller, as 7 is.
    EXPECT_EQ(plot_resized_cursor(50, 80, 10), 50);
    EXPECT_EQ(plot_resized_cursor(50, 50, 10), 50);
    EXPECT_EQ(plot_resized_cursor(50, 40, 100), 20);
    EXPECT_EQ(plot_resized_cursor(50, 40, 7), 7);
}

TEST(RecorderLayout, ShareTheHeightBetweenPlotAndListAroundTheAxes) {
    struct Case {
        QSize client;
        QRect plot, list;
    };
    // cw 8, ch 16: the plot from 7 cw, the list from 2 cw; below the plot
    // its step axis (ch + 6) and half a ch.
    const std::vector<Case> cases = {
        {QSize(400, 100), QRect(56, 16, 328, 48), QRect(16, 96, 368, 32)},  // H' below 5 ch
        {QSize(400, 208), QRect(56, 16, 328, 68), QRect(16, 116, 368, 64)},
        {QSize(400, 300), QRect(56, 16, 328, 160), QRect(16, 208, 368, 64)},
        {QSize(100, 300), QRect(56, 16, 128, 160), QRect(16, 208, 160, 64)},  // the least widths
    };
    for (const Case& c : cases) {
        const RecorderLayout l = recorder_layout(c.client, 8, 16);
        EXPECT_EQ(l.plot, c.plot) << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(l.list, c.list) << c.client.width() << "x" << c.client.height();
        // The axes hug the plot's frame, the readout sits below the list,
        // and nothing overlaps.
        EXPECT_EQ(l.value_axis, QRect(0, l.plot.top(), 54, l.plot.height()));
        EXPECT_EQ(l.step_axis.top(), l.plot.bottom() + 3);
        EXPECT_LT(l.step_axis.bottom(), l.list.top());
        EXPECT_EQ(l.readout, QRect(16, l.list.bottom() + 5, l.list.width(), 16));
        EXPECT_EQ(l.zoom.right(), l.plot.right());
        EXPECT_LT(l.zoom.bottom(), l.plot.top());
        EXPECT_LT(l.title.right(), l.zoom.left());
    }
    // The default window holds all of it.
    const RecorderLayout d = recorder_layout(recorder_client_size(8, 16), 8, 16);
    EXPECT_LE(d.readout.bottom(), recorder_client_size(8, 16).height());
    EXPECT_EQ(recorder_client_size(8, 16), QSize(200, 208));
}

// A history of one trace of `v` with the samples `values`, oldest first,
// after `before` steps in which the trace did not exist yet.
TraceHistory history_of(Variable* v, const std::vector<int>& values, std::uint64_t before = 0) {
    TraceHistory h;
    h.steps = before;
    trace_add(h, v);
    for (int value : values) {
        v->value_index = static_cast<std::uint16_t>(value);
        trace_history_record(h);
    }
    return h;
}

TEST(RecorderAxes, StepsAndColumnsInBothZooms) {
    using Z = RecorderZoom;
    struct History {
        Z zoom;
        std::uint64_t first_kept, steps;
        int cursor, width;
    };
    struct Case {
        const char* what;
        History h;
        std::uint64_t first, last;             // the steps shown
        std::vector<std::pair<int, long>> at;  // column, step there or -1
    };
    const std::vector<Case> cases = {
        {"chart recorder, newest at the cursor",
         {Z::PixelPerStep, 0, 8, 8, 20},
         0,
         7,
         {{8, 7}, {1, 0}, {0, -1}, {9, -1}, {-1, -1}, {20, -1}}},
        {"chart recorder after scrolling",
         {Z::PixelPerStep, 0, 1000, 9, 20},
         990,
         999,
         {{9, 999}, {0, 990}, {10, -1}}},
        {"cursor beyond the width: the last column",
         {Z::PixelPerStep, 0, 50, 30, 20},
         30,
         49,
         {{19, 49}, {0, 30}}},
        {"a short run stretched",
         {Z::WholeRun, 0, 11, 3, 101},
         0,
         10,
         {{0, 0}, {10, 1}, {14, 1}, {16, 2}, {100, 10}}},
        {"one step", {Z::WholeRun, 0, 1, 1, 50}, 0, 0, {{0, 0}, {49, 0}}},
        {"a long run, many steps a column",
         {Z::WholeRun, 0, 100000, 7, 500},
         0,
         99999,
         {{0, 0}, {1, 200}, {499, 99800}}},
        {"older steps dropped", {Z::WholeRun, 40, 140, 7, 50}, 40, 139, {{0, 40}, {49, 138}}},
        {"nothing recorded", {Z::WholeRun, 0, 0, 0, 50}, 0, 0, {{0, -1}}},
    };
    for (const Case& c : cases) {
        const StepScale s = step_scale(c.h.zoom, c.h.first_kept, c.h.steps, c.h.cursor, c.h.width);
        if (c.h.steps == 0) {
            EXPECT_EQ(s.count, 0u) << c.what;
        } else {
            EXPECT_EQ(s.first, c.first) << c.what;
            EXPECT_EQ(s.last, c.last) << c.what;
        }
        for (const auto& [x, step] : c.at) {
            const std::optional<std::uint64_t> got = step_at(s, x);
            EXPECT_EQ(got ? static_cast<long>(*got) : -1L, step) << c.what << ", column " << x;
            // A step found lies in the column it was found at.
            if (got && s.count > 1) {
                EXPECT_NEAR(step_x(s, *got), x, step_scale_per_column(s) ? 0.0 : 5.0) << c.what;
            }
        }
    }
}

TEST(RecorderAxes, EveryColumnOfALongRunStandsForItsShareOfTheSteps) {
    for (const auto& [steps, width] :
         std::vector<std::pair<std::uint64_t, int>>{{100000, 500}, {1001, 1000}, {777, 13}}) {
        const StepScale s = step_scale(RecorderZoom::WholeRun, 0, steps, 0, width);
        ASSERT_TRUE(step_scale_per_column(s));
        std::uint64_t next = 0;
        for (int x = 0; x < width; ++x) {
            const StepRange r = column_steps(s, x);
            EXPECT_EQ(r.first, next) << steps << " in " << width << ", column " << x;
            EXPECT_LE(r.first, r.last);
            EXPECT_EQ(step_x(s, r.first), x);
            EXPECT_EQ(step_x(s, r.last), x);
            next = r.last + 1;
        }
        EXPECT_EQ(next, steps);
    }
}

TEST(RecorderAxes, ALongRunIsDrawnAsOneStrokePerColumnFromItsLowestToItsHighestValue) {
    Variable* v = builder::variable(nullptr, "v", VAR_INPUT, 101);
    // 100 000 steps, a saw tooth of period 1 000 from 0 to 99, plus one
    // spike to the top at step 54 321.
    std::vector<int> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<int>(i % 1000) / 10;
    }
    values[54321] = 100;
    const TraceHistory h = history_of(v, values);
    const StepScale s = step_scale(RecorderZoom::WholeRun, 0, h.steps, 0, 500);
    const int height = 101;  // row = 100 - index
    const std::vector<QLine> lines = column_curve(h.traces[0], s, height);
    ASSERT_EQ(lines.size(), 500u);
    for (int x = 0; x < 500; ++x) {
        const QLine& l = lines[static_cast<std::size_t>(x)];
        EXPECT_EQ(l.x1(), x);
        EXPECT_EQ(l.x2(), x);
        // The column's own steps, and the row of the previous column's
        // newest step, which the stroke reaches back to.
        const StepRange r = column_steps(s, x);
        int lo = 1000, hi = -1;
        for (std::uint64_t k = r.first; k <= r.last; ++k) {
            lo = std::min(lo, 100 - values[k]);
            hi = std::max(hi, 100 - values[k]);
        }
        if (x > 0) {
            lo = std::min(lo, 100 - values[r.first - 1]);
            hi = std::max(hi, 100 - values[r.first - 1]);
        }
        EXPECT_EQ(std::min(l.y1(), l.y2()), lo) << "column " << x;
        EXPECT_EQ(std::max(l.y1(), l.y2()), hi) << "column " << x;
    }
    // The spike is not lost between columns.
    EXPECT_EQ(lines[static_cast<std::size_t>(step_x(s, 54321))].y1(), 0);
    // A trace added late starts at its first step's column.
    const TraceHistory late = history_of(v, {50, 50, 50, 50}, 996);
    const std::vector<QLine> tail =
        column_curve(late.traces[0], step_scale(RecorderZoom::WholeRun, 0, 1000, 0, 100), 101);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0], QLine(99, 50, 99, 50));
    variable_free(v);
}

TEST(RecorderAxes, AShortRunFittedSpreadsItsPointsAcrossTheWidth) {
    Variable* v = builder::variable(nullptr, "v", VAR_INPUT, 11);
    const TraceHistory h = history_of(v, {0, 5, 10});
    const QPolygon curve =
        fitted_curve(h.traces[0], step_scale(RecorderZoom::WholeRun, 0, 3, 3, 101), 11);
    EXPECT_EQ(curve, QPolygon({QPoint(0, 10), QPoint(50, 5), QPoint(100, 0)}));
    variable_free(v);
}

TEST(RecorderAxes, TicksAtRoundNumbersFarEnoughApart) {
    EXPECT_EQ(round_step(0.3), 0.5);
    EXPECT_EQ(round_step(2.0), 2.0);
    EXPECT_EQ(round_step(0.11), 0.2);
    EXPECT_EQ(round_step(6), 10.0);
    EXPECT_EQ(round_step(0), 1.0);
    // Steps: 1 000 steps in 500 pixels, 40 pixels apart: every 100 steps.
    const StepScale whole = step_scale(RecorderZoom::WholeRun, 0, 1000, 0, 500);
    const std::vector<std::uint64_t> t = step_ticks(whole, 40);
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t.front(), 0u);
    EXPECT_EQ(t.back(), 900u);
    // One pixel a step: every 50, starting at the first round one shown.
    const StepScale chart = step_scale(RecorderZoom::PixelPerStep, 0, 1000, 300, 400);
    const std::vector<std::uint64_t> c = step_ticks(chart, 40);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front(), 700u);  // the first shown is 699
    EXPECT_EQ(c[1] - c[0], 50u);
    EXPECT_EQ(c.back(), 950u);
    // A stretched short run never ticks between steps.
    EXPECT_EQ(step_ticks(step_scale(RecorderZoom::WholeRun, 0, 3, 0, 500), 40),
              (std::vector<std::uint64_t>{0, 1, 2}));

    // Values: 0 … 10 on 256 points in 101 rows, 20 rows apart: every 2.
    Variable* v = builder::variable(nullptr, "v", VAR_INPUT, 256, 0.0, 10.0);
    EXPECT_EQ(value_ticks(v, 101, 20), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_DOUBLE_EQ(value_row(v, 0.0, 101), 100.0);
    EXPECT_DOUBLE_EQ(value_row(v, 10.0, 101), 0.0);
    EXPECT_DOUBLE_EQ(value_row(v, 5.0, 101), 50.0);
    // -1 … 1 in 0.1 steps: ticks across zero, zero itself exact.
    Variable* w = builder::variable(nullptr, "w", VAR_INPUT, 21, -1.0, 1.0);
    const std::vector<double> wt = value_ticks(w, 200, 40);
    ASSERT_EQ(wt.size(), 5u);
    EXPECT_DOUBLE_EQ(wt.front(), -1.0);
    EXPECT_EQ(wt[2], 0.0);
    EXPECT_DOUBLE_EQ(wt.back(), 1.0);
    EXPECT_EQ(axis_number(0.5, 0.5), "0.5");
    EXPECT_EQ(axis_number(40, 20), "40");
    variable_free(v);
    variable_free(w);
}

TEST(RecorderAxes, TheReadoutListsEveryTraceInItsUnits) {
    Variable* level = builder::variable(nullptr, "level", VAR_INPUT, 101, 0.0, 1.0);
    text_set(level->unit, "m", kNameChars);
    Variable* valve = builder::variable(nullptr, "valve", VAR_OUTPUT, 11, 0.0, 100.0);
    TraceHistory h;
    trace_add(h, level);
    for (int i = 0; i < 3; ++i) {
        level->value_index = static_cast<std::uint16_t>(10 * i);
        trace_history_record(h);
    }
    trace_add(h, valve);  // from step 3 on
    level->value_index = 55;
    valve->value_index = 7;
    trace_history_record(h);
    EXPECT_EQ(recorder_readout(h, 3), "Schritt 3: level = 0.55 m, valve = 70");
    EXPECT_EQ(recorder_readout(h, 1), "Schritt 1: level = 0.10 m, valve = —");
    EXPECT_EQ(axis_title(level), "level [m]");
    EXPECT_EQ(axis_title(valve), "valve");
    variable_free(level);
    variable_free(valve);
}

TEST_F(Recorder, TheValueAxisBelongsToTheCurrentTraceWhenShownElseTheFirstShown) {
    EXPECT_EQ(model.axis_trace(1), -1);
    model.set_shown({false, true, true});
    EXPECT_EQ(model.axis_trace(2), 2);
    EXPECT_EQ(model.axis_trace(0), 1);
    EXPECT_EQ(model.axis_trace(-1), 1);
    EXPECT_EQ(model.axis_trace(7), 1);
}

TEST_F(Recorder, TheCursorMovesOnInEitherZoom) {
    model.set_zoom(RecorderZoom::WholeRun);
    for (int i = 0; i < 30; ++i) {
        model.record(20, 10);
    }
    // Back to the chart recorder: where 30 steps in 20 pixels leave it
    // (20 steps, back to 9 on the 21st, 9 more).
    EXPECT_EQ(model.cursor_x(), 18);
    const StepScale whole = model.scale(20);
    EXPECT_EQ(whole.first, 0u);
    EXPECT_EQ(whole.last, 29u);
    model.set_zoom(RecorderZoom::PixelPerStep);
    const StepScale chart = model.scale(20);
    EXPECT_EQ(chart.first, 29u - 18u);
    EXPECT_EQ(chart.last, 29u);
}

}  // namespace
