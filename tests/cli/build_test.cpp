// orbweaver-cli build: the JSON of info --json made into a project again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_run.h"
#include "model/project.h"
#include "projectfile/project_file.h"
#include "projectfile/sample_projects.h"

namespace {

using nlohmann::json;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// info --json of `project`, built again and shown again: the same JSON but
// for the generation, and the same bytes when the file was of the current one.
void expect_round_trip(const std::filesystem::path& dir, const std::string& project) {
    SCOPED_TRACE(project);
    const CliResult info = cli_run({"info", "--json", project});
    ASSERT_EQ(info.status, 0) << info.err;
    write_file(dir / "p.json", info.out);
    const CliResult built = cli_run({"build", (dir / "p.json").string(), (dir / "p.fp").string()});
    ASSERT_EQ(built.status, 0) << built.err;
    const CliResult again = cli_run({"info", "--json", (dir / "p.fp").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    json a = json::parse(info.out);
    json b = json::parse(again.out);
    const bool current = a["format"] == "new";
    a.erase("format");
    b.erase("format");
    EXPECT_EQ(a, b);
    if (current) {
        EXPECT_EQ(read_file(dir / "p.fp"), read_file(project));
    }
}

TEST(Build, GivesBackTheExamplesAndTheGeneratedProjects) {
    const auto dir = cli_temp_dir("build-round-trip");
    for (const char* name : {"01-pendulum", "02-tank", "03-heating"}) {
        expect_round_trip(dir, std::string(ORB_SOURCE_DIR) + "/examples/" + name + ".fp");
    }
    struct Sample {
        const char* name;
        Project* (*make)();
    };
    const Sample samples[] = {
        {"full", [] { return sample::full_project(12); }},
        {"empty", sample::empty_project},
        {"loose", sample::loose_project},
        {"matrix", [] { return sample::matrix_project(5); }},
    };
    for (const Sample& s : samples) {
        Project* p = s.make();
        const std::string file = (dir / (std::string(s.name) + ".fp")).string();
        ASSERT_EQ(project_write(p, file.c_str()), 1);
        project_free(p);
        expect_round_trip(dir, file);
    }
}

// One change to the tank's JSON and the message build must give for it.
TEST(Build, RefusesBadJsonNamingThePlace) {
    const auto dir = cli_temp_dir("build-refusals");
    const CliResult info =
        cli_run({"info", "--json", std::string(ORB_SOURCE_DIR) + "/examples/02-tank.fp"});
    ASSERT_EQ(info.status, 0) << info.err;
    const json tank = json::parse(info.out);
    struct Case {
        const char* pointer;  // JSON pointer of the changed value
        json value;           // its new value; null with `remove` removes it
        bool remove;
        std::string message;  // after "FILE: "
    };
    const Case cases[] = {
        // wrong types
        {"/variables/0/resolution", "101", false, "variables[0].resolution: must be an integer"},
        {"/variables/0/members/0/points/1", json{1}, false,
         "variables[0].members[0].points[1]: must be a pair [x, y] of grid index and grade"},
        {"/rule_sets", json::object(), false, "rule_sets: must be an array"},
        {"/variables/1/lower_bound", "0", false,
         "variables[1].lower_bound: must be a finite number"},
        // missing and unknown fields
        {"/variables/0/unit", nullptr, true, "variables[0]: the field \"unit\" is missing"},
        {"/rule_sets/0/nodes/0/kind", nullptr, true,
         "rule_sets[0].nodes[0]: the field \"kind\" is missing"},
        {"/variables/0/colour", 3, false, "variables[0].colour: is no field of this object"},
        // bad references
        {"/variables/0/input_of/0", "nirgends", false,
         "variables[0].input_of[0]: names no rule set of the project"},
        {"/rule_sets/0/outputs/0", "nichts", false,
         "rule_sets[0].outputs[0]: names no variable of the project"},
        {"/rule_sets/0/nodes/0/member", "level.voll", false,
         "rule_sets[0].nodes[0].member: must be \"variable.attribute\" of the project, or null"},
        {"/variables/0/name", tank["variables"][1]["name"], false,
         "variables[1].name: names a second variable \"" +
             tank["variables"][1]["name"].get<std::string>() + "\""},
        // names too long, characters a file cannot hold
        {"/variables/0/name", "sechzehn Zeichen", false,
         "variables[0].name: is too long: at most 15 characters"},
        {"/info/author", "Jürgen ☃", false,
         "info.author: holds a character a project file cannot store"},
        // values out of range
        {"/variables/0/resolution", 1, false,
         "variables[0].resolution: must be an integer from 2 to 32767"},
        {"/variables/0/kind", 4, false, "variables[0].kind: must be an integer from 0 to 3"},
        {"/variables/0/net_x", 99999999999999999999.0, false,
         "variables[0].net_x: must be an integer"},
        {"/variables/0/net_x", 40000, false,
         "variables[0].net_x: must be an integer from -32768 to 32767"},
        {"/grade_levels", 1, false, "grade_levels: must be an integer from 2 to 65535"},
        {"/variables/0/members/0/points/0", json{5000, 0}, false,
         "variables[0].members[0].points[0]: x must lie on the grid (0 to 200) and right of the "
         "point before"},
        {"/schema", 2, false, "schema: names a version this program does not read (it reads 1)"},
        // derived fields that do not agree with the rest
        {"/rule_sets/0/text_size", 12, false,
         "rule_sets[0].text_size: the project built from the rest has 0 here, not 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        json doc = tank;
        const json::json_pointer at(c.pointer);
        if (c.remove) {
            doc[at.parent_pointer()].erase(at.back());
        } else {
            doc[at] = c.value;
        }
        write_file(dir / "bad.json", doc.dump());
        const CliResult r =
            cli_run({"build", (dir / "bad.json").string(), (dir / "bad.fp").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, (dir / "bad.json").string() + ": " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.fp"));
    }

    // An operator fed by itself.
    json cyclic = tank;
    for (json& node : cyclic["rule_sets"][0]["nodes"]) {
        if (node["kind"] == 1) {
            node["inputs"].push_back(node["index"]);
            break;
        }
    }
    write_file(dir / "cycle.json", cyclic.dump());
    const CliResult r =
        cli_run({"build", (dir / "cycle.json").string(), (dir / "bad.fp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("closes a cycle: the node would feed itself"), std::string::npos) << r.err;

    // Not JSON at all: the line and column.
    write_file(dir / "broken.json", "{\n  \"grade_levels\": 256,\n  oops\n}");
    const CliResult broken =
        cli_run({"build", (dir / "broken.json").string(), (dir / "bad.fp").string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, (dir / "broken.json").string() + ": 3:3: no valid JSON\n");
}

}  // namespace
