// orbweaver-cli import-fcl and export-fcl, driven as a program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "exchange/fcl_refusal.h"

namespace {

namespace fs = std::filesystem;

class Fcl : public ::testing::Test {
  protected:
    // The prefix "fcl-" keeps these folders apart from those of other fixtures whose tests might
    // share a name, since cli_temp_dir empties a folder that already exists.
    void SetUp() override {
        dir = cli_temp_dir(std::string("fcl-") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    fs::path dir;
};

TEST_F(Fcl, ImportExportImportGivesTheSameFile) {
    const fs::path fp = dir / "tank.fp";
    const fs::path fcl = dir / "tank.fcl";
    const fs::path again = dir / "again.fp";
    CliResult r = cli_run({"import-fcl", cli_example("02-tank.fcl"), fp.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The import must reproduce the example project byte for byte, so a change in how projects are
    // written shows up here until the example is written anew.
    EXPECT_EQ(cli_file_text(fp), cli_file_text(cli_example("02-tank.fp")));
    r = cli_run({"export-fcl", fp.string(), fcl.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The number of grid points has to travel in the exported text. Without it the second import
    // would have to choose one, and the comparison below could fail.
    EXPECT_NE(cli_file_text(fcl).find("RESOLUTION level := 201;"), std::string::npos);
    r = cli_run({"import-fcl", fcl.string(), again.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two projects are compared, not the two FCL texts: the export may lay its text out
    // differently as long as it means the same.
    EXPECT_EQ(cli_file_text(again), cli_file_text(fp));
    // The documented operating point, through eval.
    r = cli_run({"eval", fp.string(), "--in", "level=-1", "--in", "rate=0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // This matches the start of the number only, so further digits may follow.
    EXPECT_NE(r.out.find("valve=0.83"), std::string::npos) << r.out;
}

TEST_F(Fcl, ResolutionForVariablesWithoutOne) {
    cli_put_file(dir / "r.fcl", R"(FUNCTION_BLOCK r
VAR_INPUT x : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0, 0) (1, 1); END_FUZZIFY
DEFUZZIFY y END_DEFUZZIFY
END_FUNCTION_BLOCK
)");
    CliResult r = cli_run(
        {"import-fcl", (dir / "r.fcl").string(), (dir / "r.fp").string(), "--resolution", "17"});
    // DEFUZZIFY of an undeclared variable.
    EXPECT_EQ(r.status, 1);
    // Lines and columns count from 1. The position is that of the name y, after the nine letters
    // of DEFUZZIFY and a blank, not that of the keyword.
    EXPECT_NE(r.err.find("r.fcl:4:11: DEFUZZIFY of undeclared variable 'y'"), std::string::npos)
        << r.err;
    // The same file without the faulty block. It states no resolution of its own, so the 17 from
    // the command line becomes the number of points.
    cli_put_file(dir / "r.fcl", R"(FUNCTION_BLOCK r
VAR_INPUT x : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0, 0) (1, 1); END_FUZZIFY
END_FUNCTION_BLOCK
)");
    r = cli_run(
        {"import-fcl", (dir / "r.fcl").string(), (dir / "r.fp").string(), "--resolution", "17"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli_run({"info", (dir / "r.fp").string()});
    EXPECT_NE(r.out.find("on 17 points"), std::string::npos) << r.out;
    // One point makes no grid, so the option is refused as a usage error. The output gets a new
    // name because r.fp exists from the import above and could not show that nothing was written.
    r = cli_run(
        {"import-fcl", (dir / "r.fcl").string(), (dir / "s.fp").string(), "--resolution", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir / "s.fp"));
}

const FclRefusal kBadFiles[] = {
    {"missing END_FUZZIFY",
     "FUNCTION_BLOCK b\nVAR_INPUT x : REAL; END_VAR\nFUZZIFY x\n TERM a := (0,0) (1,1);\n"
     "END_FUNCTION_BLOCK\n",
     5, 1, "missing END_FUZZIFY (FUZZIFY x at line 3)"},
    {"unknown variable",
     "FUNCTION_BLOCK b\nVAR_INPUT x : REAL; END_VAR\nVAR_OUTPUT z : REAL; END_VAR\n"
     "FUZZIFY x TERM a := (0,0) (1,1); END_FUZZIFY\n"
     "DEFUZZIFY z TERM c := (0,0) (1,1); END_DEFUZZIFY\n"
     "RULEBLOCK r RULE 1 : IF v IS a THEN z IS c; END_RULEBLOCK\nEND_FUNCTION_BLOCK\n",
     6, 25, "unknown variable 'v'"},
    {"unknown term",
     "FUNCTION_BLOCK b\nVAR_INPUT x : REAL; END_VAR\nVAR_OUTPUT z : REAL; END_VAR\n"
     "FUZZIFY x TERM a := (0,0) (1,1); END_FUZZIFY\n"
     "DEFUZZIFY z TERM c := (0,0) (1,1); END_DEFUZZIFY\n"
     "RULEBLOCK r RULE 1 : IF x IS b THEN z IS c; END_RULEBLOCK\nEND_FUNCTION_BLOCK\n",
     6, 30, "unknown term 'b' of 'x'"},
    {"term wholly outside",
     "FUNCTION_BLOCK b\nVAR_INPUT x : REAL; END_VAR\n"
     "FUZZIFY x RANGE := (0 .. 1); TERM a := trian 2 3 4; END_FUZZIFY\nEND_FUNCTION_BLOCK\n",
     3, 35, "term 'a' of 'x' lies wholly outside the range 0 .. 1"},
    {"NOT",
     "FUNCTION_BLOCK b\nVAR_INPUT x : REAL; END_VAR\nVAR_OUTPUT z : REAL; END_VAR\n"
     "RULEBLOCK r RULE 1 : IF x IS NOT a THEN z IS c; END_RULEBLOCK\nEND_FUNCTION_BLOCK\n",
     4, 30, "NOT is not supported"},
    {"unsupported method",
     "FUNCTION_BLOCK b\nVAR_OUTPUT z : REAL; END_VAR\n"
     "DEFUZZIFY z TERM c := (0,0) (1,1); METHOD : CoA; END_DEFUZZIFY\nEND_FUNCTION_BLOCK\n",
     3, 45, "defuzzification method CoA is not supported"},
};

TEST_F(Fcl, BadFilesNameTheirPlaceAndWriteNothing) {
    const fs::path out = dir / "out.fp";
    // The cases share one output path that must stay absent, so a file left by one of them would
    // fail the later ones too.
    for (const FclRefusal& c : kBadFiles) {
        SCOPED_TRACE(c.name);
        const fs::path in = dir / "bad.fcl";
        cli_put_file(in, c.text);
        const CliResult r = cli_run({"import-fcl", in.string(), out.string()});
        EXPECT_EQ(r.status, 1);
        // shows_refusal gets the path of the input as well, because the message is expected to
        // name the file along with line and column.
        EXPECT_TRUE(shows_refusal(c, r.err, in.string()));
        EXPECT_FALSE(fs::exists(out));
    }
    // Files that cannot be read have no position to report, so these messages carry just the path.
    const CliResult r = cli_run({"import-fcl", (dir / "none.fcl").string(), out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.fcl: cannot be read"), std::string::npos);
    // A folder is no empty text.
    const CliResult folder = cli_run({"import-fcl", dir.string(), out.string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find(dir.string() + ": cannot be read"), std::string::npos) << folder.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Fcl, WarningsGoToStandardError) {
    cli_put_file(dir / "w.fcl", R"(FUNCTION_BLOCK w
VAR_OUTPUT z : REAL; END_VAR
DEFUZZIFY z RANGE := (0 .. 1); TERM c := (0,0) (1,1); DEFAULT := 0.5; END_DEFUZZIFY
END_FUNCTION_BLOCK
)");
    const CliResult r = cli_run({"import-fcl", (dir / "w.fcl").string(), (dir / "w.fp").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("w.fcl:3:55: warning: a numeric DEFAULT is not supported"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(dir / "w.fp"));
}

// A chain of two rule blocks makes an intermediate variable, which FCL
// cannot hold on the way out.
TEST_F(Fcl, ExportRefusesWhatFclCannotExpress) {
    // m is declared as an output, but the second block reads what the first one writes to it. The
    // import accepts this and the refusal comes from the export.
    cli_put_file(dir / "chain.fcl", R"(FUNCTION_BLOCK chain
VAR_INPUT x : REAL; END_VAR
VAR_OUTPUT m : REAL; z : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0,0) (1,1); END_FUZZIFY
DEFUZZIFY m RANGE := (0 .. 1); TERM b := (0,0) (1,1); END_DEFUZZIFY
DEFUZZIFY z RANGE := (0 .. 1); TERM c := (0,0) (1,1); END_DEFUZZIFY
RULEBLOCK first RULE 1 : IF x IS a THEN m IS b; END_RULEBLOCK
RULEBLOCK second RULE 1 : IF m IS b THEN z IS c; END_RULEBLOCK
END_FUNCTION_BLOCK
)");
    CliResult r =
        cli_run({"import-fcl", (dir / "chain.fcl").string(), (dir / "chain.fp").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli_run({"export-fcl", (dir / "chain.fp").string(), (dir / "out.fcl").string()});
    EXPECT_EQ(r.status, 1);
    // The message names both rule sets, so that the user can find the link to break.
    EXPECT_NE(r.err.find("cannot be written as FCL: variable 'm' is intermediate (written by "
                         "rule set 'first', read by 'second')"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.fcl"));
}

// A peer reads what export-fcl writes: fuzzylite 6 (Debian's package),
// once the OPTION block it does not know is cut out, computes nearly what
// eval computes on the same points. The tolerance covers the integer
// grades and this engine's centre of gravity over clipped segments.
TEST_F(Fcl, FuzzyliteReadsTheExport) {
    // This looks for the installed program at one fixed path. Where it is missing the test is
    // skipped, so a pass on such a machine says nothing about the exchange.
    const std::string fuzzylite = "/usr/bin/fuzzylite";
    if (!fs::exists(fuzzylite)) {
        GTEST_SKIP() << "fuzzylite not installed";
    }
    // a and b are the input columns in the order used for the table. The tolerance is absolute, in
    // the unit of the output, which is why the tank's is much smaller than the other two.
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        double tolerance;
    };
    const Case cases[] = {{"01-pendulum", "angle", "speed", 1.0},
                          {"02-tank", "level", "rate", 0.02},
                          {"03-heating", "error", "outside", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path fcl = dir / (std::string(c.name) + ".fcl");
        CliResult r = cli_run(
            {"export-fcl", cli_example((std::string(c.name) + ".fp").c_str()), fcl.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string text = cli_file_text(fcl);
        const std::size_t from = text.find("OPTION");
        const std::size_t to = text.find("END_OPTION");
        // Checking the end is enough: END_OPTION contains OPTION, so the first search has found
        // something whenever this one has. The opening word comes first in the text, so `from` is
        // the start of the block.
        ASSERT_NE(to, std::string::npos);
        text.erase(from, to + std::string("END_OPTION").size() - from);
        cli_put_file(fcl, text);
        const fs::path fld = dir / (std::string(c.name) + ".fld");
        // Five values for each of two inputs make 25 points, the number asserted below.
        r = cli_run_program(fuzzylite, {"-i", fcl.string(), "-if", "fcl", "-o", fld.string(), "-of",
                                        "fld", "-values", "5"});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        // "a b out" per line after the header; the same points through eval.
        std::istringstream peer(cli_file_text(fld));
        std::string header;
        std::getline(peer, header);
        std::vector<double> expected;
        std::string csv = std::string(c.a) + "," + c.b + "\n";
        double a = 0, b = 0, out = 0;
        while (peer >> a >> b >> out) {
            // The points are taken from the peer's own output, so both programs compute the same
            // ones; std::to_string rounds them to six decimals.
            csv += std::to_string(a) + "," + std::to_string(b) + "\n";
            expected.push_back(out);
        }
        // Reading stops at the first line that does not hold three numbers, so this count also
        // catches a table that broke off early.
        ASSERT_EQ(expected.size(), 25u);
        cli_put_file(dir / "points.csv", csv);
        // eval reads the original project and not the exported text, so an error in the export
        // shows as a difference instead of affecting both sides.
        r = cli_run({"eval", cli_example((std::string(c.name) + ".fp").c_str()), "--csv",
                     (dir / "points.csv").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream ours(r.out);
        std::getline(ours, header);
        std::string line;
        for (const double e : expected) {
            ASSERT_TRUE(std::getline(ours, line));
            // A row is the two inputs and then the output, so the text after the last comma is the
            // value to compare. The header line was dropped before the loop to keep the rows in
            // step with `expected`.
            const double value = std::stod(line.substr(line.rfind(',') + 1));
            EXPECT_NEAR(value, e, c.tolerance) << line;
        }
    }
}

// A rule with two conclusions is written so that fuzzylite reads it: with
// the standard's "," it would leave the rule unloaded and give nan.
TEST_F(Fcl, FuzzyliteReadsTwoConclusions) {
    const std::string fuzzylite = "/usr/bin/fuzzylite";
    if (!fs::exists(fuzzylite)) {
        GTEST_SKIP() << "fuzzylite not installed";
    }
    // The source has the standard's comma between the conclusions, which the import takes. What is
    // tested is the form in which the export writes them back.
    cli_put_file(dir / "two.fcl", R"(FUNCTION_BLOCK two
VAR_INPUT x : REAL; END_VAR
VAR_OUTPUT z : REAL; w : REAL; END_VAR
FUZZIFY x RANGE := (0 .. 1); TERM a := (0, 1) (1, 0); END_FUZZIFY
DEFUZZIFY z RANGE := (0 .. 1); TERM c := (0, 0) (1, 1); END_DEFUZZIFY
DEFUZZIFY w RANGE := (0 .. 1); TERM d := (0, 1) (1, 0); END_DEFUZZIFY
RULEBLOCK r RULE 1 : IF x IS a THEN z IS c, w IS d; END_RULEBLOCK
END_FUNCTION_BLOCK
)");
    CliResult r = cli_run({"import-fcl", (dir / "two.fcl").string(), (dir / "two.fp").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli_run({"export-fcl", (dir / "two.fp").string(), (dir / "back.fcl").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = cli_file_text(dir / "back.fcl");
    // Here the text is cut from OPTION to its very end, which takes the closing END_FUNCTION_BLOCK
    // with it; that line is put back below. This relies on the rules standing before the option
    // block.
    text.erase(text.find("OPTION"), std::string::npos);
    cli_put_file(dir / "back.fcl", text + "END_FUNCTION_BLOCK\n");
    // Three values over the range 0 to 1 are x = 0, 0.5 and 1, in that order after the header.
    r = cli_run_program(fuzzylite, {"-i", (dir / "back.fcl").string(), "-if", "fcl", "-o",
                                    (dir / "back.fld").string(), "-of", "fld", "-values", "3"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // x = 0 and 0.5 fire the rule (x = 1 fires nothing, which fuzzylite
    // shows as nan): both outputs get values.
    std::istringstream peer(cli_file_text(dir / "back.fld"));
    std::string line;
    std::getline(peer, line);
    // Two rows are read and the third is left alone, since nan is expected there. Searching the
    // whole line covers z and w at once.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(std::getline(peer, line));
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    }
}

}  // namespace
