// orbweaver-cli eval on a project built in the test and written to a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "cli/cli_run.h"
#include "model/project.h"
#include "model/ruleset.h"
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
    // The folder takes the test's name, so the tests of this fixture do not see one another's
    // files. `path` is just a name here: no project exists until the test writes one.
    void SetUp() override {
        dir = cli_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = (dir / "regler.fp").string();
    }

    void write_controller() {
        Project* p = project_create();
        project_new(p, "", "", "");
        // With 101 points on [0, 100] the grid index of x and z equals the value. On w the same
        // 101 points cover [0, 2] in steps of 0.02, so the value 1 is index 50, which is what
        // --index prints.
        Variable* x = variable(p, "x", VAR_INPUT, 101);
        Variable* z = variable(p, "z", VAR_OUTPUT, 101);
        Variable* w = variable(p, "w", VAR_OUTPUT, 101, 0.0, 2.0);
        Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
        Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
        z->curve_type = CURVE_SINGLETON;
        Member* small = member(z, "small", {{20, 255}, {100, 0}});
        Member* large = member(z, "large", {{80, 255}, {100, 0}});
        // The triangle is symmetric about index 50, so clipping it leaves its centre there. w
        // therefore shows that the rule fired, not how strongly: it is 1 at x = 25 and at x = 50
        // alike.
        Member* mid = member(w, "mid", {{0, 0}, {50, 255}, {100, 0}});
        RuleSet* r = rule_set(p, "R", {x}, {z, w});
        rule(r, OP_AND, {lo}, small);
        rule(r, OP_AND, {hi}, large);
        rule(r, OP_AND, {lo}, mid);
        ASSERT_EQ(project_write(p, path.c_str()), 1);
        project_free(p);
    }

    // The controller above with a memory of its own besides w's: the
    // output v has "up" from "hi" and "keep" from a rule that reads keep's
    // own grade of the step before (OR with "hi"), and a second input y
    // that the tables leave out (it keeps the value --in gives). A gamma
    // operator (1.5) over y's "lo" concludes "up" too; its power cannot be
    // formed where lo is 0 (y = 100): that step shows a message.
    void write_carrying_controller() {
        Project* p = project_create();
        project_new(p, "", "", "");
        Variable* x = variable(p, "x", VAR_INPUT, 101);
        Variable* y = variable(p, "y", VAR_INPUT, 101);
        Variable* z = variable(p, "z", VAR_OUTPUT, 101);
        Variable* w = variable(p, "w", VAR_OUTPUT, 101, 0.0, 2.0);
        Variable* v = variable(p, "v", VAR_OUTPUT, 1001, -1.0, 1.0);
        Member* lo = member(x, "lo", {{0, 255}, {100, 0}});
        Member* hi = member(x, "hi", {{0, 0}, {100, 255}});
        Member* ylo = member(y, "lo", {{0, 255}, {100, 0}});
        z->curve_type = CURVE_SINGLETON;
        Member* small = member(z, "small", {{20, 255}, {100, 0}});
        Member* large = member(z, "large", {{80, 255}, {100, 0}});
        Member* mid = member(w, "mid", {{0, 0}, {50, 255}, {100, 0}});
        Member* up = member(v, "up", {{0, 0}, {1000, 255}});
        Member* keep = member(v, "keep", {{0, 255}, {700, 0}, {1000, 0}});
        RuleSet* r = rule_set(p, "R", {x, y}, {z, w, v});
        rule(r, OP_AND, {lo}, small);
        rule(r, OP_AND, {hi}, large);
        rule(r, OP_AND, {lo}, mid);
        rule(r, OP_AND, {hi}, up);
        rule(r, OP_GAMMA, {ylo}, up, 1.5);
        FuzzyOp* self = node_create(r, NODE_ATTRIBUTE);
        self->member = keep;
        self->role = ROLE_INPUT;
        objlist_append(r->nodes, self);
        FuzzyOp* either = op(r, OP_OR, {self, node(r, hi)});
        conclude(op(r, OP_PRODUCT, {either, node(r, lo)}), r, keep);
        project_touch();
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
    // At x = 50 both ramps stand at half height and z = (20 + 80) / 2 = 50; at x = 100 lo is 0 and
    // hi is 255, so z = 80. When --in names x twice the later value counts, so 7 gives way to 25.
    // The trace shows the grade of lo passed on to small and mid, and that of hi to large.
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
    // The blank line yields no output row. The rows run in one process, so at x = 100 w is still
    // 1, where a single run from the file gives 0.
    const CliResult r = cli_run({"eval", path, "--csv", write_csv("x\n25\n\n50\n100\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Row 100 activates nothing in w, which keeps the value of the row before.
    EXPECT_EQ(r.out, "x,z,w\n25,35,1\n50,50,1\n100,80,1\n");

    // A byte order mark and CRLF line ends must not stick to the column name, or the header would
    // no longer match x.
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
        {{"--csv", "CSV:x\n1\n", "--jobs", "257"}, 2, "--jobs"},
        {{"--csv", "CSV:x\n1\n", "--jobs", "-1"}, 2, "--jobs"},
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

TEST_F(Eval, CsvFromStandardInput) {
    write_controller();
    const CliResult r = cli_run({"eval", path, "--csv", "-"}, "x\n25\n100\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "x,z,w\n25,35,1\n100,80,1\n");
    const CliResult empty = cli_run({"eval", path, "--csv", "-", "--jobs", "3"}, "\n \n");
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "eval: \"-\" has no header row\n");
}

// A table of `rows` rows of x (with now and then a run of 100 or 0, where w
// and v keep what the rows before left, a blank line, blanks and CR LF line
// ends), reproducible.
std::string carrying_table(int rows, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string text = "x\n";
    for (int i = 0; i < rows; ++i) {
        const unsigned pick = rng() % 100;
        if (pick < 8) {
            // At 0, v's "keep" holds its grade over the whole run.
            const char* value = pick < 4 ? "100\n" : "0\n";
            const int run = static_cast<int>(rng() % (pick < 4 ? 40 : 400));
            for (int k = 0; k < run && i < rows; ++k, ++i) {
                text += value;
            }
        } else if (pick < 9) {
            text += "\n";
        } else if (pick < 10) {
            text += " " + std::to_string(rng() % 101) + "\r\n";
        } else {
            text += std::to_string(rng() % 10001 / 100.0) + "\n";
        }
    }
    return text;
}

// Spread over threads, the rows give the output of one thread byte for
// byte, the carried state (w and v keep their values, v's "keep" reads its
// own grade of the step before) and the trace included; also where a run of
// 0 longer than a thread's share leaves a state no thread can guess.
TEST_F(Eval, CsvJobsGiveTheBytesOfOneJob) {
    write_carrying_controller();
    const std::string rows = carrying_table(100000, 7);
    const std::size_t middle = rows.find('\n', rows.size() / 3) + 1;
    const std::string long_run = rows.substr(0, middle) + "37.5\n" + [] {
        std::string zeros;
        for (int i = 0; i < 300000; ++i) {
            zeros += "0\n";
        }
        return zeros;
    }() + rows.substr(middle);
    for (const std::string& table : {rows, long_run}) {
        const std::string csv = write_csv(table);
        const CliResult one = cli_run({"eval", path, "--csv", csv, "--in", "y=30"});
        ASSERT_EQ(one.status, 0) << one.err;
        // One line for the header and each row that is not blank.
        long blank = 0;
        for (std::size_t k = table.find("\n\n"); k != std::string::npos;
             k = table.find("\n\n", k + 1)) {
            ++blank;
        }
        EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'),
                  std::count(table.begin(), table.end(), '\n') - blank);
        for (const char* jobs : {"4", "0", "2"}) {
            const CliResult many =
                cli_run({"eval", path, "--csv", csv, "--in", "y=30", "--jobs", jobs});
            EXPECT_EQ(many.status, 0) << many.err;
            EXPECT_TRUE(many.out == one.out) << "--jobs " << jobs;
            EXPECT_EQ(many.err, "");
        }
    }
    const std::string csv = write_csv(rows);
    const CliResult traced = cli_run({"eval", path, "--csv", csv, "--in", "y=30", "--trace"});
    const CliResult traced4 =
        cli_run({"eval", path, "--csv", csv, "--in", "y=30", "--trace", "--jobs", "4"});
    EXPECT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(traced4.status, 0) << traced4.err;
    EXPECT_TRUE(traced4.out == traced.out);
}

// Rows whose step shows a message (the gamma operator's power at y = 100)
// are the model's own steps, with the messages in their places, and so are
// the rows after them; a failing step ends the table as with one job.
TEST_F(Eval, CsvJobsLeaveRowsWithMessagesToTheModel) {
    write_carrying_controller();
    std::mt19937 rng(3);
    std::string table = "x,y\n";
    for (int i = 0; i < 100000; ++i) {
        const unsigned y = i == 70000 || i == 70005 ? 100 : rng() % 100;
        table += std::to_string(rng() % 101) + "," + std::to_string(y) + "\n";
    }
    const std::string csv = write_csv(table);
    const CliResult one = cli_run({"eval", path, "--csv", csv});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err,
              "Fehler beim Berechnen von 0.000000 ^ -0.500000\n"
              "Fehler beim Berechnen von 0.000000 ^ -0.500000\n");
    const CliResult many = cli_run({"eval", path, "--csv", csv, "--jobs", "4"});
    EXPECT_EQ(many.status, 0);
    EXPECT_EQ(many.err, one.err);
    EXPECT_TRUE(many.out == one.out);
}

// A table refused late has written the rows before the refused one (it is
// not held back whole), one refused in its first MiB nothing; either way
// the status is 2 and the message names the row and the column.
TEST_F(Eval, CsvRefusedRowEndsTheOutputThere) {
    write_controller();
    std::string good = "x\n";
    for (int i = 0; i < 200000; ++i) {
        good += std::to_string(i % 100 + 0.5) + "\n";  // 9 or 10 bytes
    }
    const std::string csv = write_csv(good);
    const CliResult whole = cli_run({"eval", path, "--csv", csv});
    ASSERT_EQ(whole.status, 0) << whole.err;
    struct Case {
        int row;            // the refused row, from the header
        bool rows_written;  // whether the rows before it are written
    } cases[] = {{150001, true}, {1000, false}};
    for (const Case& c : cases) {
        std::string table = good;
        std::size_t at = 0;
        for (int row = 1; row < c.row; ++row) {
            at = table.find('\n', at) + 1;
        }
        table.insert(at, "1,2\n");
        const std::string bad = write_csv(table);
        std::size_t end = 0;
        for (int row = 1; row < c.row; ++row) {
            end = whole.out.find('\n', end) + 1;
        }
        for (const char* jobs : {"1", "4"}) {
            const CliResult r = cli_run({"eval", path, "--csv", bad, "--jobs", jobs});
            EXPECT_EQ(r.status, 2) << c.row;
            EXPECT_EQ(r.err, "eval: " + bad + ": unparsable CSV row " + std::to_string(c.row) +
                                 ": \"1,2\": 2 fields for 1 columns\n");
            EXPECT_TRUE(r.out == (c.rows_written ? whole.out.substr(0, end) : ""))
                << c.row << " --jobs " << jobs << ": " << r.out.size() << " bytes";
        }
    }
}

// A line that never ends (a file of 17 MiB without a line break) is
// refused once it is longer than 16 MiB, instead of filling the memory.
TEST_F(Eval, CsvLineBeyondTheLimitIsRefused) {
    write_controller();
    const std::string csv = write_csv("x\n1\n" + std::string(std::size_t{17} << 20, '7'));
    for (const char* jobs : {"1", "4"}) {
        const CliResult r = cli_run({"eval", path, "--csv", csv, "--jobs", jobs});
        EXPECT_EQ(r.status, 2) << jobs;
        EXPECT_EQ(r.err, "eval: " + csv + ": a line of more than 16 MiB from byte 4\n") << jobs;
        EXPECT_EQ(r.out, "") << jobs;
    }
}

// Standard output that cannot be written (here a file opened for reading
// only, as a full disk would be) is an error, not a success.
TEST_F(Eval, OutputThatCannotBeWrittenIsAnError) {
    write_controller();
    const std::string read_only = (dir / "nur-lesen.csv").string();
    cli_put_file(read_only, "");
    const std::string csv = write_csv("x\n25\n50\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--in", "x=25"},
                                                 {"--csv", csv},
                                                 {"--csv", csv, "--jobs", "4"}}) {
        std::vector<std::string> line = {
            "-c", "f=$1; shift; exec \"$@\" 1<\"$f\"", "sh", read_only, ORB_CLI_PATH, "eval", path};
        line.insert(line.end(), args.begin(), args.end());
        const CliResult r = cli_run_program("/bin/sh", line);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err.rfind("-: cannot be written: ", 0), 0u) << r.err;
    }
}

TEST_F(Eval, FailingStepPrintsTheMessage) {
    Project* p = project_create();
    project_new(p, "", "", "");
    // m is intermediate, yet no rule set writes it; R merely reads it. The expected message comes
    // from the simulator, not from loading, so the file itself has to be readable.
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
