// The data generator's run without its window: reading the texts, the range
// check, the values of the n + 1 steps.

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine/simulator.h"
#include "model/project.h"
#include "platform/messages.h"
#include "simwindows/generator_run.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using namespace builder;

TEST(GeneratorTexts, ReadTheLeadingNumberOfTheFirst14Characters) {
    const std::vector<std::pair<std::string, std::int64_t>> counts = {
        {"1", 1},
        {"  7xyz", 7},
        {"+5", 5},
        {"-3", -3},
        {"0", 0},
        {"abc", 0},
        {"", 0},
        {"2.9", 2},
        {"- 4", 0},
        {"123456789012345", 12345678901234},
        {"99999999999999", 99999999999999},
    };
    for (const auto& [text, n] : counts) {
        EXPECT_EQ(generator_read_count(text), n) << text;
    }
    const std::vector<std::pair<std::string, double>> reals = {
        {" 2e1", 20.0},  {"+3", 3.0},     {"-0.25", -0.25},
        {"9,5", 9.5},    {"-0,5 ", -0.5}, {"12345678901234.5", 12345678901234.0},
        {"1e-999", 0.0},
    };
    for (const auto& [text, value] : reals) {
        EXPECT_DOUBLE_EQ(generator_read_real(text), value) << text;
    }
    // No number: refused by the range check instead of running at 0.
    for (const char* text : {"1.5abc", "abc", "", "-1e-999x", "inf", "1e999", "1,5,0"}) {
        EXPECT_TRUE(std::isnan(generator_read_real(text))) << text;
    }
}

// x and y inputs on [0, 10] with 101 grid points (index = 10 * value), an
// output z; every step's inputs are noted when the step tells the frame.
class Run : public ::testing::Test {
  protected:
    void SetUp() override {
        set_frame_window(fake_window(1));
        platform.on_send = [this](const RecordedMessage& m) {
            if (m.msg == UM_SIM_CYCLE) {
                steps.push_back({x->value_index, y->value_index});
            }
            return MsgResult{0};
        };
        project = project_create();
        simulator_init(project);
        x = variable(project, "x", VAR_INPUT, 101, 0.0, 10.0);
        y = variable(project, "y", VAR_INPUT, 101, 0.0, 10.0);
        Variable* z = variable(project, "z", VAR_OUTPUT, 101);
        for (Variable* v : {x, y}) {
            member(v, "lo", {{0, 255}, {100, 0}});
        }
        Member* out = member(z, "out", {{0, 0}, {50, 255}, {100, 0}});
        RuleSet* r = rule_set(project, "R", {x, y}, {z});
        rule(r, OP_AND, {member_find(x, "lo"), member_find(y, "lo")}, out);
    }
    void TearDown() override {
        project_free(project);
        set_frame_window(nullptr);
    }

    // Runs to the end; the remaining count shown before each step.
    std::vector<std::int64_t> run_all() {
        std::vector<std::int64_t> remaining;
        RunStep r = RunStep::more;
        while (run.running() && r == RunStep::more) {
            remaining.push_back(run.remaining());
            r = run.step();
        }
        EXPECT_EQ(r, RunStep::finished);
        run.end();
        return remaining;
    }

    RecordingPlatform platform;
    Project* project = nullptr;
    Variable* x = nullptr;
    Variable* y = nullptr;
    GeneratorRun run;
    std::vector<std::pair<int, int>> steps;  // (x, y) grid indices per step
};

TEST_F(Run, StepsEveryInputFromVonToBis) {
    struct Case {
        const char* count;
        const char* from;
        const char* to;
        std::vector<int> x;  // the grid index of x in each step
    };
    const std::vector<Case> cases = {
        {"1", "0", "10", {0, 100}},        // two steps, at 0 and at 10
        {"2", "10", "0", {100, 50, 0}},    // downwards
        {"3", "", "5", {50, 50, 50, 50}},  // only "bis": 5 in every step
        {"2", "2.5", "", {25, 25, 25}},    // only "von"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " " + c.from + ".." + c.to);
        steps.clear();
        y->value_index = 12;
        ASSERT_EQ(run.start(project, c.count, {{x, c.from, c.to}, {y, "", ""}}), RunStart::started);
        run_all();
        std::vector<int> xs;
        for (const auto& [xi, yi] : steps) {
            xs.push_back(xi);
            EXPECT_EQ(yi, 12);  // both empty: y stays
        }
        EXPECT_EQ(xs, c.x);
    }
}

TEST_F(Run, TheStepCountCountsDownAndStaysAfterTheRun) {
    ASSERT_EQ(run.start(project, "3", {{x, "0", "3"}}), RunStart::started);
    EXPECT_EQ(run_all(), (std::vector<std::int64_t>{3, 2, 1, 0}));
    EXPECT_EQ(run.step_count(), 3);
    EXPECT_FALSE(run.running());
}

TEST_F(Run, AStepCountThatIsNoPositiveIntegerRunsNothing) {
    for (const char* count : {"0", "-2", "abc", ""}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(run.start(project, count, {{x, "0", "1"}}), RunStart::bad_count);
        EXPECT_FALSE(run.running());
        EXPECT_EQ(run.step_count(), 0);  // none before the first run
    }
    ASSERT_EQ(run.start(project, "5", {{x, "0", "1"}}), RunStart::started);
    run.end();
    EXPECT_EQ(run.start(project, "x", {{x, "0", "1"}}), RunStart::bad_count);
    EXPECT_EQ(run.step_count(), 5);  // the last run's
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(Run, ValuesOutsideTheBoundsStopAtTheFirstSuchRow) {
    const std::string text_x =
        "Die Werte für die Variable \"x\"\nliegen außerhalb des gültigen Bereichs.";
    const std::string text_y =
        "Die Werte für die Variable \"y\"\nliegen außerhalb des gültigen Bereichs.";
    struct Case {
        const char *x_from, *x_to, *y_from, *y_to;
        const std::string* text;  // null: accepted
    };
    const std::vector<Case> cases = {
        {"0", "10", "10", "0", nullptr},  // the bounds themselves
        {"-0.001", "10", "0", "1", &text_x},
        {"0", "10.001", "0", "1", &text_x},
        {"0", "1", "11", "", &text_y},
        {"20", "1", "11", "", &text_x},   // the first row that fails
        {"nan", "1", "0", "1", &text_x},  // no number is within any bounds
        {"0", "inf", "0", "1", &text_x},
        {"1e999", "1", "0", "1", &text_x},  // too large to hold is still out of range
        {"0", "-1e999", "0", "1", &text_x},
        {"0", "1", "1e-999", "1", nullptr},  // too small to hold is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x_from) + " " + c.x_to + " " + c.y_from + " " + c.y_to);
        platform.boxes.clear();
        platform.beeps = 0;
        const RunStart r =
            run.start(project, "2", {{x, c.x_from, c.x_to}, {y, c.y_from, c.y_to}}, fake_window(7));
        if (!c.text) {
            EXPECT_EQ(r, RunStart::started);
            EXPECT_TRUE(platform.boxes.empty());
            run.end();
            continue;
        }
        EXPECT_EQ(r, RunStart::out_of_range);
        EXPECT_FALSE(run.running());
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, *c.text);
        EXPECT_EQ(platform.boxes[0].owner, fake_window(7));
        EXPECT_EQ(platform.beeps, 1);
    }
    EXPECT_TRUE(steps.empty());
}

TEST_F(Run, BothEditsEmptyKeepTheGridIndexItself) {
    // On this grid lower + 43 * step reads back as index 42.
    Variable* fine = variable(project, "fine", VAR_INPUT, 1001, 0.0, 100.0);
    fine->value_index = 43;
    ASSERT_EQ(run.start(project, "2", {{fine, "", ""}}), RunStart::started);
    run_all();
    EXPECT_EQ(fine->value_index, 43);
}

TEST_F(Run, TheLastStepIsBisItself) {
    // 0.1 + 3 * (0.9 / 3) falls a rounding short of 1.
    Variable* coarse = variable(project, "coarse", VAR_INPUT, 11, 0.0, 10.0);
    ASSERT_EQ(run.start(project, "3", {{coarse, "0.1", "1"}}), RunStart::started);
    run_all();
    EXPECT_EQ(coarse->value_index, 1);
}

TEST_F(Run, AFailingStepEndsTheRunAndAForgottenInputIsLeftAlone) {
    ASSERT_EQ(run.start(project, "4", {{x, "0", "4"}, {y, "1", "1"}}), RunStart::started);
    EXPECT_EQ(run.step(), RunStep::more);
    run.forget(x);
    x->value_index = 77;
    EXPECT_EQ(run.step(), RunStep::more);
    EXPECT_EQ(x->value_index, 77);
    ASSERT_EQ(run.rows().size(), 1u);
    // Without the rule net's inputs the ordering fails.
    x->kind = y->kind = VAR_UNCONNECTED;
    project_touch();
    EXPECT_EQ(run.step(), RunStep::failed);
}

}  // namespace
