// orbweaver-cli run: the tank example in a closed loop through the plant
// plug-in, the CSV channel, and a library the user did not register.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "projectfile/project_file.h"

namespace {

// Runs the command-line program against small projects and judges it by exit status, printed text
// and the CSV files it leaves. Each test first writes a copy of the tank example whose three
// variables are bound to channels of one library, then as a rule a settings file naming the
// libraries that may be loaded, and then starts the run. The fixture's temporary directory ties
// these together: the project, the settings and the CSV files all live there. SetUp must therefore
// come before the helpers, and the environment it changes is put back in TearDown.
const std::string kPlant = std::string(ORB_EXAMPLE_CHANNELS) + "/tank_plant.so";
const std::string kCsv = std::string(ORB_EXAMPLE_CHANNELS) + "/csv_channel.so";

struct Assignment {
    const char* variable;
    std::string dll;
    const char* channel;
    std::int16_t number;
};

class RunCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test, so the files of one test do not mix with those of another.
        dir = cli_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        project = (dir / "tank.fp").string();
        // The child reads its registry from here.
        if (const char* before = std::getenv("XDG_CONFIG_HOME")) {
            config_before = before;
        }
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        // An empty string stands for a variable that was not set. One that was set but empty ends
        // up removed as well, which the XDG rules treat the same way.
        if (config_before.empty()) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", config_before.c_str(), 1);
        }
    }

    void registry(const std::vector<std::string>& paths) {
        std::filesystem::create_directories(dir / "orbweaver");
        // Entries are numbered from 0 and the count comes first: one path gives NumDLLs=1 and
        // DLL0=path, an empty vector gives NumDLLs=0 and no entry.
        std::string text = "[DLLs]\nNumDLLs=" + std::to_string(paths.size()) + "\n";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            text += "DLL" + std::to_string(i) + "=" + paths[i] + "\n";
        }
        cli_put_file(dir / "orbweaver" / "orbweaver.ini", text);
    }

    // The tank example with the variables assigned to channels.
    void write_tank(const std::vector<Assignment>& assignments) {
        Project* p = project_create();
        // The ASSERT macros return from the enclosing function, which is why this helper has to be
        // void.
        ASSERT_EQ(project_read(p, cli_example("02-tank.fp").c_str()), 1);
        for (const Assignment& a : assignments) {
            Variable* v = variable_find(p->variables, a.variable);
            ASSERT_NE(v, nullptr);
            v->data_source = SOURCE_EXTERNAL;
            text_set(v->dll_name, a.dll.c_str(), kDllNameChars);
            text_set(v->channel_name, a.channel, kChannelNameChars);
            v->channel_id = a.number;
        }
        ASSERT_EQ(project_write(p, project.c_str()), 1);
        project_free(p);
    }
    void write_plant_loop() {
        write_tank({{"level", kPlant, "level", 0},
                    {"rate", kPlant, "rate", 1},
                    {"valve", kPlant, "valve", 2}});
    }

    std::filesystem::path dir;
    std::string project;
    std::string config_before;
};

// The rows of a CSV text, split at commas.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // A comma at the end of a line adds no field: "a,b," gives two. An empty line gives a row
        // without fields, so indexing into a row relies on the line having content.
        for (std::string cell; std::getline(cells, cell, ',');) {
            fields.push_back(cell);
        }
        rows.push_back(fields);
    }
    return rows;
}

TEST_F(RunCommand, TheTankSettlesAtItsSetPointThroughThePlant) {
    write_plant_loop();
    registry({kPlant});
    const std::string csv = (dir / "loop.csv").string();
    const CliResult r = cli_run({"run", project, "--steps", "1000", "--csv", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const auto rows = csv_rows(cli_file_text(csv));
    // One header row plus one row for each of the 1000 steps. Being an ASSERT, it also guards the
    // indexing below.
    ASSERT_EQ(rows.size(), 1001u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"step", "level", "rate", "valve"}));
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_LT(std::stod(rows[1][1]), -0.5);  // the tank starts empty
    // Within 2 % of the level's range (2 m) from some step to the end.
    std::size_t settled = 0;
    // Keeps the last row outside the band, so a later excursion counts even if the level was
    // inside before. Row i holds step i - 1: a result below 500 means that every step from 499 on
    // is within 0.04.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (std::fabs(std::stod(rows[i][1])) > 0.04) {
            settled = i;
        }
    }
    EXPECT_LT(settled, 500u) << "still off the set point at step " << settled - 1;
    EXPECT_NE(r.out.find("level="), std::string::npos);
    EXPECT_NE(r.out.find("valve="), std::string::npos);
}

TEST_F(RunCommand, OnlyRegisteredLibrariesAreLoaded) {
    write_plant_loop();
    // The round without a settings file must come first, because the file written in the second
    // round stays in the directory.
    for (const bool settings : {false, true}) {
        SCOPED_TRACE(settings ? "another library registered" : "no settings file");
        if (settings) {
            registry({kCsv});
        }
        const CliResult r = cli_run({"run", project, "--steps", "3"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Die DLL " + kPlant + " läßt sich nicht öffnen."), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(RunCommand, TheCsvChannelReadsRowsAndWritesThem) {
    // The valve goes to a channel of another name, out1 with number 100, and that name becomes the
    // header of the output file.
    write_tank(
        {{"level", kCsv, "level", 0}, {"rate", kCsv, "rate", 1}, {"valve", kCsv, "out1", 100}});
    registry({kCsv});
    const auto in = dir / "in.csv";
    const auto out = dir / "out.csv";
    // One data row per step: three rows serve exactly the three steps of the first run. The file
    // has no column for the valve, which is only written.
    cli_put_file(in, "level,rate\n-1,0\n0,0\n1,0\n");
    setenv("ORBWEAVER_CSV_IN", in.c_str(), 1);
    setenv("ORBWEAVER_CSV_OUT", out.c_str(), 1);

    CliResult r = cli_run({"run", project, "--steps", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The example's operating points: level -1 opens fast, 1 closes fast.
    const auto rows = csv_rows(cli_file_text(out));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::vector<std::string>{"out1"});
    EXPECT_NEAR(std::stod(rows[1][0]), 0.83, 0.02);
    EXPECT_NEAR(std::stod(rows[2][0]), 0.0, 0.02);
    EXPECT_NEAR(std::stod(rows[3][0]), -0.83, 0.02);

    // One row more than the file holds: the read fails and ends the run.
    r = cli_run({"run", project, "--steps", "4"});
    EXPECT_EQ(r.status, 1);
    // The fourth step finds no row, and the message names level, the first of the two channels to
    // be read.
    EXPECT_NE(r.err.find("Fehler beim Lesen des Kanals level\nin DLL " + kCsv + "."),
              std::string::npos)
        << r.err;
    // The variables belong to the whole test process, so a child started by a later test would
    // inherit them.
    unsetenv("ORBWEAVER_CSV_IN");
    unsetenv("ORBWEAVER_CSV_OUT");
}

}  // namespace
