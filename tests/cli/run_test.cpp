// orbweaver-cli run: the tank example in a closed loop through the plant
// plug-in, the CSV channel, and a library the user did not register.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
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

// A 1000-step closed loop of the tank, recorded in `csv`: the empty tank
// fills and the level stays within 2 % of its range (2 m) of the set point
// from some step before 500 on.
void expect_settled(const CliResult& r, const std::string& csv) {
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto rows = csv_rows(cli_file_text(csv));
    ASSERT_EQ(rows.size(), 1001u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"step", "level", "rate", "valve"}));
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_LT(std::stod(rows[1][1]), -0.5);  // the tank starts empty
    std::size_t settled = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (std::fabs(std::stod(rows[i][1])) > 0.04) {
            settled = i;
        }
    }
    EXPECT_LT(settled, 500u) << "still off the set point at step " << settled - 1;
    EXPECT_NE(r.out.find("level="), std::string::npos);
    EXPECT_NE(r.out.find("valve="), std::string::npos);
}

TEST_F(RunCommand, TheTankSettlesAtItsSetPointThroughThePlant) {
    write_plant_loop();
    registry({kPlant});
    const std::string csv = (dir / "loop.csv").string();
    expect_settled(cli_run({"run", project, "--steps", "1000", "--csv", csv}), csv);
}

// The same loop made from an empty settings folder with the command line
// alone: the library registered, the three variables assigned to it.
TEST_F(RunCommand, TheLoopIsMadeWithTheCommandLineAlone) {
    const CliResult added = cli_run({"dll", "add", kPlant});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string entry = added.out.substr(0, added.out.size() - 1);
    EXPECT_EQ(cli_run({"dll", "list"}).out, entry + "\n");
    std::string in = cli_example("02-tank.fp");
    // A channel by its name or by its number in the library's table.
    const std::vector<std::pair<const char*, const char*>> channels = {
        {"level", "level"}, {"rate", "1"}, {"valve", "valve"}};
    for (const auto& [variable, channel] : channels) {
        const std::string out = (dir / (std::string(variable) + ".fp")).string();
        const CliResult r = cli_run({"source", in, variable, "--extern", entry, channel, out});
        ASSERT_EQ(r.status, 0) << r.err;
        in = out;
    }
    const std::string csv = (dir / "loop.csv").string();
    expect_settled(cli_run({"run", in, "--steps", "1000", "--csv", csv}), csv);

    // Back to the generator: the run has no channels and says so.
    const std::string internal = (dir / "intern.fp").string();
    ASSERT_EQ(cli_run({"source", in, "level", "--intern", internal}).status, 0);
    const CliResult open = cli_run({"run", cli_example("02-tank.fp"), "--steps", "2"});
    EXPECT_EQ(open.status, 0) << open.err;
    EXPECT_EQ(open.err,
              "Das Projekt hat keine Variable mit Datenquelle \"Extern\": es läuft ohne "
              "Kanäle.\n");
}

// The closed-loop example as the README runs it from a fresh clone: the
// project names the plant by a path relative to its own folder
// (../build/examples/channels/tank_plant.so), registered with its absolute
// path.
TEST_F(RunCommand, TheLoopExampleRunsAsTheReadmeShows) {
    // Short: a registry entry holds 95 characters.
    const auto clone = cli_temp_dir("loop");
    std::filesystem::create_directories(clone / "examples");
    std::filesystem::create_directories(clone / "build" / "examples" / "channels");
    std::filesystem::copy_file(cli_example("04-tank-loop.fp"),
                               clone / "examples" / "04-tank-loop.fp");
    const auto plant = clone / "build" / "examples" / "channels" / "tank_plant.so";
    std::filesystem::copy_file(kPlant, plant);
    const CliResult added = cli_run({"dll", "add", plant.string()});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string csv = (dir / "loop.csv").string();
    expect_settled(cli_run({"run", (clone / "examples" / "04-tank-loop.fp").string(), "--steps",
                            "1000", "--csv", csv}),
                   csv);
    // Elsewhere the relative name leads to no registered library.
    std::filesystem::copy_file(cli_example("04-tank-loop.fp"), dir / "moved.fp");
    const CliResult moved = cli_run({"run", (dir / "moved.fp").string(), "--steps", "5"});
    EXPECT_EQ(moved.status, 1);
    EXPECT_NE(moved.err.find("nicht registriert"), std::string::npos) << moved.err;
}

TEST_F(RunCommand, DllAndSourceRefuseAsTheDialogsDo) {
    const std::string text = (dir / "notes.txt").string();
    cli_put_file(text, "no library");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string tank = cli_example("02-tank.fp");
    const std::string out = (dir / "out.fp").string();
    const Case cases[] = {
        {{"dll", "add", "plant.so"}, "'plant.so' ist kein gültiger Dateiname.\n"},
        {{"dll", "add", (dir / "missing.so").string()},
         "'" + (dir / "missing.so").string() + "' ist kein gültiger Dateiname.\n"},
        {{"dll", "add", text}, "Die Datei muß die Endung .so haben.\n"},
        {{"dll", "remove", kPlant}, "Die DLL " + kPlant + " ist nicht registriert.\n"},
        {{"source", tank, "nivel", "--intern", out}, "Die Variable \"nivel\" gibt es nicht.\n"},
        {{"source", tank, "level", "--extern", kPlant, "level", out},
         "Die DLL " + kPlant +
             " ist nicht registriert (\"DLL Verwaltung\" im Menü \"Optionen\", oder "
             "orbweaver-cli dll add).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CliResult r = cli_run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(out));

    const CliResult added = cli_run({"dll", "add", kPlant});
    ASSERT_EQ(added.status, 0) << added.err;
    const CliResult twice = cli_run({"dll", "add", kPlant});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err,
              added.out.substr(0, added.out.size() - 1) + " ist bereits registriert worden.\n");
    const CliResult channel = cli_run({"source", tank, "level", "--extern", kPlant, "pegel", out});
    EXPECT_EQ(channel.status, 1);
    EXPECT_NE(channel.err.find("hat keinen Kanal \"pegel\""), std::string::npos) << channel.err;
    EXPECT_EQ(cli_run({"dll", "remove", kPlant}).status, 0);
    EXPECT_EQ(cli_run({"dll", "list"}).out, "");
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
    write_tank(
        {{"level", kCsv, "level", 0}, {"rate", kCsv, "rate", 1}, {"valve", kCsv, "out1", 100}});
    registry({kCsv});
    const auto in = dir / "in.csv";
    const auto out = dir / "out.csv";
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

    // One row more than the file holds: the read fails and ends the run,
    // and the steps made are recorded.
    const auto recorded = dir / "recorded.csv";
    r = cli_run({"run", project, "--steps", "4", "--csv", recorded.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Fehler beim Lesen des Kanals level\nin DLL " + kCsv + "."),
              std::string::npos)
        << r.err;
    const auto kept = csv_rows(cli_file_text(recorded));
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0], (std::vector<std::string>{"step", "level", "rate", "valve"}));
    EXPECT_EQ(kept[3][0], "2");
    unsetenv("ORBWEAVER_CSV_IN");
    unsetenv("ORBWEAVER_CSV_OUT");
}

// A library that others could have replaced is neither registered nor, when
// the settings file holds it, loaded, and the message names it; a symbolic
// link registered by hand is not followed.
TEST_F(RunCommand, OnlyTheRegisteredFileAsItWasRegisteredIsLoaded) {
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), resolved), nullptr);
    const std::string plant = std::string(resolved) + "/plant.so";
    std::filesystem::copy_file(kPlant, plant);
    const std::string link = std::string(resolved) + "/link.so";
    std::filesystem::create_symlink(plant, link);
    // Such a library is not even registered.
    chmod(plant.c_str(), 0775);
    const CliResult add = cli_run({"dll", "add", plant});
    EXPECT_EQ(add.status, 1);
    EXPECT_EQ(add.err, "Die DLL " + plant + " läßt sich nicht öffnen.\n" + plant +
                           " kann auch von anderen Benutzern geändert werden.\n");
    EXPECT_EQ(cli_run({"dll", "list"}).out, "");
    struct Case {
        const char* what;
        std::string library;
        mode_t mode;
        std::string reason;  // "" for a run that succeeds
    };
    const Case cases[] = {
        {"a library its group may write", plant, 0775,
         plant + " kann auch von anderen Benutzern geändert werden."},
        {"a link", link, 0755,
         "Ihr Pfad führt nicht mehr zu der Datei, die registriert wurde, sondern zu " + plant +
             "."},
        {"the library as it was registered", plant, 0755, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chmod(plant.c_str(), c.mode);
        write_tank({{"level", c.library, "level", 0},
                    {"rate", c.library, "rate", 1},
                    {"valve", c.library, "valve", 2}});
        registry({c.library});
        const CliResult r = cli_run({"run", project, "--steps", "3"});
        if (c.reason.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Die DLL " + c.library + " läßt sich nicht öffnen.\n" + c.reason),
                  std::string::npos)
            << r.err;
    }
}

// A library that crashes, hangs or fails in its fourth read (before step 3)
// ends the run with a message naming it, the channel and the step; the
// three steps made are in the CSV, and nothing claims success.
TEST_F(RunCommand, AChannelThatCrashesHangsOrFailsEndsTheRunWithItsSteps) {
    const std::string test_channels = ORB_TEST_CHANNELS;
    struct Case {
        const char* library;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"chan_crash.so", {}, " crashed ("},
        {"chan_hang.so", {"--channel-timeout", "0.3"}, " did not answer within 0.3 s "},
        {"chan_fail.so", {}, "Fehler beim Lesen des Kanals offen\nin DLL "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        const std::string library = test_channels + "/" + c.library;
        write_tank({{"level", library, "offen", 1}});
        registry({library});
        const auto csv = dir / "steps.csv";
        std::filesystem::remove(csv);
        std::vector<std::string> args = {"run", project, "--steps", "10", "--csv", csv.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = cli_run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.message[0] == ' ') {
            EXPECT_NE(r.err.find("run: the channel library " + library + c.message),
                      std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find(" while reading channel \"offen\" at step 3"), std::string::npos)
                << r.err;
        } else {
            EXPECT_NE(r.err.find(library), std::string::npos) << r.err;
        }
        EXPECT_EQ(r.out, "");
        const auto rows = csv_rows(cli_file_text(csv));
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"step", "level", "rate", "valve"}));
        EXPECT_EQ(rows[3][0], "2");
    }
}

// The steps are bounded, and a refused count is told in a short line.
TEST_F(RunCommand, StepsOutsideTheBoundAreRefusedInAFewWords) {
    write_plant_loop();
    registry({kPlant});
    for (const char* steps : {"0", "-1", "1000000001", "99999999999999999999", "1e400", "zehn"}) {
        const CliResult r = cli_run({"run", project, "--steps", steps});
        EXPECT_NE(r.status, 0) << steps;
        EXPECT_NE(r.err.find("1 to 1000000000"), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 200u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const CliResult r = cli_run({"run", project, "--steps", "2", "--channel-timeout", "0"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--channel-timeout"), std::string::npos) << r.err;
}

}  // namespace
