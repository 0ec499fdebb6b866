// orbweaver-cli rules and set-rules on a project built in the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli_run.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"

namespace {

// Runs rules and set-rules on a small project that SetUp builds and saves before each test. After
// that the model is freed, and the tests work through files alone: write_text supplies rule texts,
// set-rules writes its result to a second file, and rules prints what a project holds. The outputs
// are compared as exact text, so a change to the wording or the blank lines shows up here.
class Rules : public ::testing::Test {
  protected:
    // R1 reads A and writes Z with one weighted rule; R2 reads Z, writes Y,
    // and has no rules.
    void SetUp() override {
        // The folder is named after the running test, so the tests of this fixture do not share
        // files.
        dir = cli_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = (dir / "regler.fp").string();
        Project* p = project_create();
        project_new(p, "", "", "");
        Variable* a = builder::variable(p, "A", {"a", "b"}, 11, 0.0, 10.0);
        Variable* z = builder::variable(p, "Z", {"z"}, 11, 0.0, 10.0);
        Variable* y = builder::variable(p, "Y", {"y"}, 11, 0.0, 10.0);
        RuleSet* r1 = builder::rule_set(p, "R1", {a}, {z});
        builder::rule_set(p, "R2", {z}, {y});
        // The weight of 0.5 is what rules prints as "0.500000 *".
        builder::rule(r1, OP_WEIGHT, {member_find(a, "a")}, member_find(z, "z"), 0.5);
        ASSERT_EQ(project_write(p, path.c_str()), 1);
        project_free(p);
    }

    // Binary mode lets a NUL or a byte-order mark reach the file unchanged. The stream closes
    // before the name is returned, so the tool finds the whole text. A second call with the same
    // name replaces the first text.
    std::string write_text(const std::string& text, const char* name = "regeln.txt") {
        const std::string file = (dir / name).string();
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(Rules, PrintsEveryRuleSetUnderItsNameOrTheTextOfTheOneNamed) {
    const CliResult all = cli_run({"rules", path});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out,
              "Regelmenge: R1\nWENN (A IST a)\n\tDANN 0.500000 * (Z IST z)\n\n"
              "Regelmenge: R2\n");
    const CliResult one = cli_run({"rules", path, "R1"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "WENN (A IST a)\n\tDANN 0.500000 * (Z IST z)\n\n");
    const CliResult headed = cli_run({"rules", path, "R2", "--header"});
    EXPECT_EQ(headed.status, 0) << headed.err;
    EXPECT_EQ(headed.out, "Regelmenge: R2\n");
    const CliResult unknown = cli_run({"rules", path, "R9"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("R9"), std::string::npos);
}

TEST_F(Rules, SetRulesWritesTheProjectWithTheNewRules) {
    const std::string out = (dir / "neu.fp").string();
    const CliResult set = cli_run(
        {"set-rules", path, "R1",
         write_text("if (A is b) or (A is a) then (Z is z)\nWENN (A IST a) DANN (Z IST z)"), out});
    ASSERT_EQ(set.status, 0) << set.err;
    const CliResult shown = cli_run({"rules", out, "R1"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "WENN (A IST a) ODER (A IST b)\n\tDANN (Z IST z)\n\n"
              "WENN (A IST a)\n\tDANN (Z IST z)\n\n");

    // What rules prints, set-rules reads back as it stands, also behind a
    // byte-order mark.
    const std::string again = (dir / "wieder.fp").string();
    ASSERT_EQ(cli_run({"set-rules", out, "R1", write_text(shown.out), again}).status, 0);
    EXPECT_EQ(cli_run({"rules", again, "R1"}).out, shown.out);
    const std::string marked = (dir / "bom.fp").string();
    ASSERT_EQ(
        cli_run({"set-rules", out, "R1", write_text("\xEF\xBB\xBF" + shown.out), marked}).status,
        0);
    EXPECT_EQ(cli_run({"rules", marked, "R1"}).out, shown.out);
}

TEST_F(Rules, RefusedTextWritesNothing) {
    const std::string out = (dir / "neu.fp").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;  // empty: any
    };
    // MWRT begins at column 16, behind the 14 characters of the first condition part and a blank.
    const std::string mwrt = write_text("WENN (A IST a) MWRT (A IST b) DANN (Z IST z)", "mwrt.txt");
    // The length is given because the string would otherwise end at the NUL: 29 characters of a
    // complete rule, the NUL as the 30th and four more. The error at 1:30 shows that the text
    // behind a NUL is not dropped silently.
    const std::string nul =
        write_text(std::string("WENN (A IST b) DANN (Z IST z)\0WENN", 34), "nul.txt");
    const std::string later =
        write_text("WENN (A IST a) DANN (Z IST z)\n\nWENN (A IST x) DANN (Z IST z)", "zeile.txt");
    // The position is where the parser stopped: the line and the byte
    // column, from 1.
    const Case cases[] = {
        {{"set-rules", path, "R1", mwrt, out},
         "Die Regeln versteh' ich nicht! (" + mwrt + ":1:16)\n"},
        {{"set-rules", path, "R1", nul, out},
         "Die Regeln versteh' ich nicht! (" + nul + ":1:30)\n"},
        {{"set-rules", path, "R1", later, out},
         "Die Regeln versteh' ich nicht! (" + later + ":3:13)\n"},
        {{"set-rules", path, "R9", write_text("", "leer.txt"), out}, ""},
        {{"set-rules", path, "R1", (dir / "fehlt.txt").string(), out},
         (dir / "fehlt.txt").string() + ": cannot be read: no such file\n"},
    };
    for (const Case& c : cases) {
        // The fourth argument is the rules file, which differs from case to case.
        SCOPED_TRACE(c.args[3]);
        const CliResult result = cli_run(c.args);
        EXPECT_EQ(result.status, 1);
        if (!c.message.empty()) {
            EXPECT_EQ(result.err, c.message);
        }
        // The cases share one target, so none of them may create it.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace

// Every rule set of the examples: the printed text, applied again, gives
// the same rules (the nodes are made anew, so their ids may differ).
TEST(RulesOfTheExamples, ReadBackAsTheyArePrinted) {
    const std::filesystem::path dir = cli_temp_dir("RulesOfTheExamples");
    for (const char* name : {"01-pendulum", "02-tank", "03-heating"}) {
        SCOPED_TRACE(name);
        const std::string project = std::string(ORB_SOURCE_DIR) + "/examples/" + name + ".fp";
        const CliResult listing = cli_run({"rules", project});
        ASSERT_EQ(listing.status, 0) << listing.err;
        std::size_t at = 0;
        int rule_sets = 0;
        while ((at = listing.out.find("Regelmenge: ", at)) != std::string::npos) {
            at += 12;
            const std::string rule_set = listing.out.substr(at, listing.out.find('\n', at) - at);
            const CliResult text = cli_run({"rules", project, rule_set});
            ASSERT_EQ(text.status, 0) << text.err;
            const std::string file = (dir / "regeln.txt").string();
            std::ofstream(file, std::ios::binary) << text.out;
            const std::string out = (dir / "wieder.fp").string();
            const CliResult set = cli_run({"set-rules", project, rule_set, file, out});
            ASSERT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(cli_run({"rules", out, rule_set}).out, text.out);
            EXPECT_EQ(cli_run({"rules", out}).out, listing.out);
            ++rule_sets;
        }
        EXPECT_GT(rule_sets, 0);
    }
}
