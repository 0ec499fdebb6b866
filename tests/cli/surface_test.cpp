// orbweaver-cli surface and activity: the table that eval --csv reproduces,
// the picture, and the grades that eval --trace shows.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace {

using nlohmann::json;

const std::string kPendulum = std::string(ORB_SOURCE_DIR) + "/examples/01-pendulum.fp";
const std::string kHeating = std::string(ORB_SOURCE_DIR) + "/examples/03-heating.fp";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

std::string last_field(const std::string& line) {
    return line.substr(line.rfind(',') + 1);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fed back to eval --csv, the table's input columns give its output column
// again, byte for byte.
TEST(Surface, TableIsWhatEvalComputesAtTheSamePoints) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> eval_in;
    } cases[] = {
        {{"--output", "force", "--x", "angle", "--y", "speed", "--resolution", "17"}, {}},
        {{"--output", "force", "--x", "speed", "--y", "angle"}, {}},
        {{"--output", "force", "--x", "angle", "--at", "speed=35"}, {"--in", "speed=35"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"surface", kPendulum, "--csv", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult surface = cli_run(args);
        ASSERT_EQ(surface.status, 0) << surface.err;
        std::vector<std::string> eval_args = {"eval", kPendulum, "--csv", "-"};
        eval_args.insert(eval_args.end(), c.eval_in.begin(), c.eval_in.end());
        // eval reads the input columns only.
        std::string inputs;
        for (const std::string& line : lines_of(surface.out)) {
            inputs += line.substr(0, line.rfind(',')) + "\n";
        }
        const CliResult eval = cli_run(eval_args, inputs);
        ASSERT_EQ(eval.status, 0) << eval.err;
        const std::vector<std::string> ours = lines_of(surface.out);
        const std::vector<std::string> theirs = lines_of(eval.out);
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_GT(ours.size(), 10u);
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(last_field(ours[i]), last_field(theirs[i])) << "row " << i << ": " << ours[i];
        }
    }
}

TEST(Surface, ResolutionSetsTheRowsAndThePictureIsAPng) {
    const CliResult table = cli_run({"surface", kPendulum, "--output", "force", "--x", "angle",
                                     "--y", "speed", "--resolution", "5", "--csv", "-"});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> lines = lines_of(table.out);
    ASSERT_EQ(lines.size(), 1u + 25u);
    EXPECT_EQ(lines[0], "angle,speed,force");
    EXPECT_EQ(lines[1].substr(0, 9), "-30,-120,");
    EXPECT_EQ(lines[25].substr(0, 7), "30,120,");

    const std::string png = (cli_temp_dir("surface-png") / "map.png").string();
    const CliResult r = cli_run({"surface", kPendulum, "--output", "force", "--x", "angle", "--y",
                                 "speed", "--png", png, "--width", "320", "--height", "200"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = read_file(png);
    ASSERT_GT(bytes.size(), 320u * 200u * 3u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<unsigned char>(bytes[18]) * 256 + static_cast<unsigned char>(bytes[19]),
              320);
}

TEST(Surface, WrongChoicesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--output", "force", "--x", "angle", "--csv", "-", "--png", "x.png"},
        {"--output", "force", "--x", "angle"},
        {"--output", "nothing", "--x", "angle", "--csv", "-"},
        {"--output", "angle", "--x", "speed", "--csv", "-"},
        {"--output", "force", "--x", "force", "--csv", "-"},
        {"--output", "force", "--x", "angle", "--y", "angle", "--csv", "-"},
        {"--output", "force", "--x", "angle", "--at", "speed=fast", "--csv", "-"},
        {"--output", "force", "--x", "angle", "--at", "speed", "--csv", "-"},
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> args = {"surface", kPendulum};
        args.insert(args.end(), c.begin(), c.end());
        const CliResult r = cli_run(args);
        EXPECT_EQ(r.status, 2) << c[1] << " " << c[3] << ": " << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

// The attributes' grades are those eval --trace prints after the step.
TEST(Activity, AttributeGradesAreTheStepsAndEveryRuleIsListed) {
    for (const std::string& project : {kPendulum, kHeating}) {
        const CliResult info = cli_run({"eval", project, "--trace"});
        ASSERT_EQ(info.status, 0) << info.err;
        const CliResult r = cli_run({"activity", project, "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = json::parse(r.out);
        ASSERT_FALSE(doc["rules"].empty());
        ASSERT_FALSE(doc["attributes"].empty());
        for (const json& a : doc["attributes"]) {
            const std::string line = a["variable"].get<std::string>() + "." +
                                     a["attribute"].get<std::string>() + "=" +
                                     std::to_string(a["grade"].get<int>());
            EXPECT_NE(info.out.find(line + "\n"), std::string::npos) << line;
        }
    }
    const CliResult text = cli_run({"activity", kPendulum, "--in", "angle=0", "--in", "speed=0"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(" #1 force."), std::string::npos) << text.out;
    // Near the upright position with no speed, something fires.
    EXPECT_NE(text.out.find_first_of("123456789", text.out.find('=')), std::string::npos);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--in", "force=1"},
                                                {"--in", "nothing=1"},
                                                {"--in", "angle=x"}}) {
        std::vector<std::string> args = {"activity", kPendulum};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(cli_run(args).status, 2) << bad[1];
    }
}

}  // namespace
