// The data recorder without its window: its traces, colour numbers, the
// plot's cursor, scrolling and the mapping of values to rows.

#include <gtest/gtest.h>

#include <vector>

#include "model/project.h"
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
    // The top index is resolution - 1: 128 of 255 over the 100 rows above the bottom gives 50.
    // Resolutions 1 and 0 leave no span to scale by and are expected on the bottom row.
    const std::vector<Case> cases = {
        {0, 256, 100, 99}, {255, 256, 100, 0}, {128, 256, 101, 100 - 50},
        {0, 2, 1, 0},      {1, 2, 1, 0},       {0, 1, 50, 49},  // one grid point
        {0, 0, 50, 49},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot_y(c.sample, c.resolution, c.height), c.y)
            << c.sample << "/" << c.resolution << " in " << c.height;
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

TEST(RecorderLayout, ShareTheHeightBetweenPlotAndList) {
    struct Case {
        QSize client;
        QRect plot, list;
    };
    // cw 8, ch 16.
    const std::vector<Case> cases = {
        {QSize(400, 100), QRect(16, 16, 368, 48), QRect(16, 80, 368, 32)},  // below 8 ch
        {QSize(400, 208), QRect(16, 16, 368, 160 - 64), QRect(16, 128, 368, 64)},
        {QSize(400, 130), QRect(16, 16, 368, 41), QRect(16, 73, 368, 41)},
        {QSize(100, 300), QRect(16, 16, 160, 188), QRect(16, 220, 160, 64)},  // 20 cw at least
    };
    for (const Case& c : cases) {
        const RecorderLayout l = recorder_layout(c.client, 8, 16);
        EXPECT_EQ(l.plot, c.plot) << c.client.width() << "x" << c.client.height();
        EXPECT_EQ(l.list, c.list) << c.client.width() << "x" << c.client.height();
    }
    EXPECT_EQ(recorder_client_size(8, 16), QSize(200, 208));
}

}  // namespace
