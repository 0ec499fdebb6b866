// The tank example in a closed loop through the plant plug-in: the level
// controller of examples/02-tank.fp drives the valve of the simulated tank
// and the level settles at its set point.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "channel_fixture.h"
#include "channels/channel_run.h"
#include "engine/simulator.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "projectfile/project_file.h"
#include "support/recording_platform.h"

namespace {

void assign(Variable* v, const std::string& dll, const char* channel, std::int16_t number) {
    ASSERT_NE(v, nullptr);
    v->data_source = SOURCE_EXTERNAL;
    text_set(v->dll_name, dll.c_str(), kDllNameChars);
    text_set(v->channel_name, channel, kChannelNameChars);
    v->channel_id = number;
}

TEST(TankLoop, SettlesAtTheSetPointAndStaysThere) {
    RecordingPlatform platform;
    Project* project = project_create();
    simulator_init(project);
    const std::string tank = std::string(ORB_SOURCE_DIR) + "/examples/02-tank.fp";
    ASSERT_EQ(project_read(project, tank.c_str()), 1);
    const std::string plant = std::string(ORB_EXAMPLE_CHANNELS) + "/tank_plant.so";
    Variable* level = variable_find(project->variables, "level");
    assign(level, plant, "level", 0);
    assign(variable_find(project->variables, "rate"), plant, "rate", 1);
    assign(variable_find(project->variables, "valve"), plant, "valve", 2);
    ChannelRun run;
    {
        Registry registry({plant});
        ASSERT_TRUE(channel_run_start(&run, project, registry.get()));
    }
    ASSERT_EQ(run.inputs.size(), 2u);
    ASSERT_EQ(run.outputs.size(), 1u);
    // Within 2 % of the level's range of its set point (0: the level is
    // the error), from the first step that gets there to the last.
    const double band = 0.02 * (level->upper_bound - level->lower_bound);
    int settled_at = -1;
    double first = 0.0;
    for (int step = 0; step < 1000; ++step) {
        ASSERT_TRUE(channel_run_read(&run)) << step;
        const double error = variable_index_to_value(level);
        if (step == 0) {
            first = error;
        }
        if (std::fabs(error) > band) {
            settled_at = -1;
        } else if (settled_at < 0) {
            settled_at = step;
        }
        ASSERT_TRUE(simulation_step(project)) << step;
        ASSERT_TRUE(channel_run_write(&run)) << step;
    }
    channel_run_end(&run);
    EXPECT_LT(first, -band);  // it starts far off: the tank is empty
    EXPECT_GE(settled_at, 0);
    EXPECT_LT(settled_at, 500);
    EXPECT_TRUE(platform.boxes.empty());

    project_free(project);
    EXPECT_TRUE(mem_clean());
}

}  // namespace
