// The recorded history of a run: the rings, the traces of a project and the
// CSV export.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/trace_history.h"
#include "model/project.h"
#include "support/project_builder.h"

namespace {

using namespace builder;

// Every test starts with an empty project and an empty history. Both pointer directions matter
// here: the traces refer to variables that the project owns, so a trace must not be read after
// TearDown has freed the project.
class History : public ::testing::Test {
  protected:
    void SetUp() override { project = project_create(); }
    void TearDown() override { project_free(project); }

    // Sets the variables' grid indices and records one sample set.
    void record(std::initializer_list<std::pair<Variable*, int>> values) {
        // trace_history_record takes no values; it reads the indices from the traced variables. A
        // traced variable left out of the list is therefore recorded with the index it had before.
        for (const auto& [v, index] : values) {
            v->value_index = static_cast<std::uint16_t>(index);
        }
        trace_history_record(history);
    }

    // Copies a trace with the newest sample first, since trace_sample counts backwards from the
    // latest step: after 1, 2, 3 the result is {3, 2, 1}.
    static std::vector<int> samples(const Trace& t) {
        std::vector<int> out;
        for (std::size_t k = 0; k < trace_size(t); ++k) {
            out.push_back(trace_sample(t, k));
        }
        return out;
    }

    Project* project = nullptr;
    TraceHistory history;
};

TEST_F(History, RecordsInputsAndFinalOutputsOnly) {
    Variable* in = variable(project, "in", VAR_INPUT);
    variable(project, "mid", VAR_INTERMEDIATE);
    variable(project, "loose", VAR_UNCONNECTED);
    Variable* out = variable(project, "out", VAR_OUTPUT);
    trace_add_recorded(history, project);
    // Two of the four variables get a trace, and in the order in which they were created.
    ASSERT_EQ(history.traces.size(), 2u);
    EXPECT_EQ(history.traces[0].variable, in);
    EXPECT_EQ(history.traces[1].variable, out);
}

TEST_F(History, TheRingKeepsTheNewestSamples) {
    Variable* x = variable(project, "x", VAR_INPUT);
    history.capacity = 3;
    trace_add(history, x);
    for (int i = 1; i <= 5; ++i) {
        record({{x, i}});
        const std::size_t held = static_cast<std::size_t>(std::min(i, 3));
        ASSERT_EQ(trace_size(history.traces[0]), held);
        EXPECT_EQ(trace_sample(history.traces[0], 0), i);
        // The last held position is the oldest sample. At i = 2 two are held and the oldest is 2 -
        // 2 + 1 = 1; at i = 5 three are held and it is 5 - 3 + 1 = 3.
        EXPECT_EQ(trace_sample(history.traces[0], held - 1), i - static_cast<int>(held) + 1);
    }
    EXPECT_EQ(samples(history.traces[0]), (std::vector<int>{5, 4, 3}));
    // Steps count from 0, so of the five steps 0 to 4 the ring still holds 2, 3 and 4.
    EXPECT_EQ(trace_history_first_kept(history), 2u);
}

TEST_F(History, ALaterTraceStartsEmptyAndRemovalKeepsTheOthers) {
    Variable* x = variable(project, "x", VAR_INPUT);
    Variable* y = variable(project, "y", VAR_OUTPUT);
    trace_add(history, x);
    record({{x, 1}});
    record({{x, 2}});
    trace_add(history, y);
    // Steps recorded before the trace was added are not filled in afterwards.
    EXPECT_EQ(trace_size(*trace_find(history, y)), 0u);
    record({{x, 3}, {y, 7}});
    EXPECT_EQ(samples(*trace_find(history, x)), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(samples(*trace_find(history, y)), (std::vector<int>{7}));
    EXPECT_TRUE(trace_remove(history, x));
    // The second removal finds no trace and reports that with false.
    EXPECT_FALSE(trace_remove(history, x));
    EXPECT_EQ(trace_find(history, x), nullptr);
    EXPECT_EQ(samples(*trace_find(history, y)), (std::vector<int>{7}));
}

TEST_F(History, CsvHasAStepColumnAndRealUnits) {
    // Grid step 0.5 from -10; the later trace leaves its early cells empty.
    Variable* x = variable(project, "x", VAR_INPUT, 41, -10.0, 10.0);
    // The comma in the name forces quotes around the header cell, and each quote within it is
    // doubled.
    Variable* y = variable(project, "a,\"b\"", VAR_OUTPUT, 101, 0.0, 1.0);
    trace_add(history, x);
    record({{x, 0}});
    trace_add(history, y);
    record({{x, 40}, {y, 33}});
    // Index 21 of x is -10 + 21 * 0.5 = 0.5; y has a grid step of 1 / 100, so index 100 is 1.
    record({{x, 21}, {y, 100}});
    EXPECT_EQ(trace_history_csv_text(history),
              "step,x,\"a,\"\"b\"\"\"\n"
              "0,-10,\n"
              "1,10,0.33\n"
              "2,0.5,1\n");
}

TEST_F(History, CsvSaysWhenOlderSamplesWereDropped) {
    Variable* x = variable(project, "x", VAR_INPUT, 101);
    // Five steps into a ring of two leave steps 3 and 4. The rows keep their original step numbers
    // instead of starting again at 0.
    history.capacity = 2;
    trace_add(history, x);
    for (int i = 0; i < 5; ++i) {
        record({{x, i}});
    }
    EXPECT_EQ(trace_history_csv_text(history),
              "# steps 0 to 2 dropped, the last 2 samples of each variable kept\n"
              "step,x\n"
              "3,3\n"
              "4,4\n");
    // Nothing recorded at all: the header alone.
    TraceHistory empty;
    trace_add(empty, x);
    EXPECT_EQ(trace_history_csv_text(empty), "step,x\n");
}

TEST_F(History, SavesTheCsvAndStopsWhenTheWriterGivesUp) {
    Variable* x = variable(project, "x", VAR_INPUT, 101);
    trace_add(history, x);
    // Enough rows for several pieces.
    for (int i = 0; i < 20000; ++i) {
        // The remainder keeps the index on the grid of 101 points, 0 to 100.
        record({{x, i % 101}});
    }
    const std::string text = trace_history_csv_text(history);
    int pieces = 0;
    // The writer accepts the first piece and refuses the second. The export must then return false
    // and not call it again, so the count stays at exactly 2.
    EXPECT_FALSE(trace_history_csv(history, [&pieces](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);

    // Named by the process: test programs run side by side.
    const std::string path =
        ::testing::TempDir() + "trace_history_test-" + std::to_string(getpid()) + ".csv";
    ASSERT_EQ(trace_history_save_csv(history, path.c_str()), FileStatus::ok);
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), text);
    std::remove(path.c_str());
}

}  // namespace
