// orbweaver-cli eval on a project built in the test and written to a file.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cli/cli_run.h"
#include "model/project.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"

namespace {

using namespace builder;

// x on [0, 100] (index = value) with the ramps "lo" and "hi"; z with the
// singletons "small" at 20 (from lo) and "large" at 80 (from hi); w on
// [0, 2] with one symmetric triangle at 1, from lo. By hand, at x = 25:
// lo = 191, hi = 64, z = (191·20 + 64·80) / 255 = 35.06 → 35, w = 1.
class Eval : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = cli_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = (dir / "regler.fp").string();
    }

    void write_controller() {
        Project* p = project_create();
        project_new(p, "", "", "");
        Variable* x = variable(p, "x", VAR_INPUT, 101);
        Variable* z = variable(p, "z", VAR_OUTPUT, 101);
        Variable* w = variable(p, "w", VAR_OUTPUT, 101, 0.0, 2.0);
        Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
        Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
        z->curve_type = CURVE_SINGLETON;
        Member* small = member(z, "small", {{20, 255}, {100, 0}});
        Member* large = member(z, "large", {{80, 255}, {100, 0}});
        Member* mid = member(w, "mid", {{0, 0}, {50, 255}, {100, 0}});
        RuleSet* r = rule_set(p, "R", {x}, {z, w});
        rule(r, OP_AND, {lo}, small);
        rule(r, OP_AND, {hi}, large);
        rule(r, OP_AND, {lo}, mid);
        ASSERT_EQ(project_write(p, path.c_str()), 1);
        project_free(p);
    }

    std::string write_csv(const std::string& text) {
        const std::string csv = (dir / "werte.csv").string();
        std::ofstream(csv) << text;
        return csv;
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(Eval, CrispOutputsComputedByHand) {
    write_controller();
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--in", "x=25"}, "z=35\nw=1\n"},
        {{"--in", "x=50"}, "z=50\nw=1\n"},
        {{"--in", "x=100"}, "z=80\nw=0\n"},  // no activation: w keeps the file's value
        {{"--in", "x=25", "--index"}, "z=35\nw=50\n"},
        {{"--in", "x=7", "--in", "x=25"}, "z=35\nw=1\n"},
        {{"--in", "x=25", "--trace"},
         "z=35\nw=1\nx.lo=191\nx.hi=64\nz.small=191\nz.large=64\nw.mid=191\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"eval", path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = cli_run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
    }
}

TEST_F(Eval, CsvRowsCarryStateFromStepToStep) {
    write_controller();
    const CliResult r = cli_run({"eval", path, "--csv", write_csv("x\n25\n\n50\n100\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Row 100 activates nothing in w, which keeps the value of the row before.
    EXPECT_EQ(r.out, "x,z,w\n25,35,1\n50,50,1\n100,80,1\n");

    const CliResult marked =
        cli_run({"eval", path, "--csv", write_csv("\xEF\xBB\xBFx\r\n25\r\n"), "--index"});
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out, "x,z,w\n25,35,50\n");
}

// The header is quoted as the recorded CSV of a run is.
TEST_F(Eval, CsvHeaderQuotesNamesAsRunDoes) {
    Project* p = project_create();
    project_new(p, "", "", "");
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* z = variable(p, "z,\"neu\"", VAR_OUTPUT, 101);
    Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
    z->curve_type = CURVE_SINGLETON;
    Member* small = member(z, "small", {{20, 255}, {100, 0}});
    rule(rule_set(p, "R", {x}, {z}), OP_AND, {lo}, small);
    ASSERT_EQ(project_write(p, path.c_str()), 1);
    project_free(p);
    const CliResult r = cli_run({"eval", path, "--csv", write_csv("x\n0\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "x,\"z,\"\"neu\"\"\"\n0,20\n");
}

// Every finite form strtod reads is a value, echoed as written (trimmed).
TEST_F(Eval, CsvNumbersInTheFormsOfStrtod) {
    write_controller();
    const CliResult r = cli_run(
        {"eval", path, "--csv", write_csv("x\n+25\n2.5e1\n0x19\n \t25.000\r\n\v25\n1e300\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "x,z,w\n+25,35,1\n2.5e1,35,1\n0x19,35,1\n25.000,35,1\n\v25,35,1\n1e300,80,1\n");
}

// Whatever is not a finite number is refused, with its row and column, the
// way through from_chars and the way through strtod alike.
TEST_F(Eval, CsvNonFiniteValuesAreRefusedWithRowAndColumn) {
    const char* values[] = {"nan",      "NaN",       "-nan",  "inf",    "-inf",   "+inf",
                            "Infinity", "-INFINITY", "1e999", "-1e999", "+1e999", "0x1p99999"};
    // A second input so that the column counts.
    Project* p = project_create();
    project_new(p, "", "", "");
    Variable* x = variable(p, "x", VAR_INPUT, 101);
    Variable* y = variable(p, "y", VAR_INPUT, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
    member(y, "lo", {{0, 255}, {100, 0}});
    Member* small = member(z, "small", {{0, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x, y}, {z});
    rule(r, OP_AND, {lo}, small);
    ASSERT_EQ(project_write(p, path.c_str()), 1);
    project_free(p);
    for (const char* value : values) {
        const std::string csv = write_csv(std::string("x,y\n1,2\n\n3,") + value + "\n");
        const CliResult out = cli_run({"eval", path, "--csv", csv});
        EXPECT_EQ(out.status, 2) << value;
        EXPECT_EQ(out.err, "eval: " + csv + ": unparsable CSV row 4: \"3," + value +
                               "\": column 2 (\"y\") is no finite number\n")
            << value;
        EXPECT_EQ(out.out, "") << value;

        const CliResult in = cli_run({"eval", path, "--in", std::string("x=") + value});
        EXPECT_EQ(in.status, 2) << value;
        EXPECT_NE(in.err.find(std::string("unparsable value \"") + value + "\" for \"x\""),
                  std::string::npos)
            << in.err;
    }
}

TEST_F(Eval, Errors) {
    write_controller();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err_part;
    } cases[] = {
        {{"--in", "y=1"}, 2, "\"y\""},
        {{"--in", "z=1"}, 2, "\"z\" is not an input"},
        {{"--in", "x=abc"}, 2, "\"abc\""},
        {{"--in", "x"}, 2, "NAME=VALUE"},
        {{"--csv", "CSV:x\n1\n2,3\n"}, 2, "row 3"},
        {{"--csv", "CSV:x\n1\n\nzwei\n"}, 2, "row 4: \"zwei\""},
        {{"--csv", "CSV:x\n25abc\n"}, 2, "row 2"},
        {{"--csv", "CSV:x\nnan\n"}, 2, "row 2"},
        {{"--csv", "CSV:x\n1e999\n"}, 2, "row 2: \"1e999\": column 1 (\"x\")"},
        {{"--csv", "CSV:x\n1,2\n"}, 2, "row 2: \"1,2\": 2 fields for 1 columns"},
        {{"--csv", "CSV:x, x\n1,2\n"}, 2, "variable \"x\" names columns 1 and 2"},
        {{"--csv", "CSV:\n\n"}, 2, "no header row"},
        {{"--csv", "CSV:q\n1\n"}, 2, "\"q\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"eval", path};
        for (const std::string& a : c.args) {
            args.push_back(a.rfind("CSV:", 0) == 0 ? write_csv(a.substr(4)) : a);
        }
        const CliResult r = cli_run(args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    const CliResult missing = cli_run({"eval", (dir / "fehlt.fp").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Fehler beim Laden:"), std::string::npos) << missing.err;

    // A table that cannot be read is no usage error.
    for (const std::string& csv : {(dir / "fehlt.csv").string(), dir.string()}) {
        const CliResult r = cli_run({"eval", path, "--csv", csv});
        EXPECT_EQ(r.status, 1) << csv;
        EXPECT_EQ(r.err.rfind(csv + ": cannot be read: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Eval, FailingStepPrintsTheMessage) {
    Project* p = project_create();
    project_new(p, "", "", "");
    Variable* m = variable(p, "m", VAR_INTERMEDIATE, 101);
    Variable* z = variable(p, "z", VAR_OUTPUT, 101);
    member(m, "a", {{0, 0}, {100, 255}});
    member(z, "a", {{0, 0}, {100, 255}});
    rule_set(p, "R", {m}, {z});
    ASSERT_EQ(project_write(p, path.c_str()), 1);
    project_free(p);

    const CliResult r = cli_run({"eval", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Simulator: Datenübernahmefehler"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
