// A run through channels: which variables open, read and write, and how a
// failure at the start or on the way leaves the libraries.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "channel_fixture.h"
#include "channels/channel_run.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

// Fixture for a whole run: a test adds variables to the project, starts the run with a registry,
// and reads and writes through it. The project owns the variables, while run.open only points at
// them.
class RunThroughChannels : public ::testing::Test {
  protected:
    void SetUp() override { project = project_create(); }
    // The run ends before the project is freed, because run.open points at the project's
    // variables. Ending a run that a test has already ended, or that never started, must therefore
    // be harmless.
    void TearDown() override {
        channel_run_end(&run);
        project_free(project);
        EXPECT_TRUE(mem_clean());
    }
    // A variable on [0, 100] with one grid point per unit.
    Variable* add(const char* name, std::int16_t kind, const std::string& dll = "",
                  std::int16_t channel = 1) {
        // With 101 points on [0, 100] the grid index equals the value, so the tests can compare
        // value_index directly with what the library delivers.
        Variable* v = builder::variable(project, name, kind, 101);
        // Without a library the variable keeps its initial data source, and the run leaves it out.
        if (!dll.empty()) {
            v->data_source = SOURCE_EXTERNAL;
            text_set(v->dll_name, dll.c_str(), kDllNameChars);
            // The name stays "offen" whatever number is given, so a message about channel 0 also
            // says "offen".
            text_set(v->channel_name, "offen", kChannelNameChars);
            v->channel_id = channel;
        }
        return v;
    }

    RecordingPlatform platform;
    Project* project = nullptr;
    ChannelRun run;
    const std::string full = test_channel("chan_full");
};

// The unconnected variable is opened and closed with the others but takes no part in the transfer:
// three opens, yet one read for x and one write for z.
TEST_F(RunThroughChannels, ReadsInputsAndWritesOutputsInTheirUnits) {
    HeldChannel held(full);
    Registry registry({full});
    Variable* x = add("x", VAR_INPUT, full);
    Variable* internal = add("y", VAR_INPUT);
    Variable* z = add("z", VAR_OUTPUT, full);
    Variable* loose = add("frei", VAR_UNCONNECTED, full);
    internal->value_index = 17;

    ASSERT_TRUE(channel_run_start(&run, project, registry.get()));
    EXPECT_EQ(run.open, (std::vector<Variable*>{x, z, loose}));
    EXPECT_EQ(held.probe->opens, 3);

    // 42.4 lies between two grid points and ends up on index 42. The internal input keeps its 17,
    // as no channel feeds it.
    held.probe->next_read = 42.4;
    ASSERT_TRUE(channel_run_read(&run));
    EXPECT_EQ(x->value_index, 42);
    EXPECT_EQ(internal->value_index, 17);
    EXPECT_EQ(held.probe->reads, 1);

    z->value_index = 30;
    ASSERT_TRUE(channel_run_write(&run));
    EXPECT_EQ(held.probe->writes, 1);
    EXPECT_DOUBLE_EQ(held.probe->last_write, 30.0);

    // Outside the bounds: the nearest bound.
    held.probe->next_read = 250.0;
    ASSERT_TRUE(channel_run_read(&run));
    EXPECT_EQ(x->value_index, 100);

    channel_run_end(&run);
    EXPECT_EQ(held.probe->closes, 3);
    EXPECT_TRUE(run.open.empty());
    EXPECT_EQ(x->dll_handle, nullptr);
    EXPECT_TRUE(platform.boxes.empty());
}

// The rows share one started run: a failed read or write reports its message but does not end the
// run, so the next row can go on with the same open channels.
TEST_F(RunThroughChannels, AChannelThatStopsAnsweringFailsWithItsName) {
    HeldChannel held(full);
    Registry registry({full});
    Variable* x = add("x", VAR_INPUT, full);
    add("z", VAR_OUTPUT, full);
    ASSERT_TRUE(channel_run_start(&run, project, registry.get()));
    x->value_index = 5;

    struct Case {
        const char* what;
        std::int16_t read_ok;
        double value;
        std::int16_t write_ok;
        std::string box;
    };
    // The DLLWrite row has to stay last. Its read succeeds and moves x from 5 to 1, which would
    // break the check for 5 in any row after it.
    const Case cases[] = {
        {"DLLRead answers 0", 0, 1.0, 1,
         "Fehler beim Lesen des Kanals offen\nin DLL " + full + "."},
        {"no number", 1, std::nan(""), 1, error_text(kErrValueRange, ERR_CTX_NONE, "x")},
        {"infinite", 1, INFINITY, 1, error_text(kErrValueRange, ERR_CTX_NONE, "x")},
        {"DLLWrite answers 0", 1, 1.0, 0,
         "Fehler beim Schreiben des Kanals offen\nin DLL " + full + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.boxes.clear();
        held.probe->read_ok = c.read_ok;
        held.probe->next_read = c.value;
        held.probe->write_ok = c.write_ok;
        // A failed read skips the write through the short circuit, so a row yields exactly one
        // box.
        const bool ok = channel_run_read(&run) && channel_run_write(&run);
        EXPECT_FALSE(ok);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.box);
        if (c.write_ok) {
            EXPECT_EQ(x->value_index, 5);  // a failed read leaves the value alone
        }
    }
}

TEST_F(RunThroughChannels, AFailureAtTheStartClosesWhatWasOpened) {
    const std::string no_read = test_channel("chan_no_read");
    const std::string no_write = test_channel("chan_no_write");
    struct Case {
        const char* what;
        std::string second_dll;
        std::int16_t second_kind;
        std::int16_t second_channel;
        std::string box;
    };
    const std::string unregistered = test_channel("chan_no_open");
    const std::string wrong_direction = error_text(kErrChannelDirection, ERR_CTX_NONE);
    const Case cases[] = {
        {"an input on a library that only writes", no_read, VAR_INPUT, 1, wrong_direction},
        {"an output on a library that only reads", no_write, VAR_OUTPUT, 1, wrong_direction},
        {"a channel that does not open", full, VAR_OUTPUT, 0,
         error_text(kErrChannelOpen, ERR_CTX_NONE, "offen", full.c_str())},
        {"a library not registered", unregistered, VAR_OUTPUT, 1,
         error_text(kErrDllOpen, ERR_CTX_NONE, unregistered.c_str()) +
             "Sie ist nicht registriert (\"DLL Verwaltung\" im Menü \"Optionen\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kill_varlistkill(project->variables);
        HeldChannel held(full);
        Registry registry({full, no_read, no_write});
        add("x", VAR_INPUT, full);
        Variable* second = add("z", c.second_kind, c.second_dll, c.second_channel);
        platform.boxes.clear();

        EXPECT_FALSE(channel_run_start(&run, project, registry.get()));
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.box);
        EXPECT_TRUE(run.open.empty());
        EXPECT_EQ(held.probe->opens, held.probe->closes);
        EXPECT_EQ(second->dll_handle, nullptr);
        if (c.second_dll != full) {
            EXPECT_FALSE(library_loaded(c.second_dll));
        }
    }
}

// A null registry is accepted here because no variable needs a library. Reading and writing an
// empty run succeed without doing anything.
TEST_F(RunThroughChannels, AProjectWithoutExternalVariablesStartsAnEmptyRun) {
    add("x", VAR_INPUT);
    add("z", VAR_OUTPUT);
    EXPECT_TRUE(channel_run_start(&run, project, nullptr));
    EXPECT_TRUE(run.open.empty());
    EXPECT_TRUE(channel_run_read(&run));
    EXPECT_TRUE(channel_run_write(&run));
    EXPECT_TRUE(platform.boxes.empty());
}

}  // namespace
