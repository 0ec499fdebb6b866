// orbweaver-cli check: the findings as lines and as JSON, and the exit
// status scripts gate on.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_run.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"

namespace {

using nlohmann::json;

// Level (0 … 2 m, "low" on 0 … 1, "high" on 1 … 2) → valve ("shut",
// "open"): "low" opens, and again (a duplicate), "high" is read by no rule,
// so nothing fires above 1 m and "shut" is never concluded.
std::string write_project(const std::string& name) {
    const std::string path = (cli_temp_dir(name) / "tank.fp").string();
    Project* p = project_create();
    project_new(p, "", "", "");
    Variable* level = builder::variable(p, "level", {}, 21, 0.0, 2.0);
    text_set(level->unit, "m", kNameChars);
    Member* low = builder::member(level, "low", {{0, 255}, {8, 255}, {11, 0}, {20, 0}});
    builder::member(level, "high", {{0, 0}, {10, 0}, {12, 255}, {20, 255}});
    Variable* valve = builder::variable(p, "valve", {}, 11, 0.0, 1.0);
    builder::member(valve, "shut", {{0, 255}, {10, 0}});
    Member* open = builder::member(valve, "open", {{0, 0}, {10, 255}});
    RuleSet* r = builder::rule_set(p, "R", {level}, {valve});
    builder::rule(r, OP_AND, {low}, open);
    builder::rule(r, OP_AND, {low}, open);
    builder::set_kinds(p);
    EXPECT_EQ(project_write(p, path.c_str()), 1);
    project_free(p);
    return path;
}

TEST(Check, PrintsOneLinePerFindingAndEndsWithThree) {
    const CliResult r = cli_run({"check", write_project("lines")});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out,
              "Keine Regel für \"valve\" feuert bei level von 1.1 bis 2 m.\n"
              "Das Attribut \"level high\" wird von keiner Regel benutzt.\n"
              "Die Ausgangsgröße \"valve shut\" weist keine Berechnungsregel auf.\n"
              "Regel 2 der Regelmenge \"R\" wiederholt Regel 1: gleiche Bedingungen, gleiche "
              "Folgerung \"valve open\".\n");
}

TEST(Check, JsonNamesEveryPartOfAFinding) {
    const CliResult r = cli_run({"check", write_project("json"), "--json"});
    ASSERT_EQ(r.status, 3) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["inputs"], json::array({"level"}));
    const json& f = doc["findings"];
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0]["kind"], "gap");
    EXPECT_EQ(f[0]["variable"], "valve");
    EXPECT_EQ(f[0]["exact"], true);
    EXPECT_EQ(f[0]["ranges"], json::parse(R"([{"variable": "level", "first_index": 11,
        "last_index": 20, "from": 1.1, "to": 2.0}])"));
    EXPECT_EQ(f[1]["kind"], "unused_attribute");
    EXPECT_EQ(f[1]["attribute"], json::parse(R"({"variable": "level", "attribute": "high"})"));
    EXPECT_EQ(f[2]["kind"], "unconcluded_attribute");
    EXPECT_EQ(f[3]["kind"], "duplicate");
    EXPECT_EQ(f[3]["rule"], json::parse(R"({"rule_set": "R", "number": 2})"));
    EXPECT_EQ(f[3]["other_rule"], json::parse(R"({"rule_set": "R", "number": 1})"));
    EXPECT_EQ(f[3]["text"],
              "Regel 2 der Regelmenge \"R\" wiederholt Regel 1: gleiche Bedingungen, gleiche "
              "Folgerung \"valve open\".");
}

TEST(Check, TheExamplesAndAMissingFile) {
    for (const char* example : {"01-pendulum.fp", "02-tank.fp"}) {
        SCOPED_TRACE(example);
        const CliResult r = cli_run({"check", cli_example(example)});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        const CliResult j = cli_run({"check", cli_example(example), "--json"});
        EXPECT_EQ(j.status, 0);
        EXPECT_TRUE(json::parse(j.out)["findings"].empty());
    }
    // The heating's weather rules leave the neutral band to the room rules.
    const CliResult heating = cli_run({"check", cli_example("03-heating.fp")});
    EXPECT_EQ(heating.status, 3);
    EXPECT_EQ(heating.out, "Das Attribut \"outside mild\" wird von keiner Regel benutzt.\n");
    const CliResult missing = cli_run({"check", "/nonexistent/project.fp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/project.fp"), std::string::npos);
}

}  // namespace
