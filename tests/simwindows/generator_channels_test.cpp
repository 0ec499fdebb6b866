// The generator's run through channels: an external input reads its
// channel in place of the generated value, an external output writes its
// value, the channels close with the run, and one that does not open stops
// the start.

#include <gtest/gtest.h>

#include "channels/channel_fixture.h"
#include "engine/simulator.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "model/text.h"
#include "simwindows/generator_run.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

using namespace builder;

class GeneratorChannels : public ::testing::Test {
  protected:
    void SetUp() override {
        project = project_create();
        simulator_init(project);
        x = variable(project, "x", VAR_INPUT, 101, 0.0, 10.0);
        z = variable(project, "z", VAR_OUTPUT, 101, 0.0, 10.0);
        member(x, "lo", {{0, 255}, {100, 0}});
        Member* out = member(z, "out", {{0, 0}, {50, 255}, {100, 0}});
        rule(rule_set(project, "R", {x}, {z}), OP_AND, {member_find(x, "lo")}, out);
        for (Variable* v : {x, z}) {
            v->data_source = SOURCE_EXTERNAL;
            text_set(v->dll_name, full.c_str(), kDllNameChars);
            text_set(v->channel_name, "offen", kChannelNameChars);
            v->channel_id = 1;
        }
    }
    void TearDown() override {
        run.end();
        project_free(project);
    }

    RecordingPlatform platform;
    const std::string full = test_channel("chan_full");
    Project* project = nullptr;
    Variable* x = nullptr;
    Variable* z = nullptr;
    GeneratorRun run;
};

TEST_F(GeneratorChannels, InputsComeFromTheirChannelsAndOutputsGoToThem) {
    HeldChannel held(full);
    Registry registry({full});
    ASSERT_EQ(run.start(project, "1", {{x, "0", "10"}}, nullptr, registry.get()),
              RunStart::started);
    // One open for x and one for z.
    EXPECT_EQ(held.probe->opens, 2);
    held.probe->next_read = 2.5;
    ASSERT_EQ(run.step(), RunStep::more);
    EXPECT_EQ(x->value_index, 25);  // the channel's value, not the generator's 0
    // Only the output writes, so one step makes one write, and the value is that of the index z
    // holds after the step.
    EXPECT_EQ(held.probe->writes, 1);
    EXPECT_DOUBLE_EQ(held.probe->last_write, variable_index_to_value(z));

    // A failed read makes the step fail. The closes are counted after end(), which has to leave
    // both channels closed and the handle cleared even then.
    held.probe->read_ok = 0;
    EXPECT_EQ(run.step(), RunStep::failed);
    run.end();
    EXPECT_EQ(held.probe->closes, 2);
    EXPECT_EQ(x->dll_handle, nullptr);
}

TEST_F(GeneratorChannels, AChannelThatDoesNotOpenStopsTheStart) {
    HeldChannel held(full);
    Registry registry({full});
    z->channel_id = 0;  // "DLLOpen" refuses it
    EXPECT_EQ(run.start(project, "1", {{x, "0", "10"}}, nullptr, registry.get()),
              RunStart::no_channel);
    EXPECT_FALSE(run.running());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              error_text(kErrChannelOpen, ERR_CTX_NONE, "offen", full.c_str()));
    // Compared with each other, not with a fixed number: whatever was opened before the refusal
    // has to be closed again, however many channels that was.
    EXPECT_EQ(held.probe->opens, held.probe->closes);
}

TEST_F(GeneratorChannels, AForgottenVariableClosesItsChannel) {
    HeldChannel held(full);
    Registry registry({full});
    ASSERT_EQ(run.start(project, "3", {{x, "0", "10"}}, nullptr, registry.get()),
              RunStart::started);
    // Takes z out in the middle of the run: its channel closes at once, while x keeps its own and
    // the next step still succeeds, now without a write.
    run.forget(z);
    EXPECT_EQ(held.probe->closes, 1);
    EXPECT_EQ(z->dll_handle, nullptr);
    ASSERT_EQ(run.step(), RunStep::more);
    EXPECT_EQ(held.probe->writes, 0);
}

TEST_F(GeneratorChannels, AnExternalInputsLeftoverTextsAreNeitherCheckedNorUsed) {
    HeldChannel held(full);
    Registry registry({full});
    Variable* y = variable(project, "y", VAR_INPUT, 101, 0.0, 10.0);
    member(y, "lo", {{0, 255}, {100, 0}});
    struct Case {
        const char* from;
        const char* to;
    };
    // Out of range, no number, one of them: what an earlier internal run
    // may have left.
    const Case leftovers[] = {{"-5", "20"}, {"abc", ""}, {"", "11"}, {"1e999", "3"}};
    for (const Case& c : leftovers) {
        SCOPED_TRACE(std::string(c.from) + " / " + c.to);
        x->value_index = 40;
        ASSERT_EQ(
            run.start(project, "2", {{x, c.from, c.to}, {y, "0", "10"}}, nullptr, registry.get()),
            RunStart::started);
        EXPECT_TRUE(platform.boxes.empty());
        ASSERT_EQ(run.rows().size(), 2u);
        EXPECT_TRUE(run.rows()[0].keep);
        held.probe->next_read = 7.5;
        ASSERT_EQ(run.step(), RunStep::more);
        EXPECT_EQ(x->value_index, 75);  // the channel's value
        EXPECT_EQ(y->value_index, 0);   // the generator's
        run.end();
    }
    // The internal input is still checked.
    EXPECT_EQ(run.start(project, "2", {{x, "-5", "20"}, {y, "0", "11"}}, nullptr, registry.get()),
              RunStart::out_of_range);
    EXPECT_EQ(run.failing(), y);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, error_text(kErrValueRange, ERR_CTX_NONE, "y"));
}

}  // namespace
