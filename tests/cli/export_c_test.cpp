// orbweaver-cli export-c: the generated controller's own main, compiled,
// answers every CSV table as `eval --csv - --index` does, byte for byte;
// odd names stay names; what cannot be translated is refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"

namespace {

using namespace builder;

// The shell looks the compiler up on PATH, and its exit status is the answer. Tests that compile
// skip themselves without one, so a machine with no compiler reports no failure.
bool have_cc() {
    return std::system("command -v cc >/dev/null 2>&1") == 0;
}

// A test calls build first, which leaves the compiled controller's path in `program`; expect_same
// then runs that file. A second build replaces the program the comparisons use.
class ExportC : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = cli_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // export-c of `project`, then its main compiled; "" on success, or what
    // went wrong.
    std::string build(const std::string& project, const std::string& name) {
        // Failures come back as text instead of being asserted here, because an ASSERT in a helper
        // would leave the helper and not the test. Callers write ASSERT_EQ(build(...), ""), which
        // stops the test and shows the reason.
        const std::string source = (dir / (name + ".c")).string();
        const CliResult r = cli_run({"export-c", project, source});
        if (r.status != 0) {
            return "export-c: " + r.err;
        }
        program = (dir / name).string();
        // With -Werror and -pedantic a mere warning in the generated source fails the test.
        // ORBWEAVER_C_MAIN brings in the main that reads a table, and the quotes keep paths with
        // spaces whole.
        const std::string command =
            "cc -std=c99 -O2 -Wall -Wextra -pedantic -Werror "
            "-DORBWEAVER_C_MAIN -o '" +
            program + "' '" + source + "' -lm 2>&1";
        return std::system(command.c_str()) == 0 ? "" : "cc failed: " + command;
    }

    // The table through eval and through the generated main: same output,
    // same status.
    void expect_same(const std::string& project, const std::string& csv) {
        // Both programs get the same bytes on standard input. Their error texts are shown on a
        // mismatch but not compared, so the wording may differ between the two.
        const CliResult want = cli_run({"eval", project, "--csv", "-", "--index"}, csv);
        const CliResult got = cli_run_program(program, {}, csv);
        EXPECT_EQ(got.status, want.status) << csv << "\n" << got.err << want.err;
        EXPECT_EQ(got.out, want.out) << csv;
    }

    std::filesystem::path dir;
    std::string program;
};

TEST_F(ExportC, ExampleControllersAnswerAsTheSimulator) {
    if (!have_cc()) {
        GTEST_SKIP() << "no cc on PATH";
    }
    // The bounds span the sweep for the two inputs, in the order of the header's columns.
    struct Example {
        const char* name;
        const char* header;
        double lo[2];
        double hi[2];
    } examples[] = {
        {"01-pendulum", "angle,speed", {-30, -120}, {30, 120}},
        {"02-tank", "level,rate", {-1, -0.1}, {1, 0.1}},
        {"03-heating", "error,outside", {-5, -20}, {5, 20}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        const std::string project = std::string(ORB_SOURCE_DIR) + "/examples/" + e.name + ".fp";
        ASSERT_EQ(build(project, "ctl"), "");
        // A sweep beyond both ends of each axis, in steps that fall between
        // the grid points, then the forms strtod reads.
        std::string csv = std::string("\xEF\xBB\xBF") + e.header + "\r\n\n";
        for (int i = 0; i <= 60; ++i) {
            for (int j = 0; j <= 60; j += 7) {
                // The factor runs from -2/64 = -0.03 at i = 0 to 65.8/64 = 1.03 at i = 60. For the
                // pendulum's angle that is -31.875 to 31.6875 on a range of -30 to 30, so values
                // outside the range are compared too.
                const double a = e.lo[0] + (e.hi[0] - e.lo[0]) * (i * 1.13 - 2) / 64;
                const double b = e.lo[1] + (e.hi[1] - e.lo[1]) * (j * 1.07 - 2) / 60;
                csv += std::to_string(a) + " , " + std::to_string(b) + "\n";
            }
        }
        csv += "+0.5,-0x1p-3\n1e999,-inf\n\t2.5e-1 ,\v0\n";
        expect_same(project, csv);
        // A table with a header and no rows must also end alike in both programs.
        expect_same(project, std::string(e.header) + "\n");
    }
}

TEST_F(ExportC, OddNamesStayNamesAndCompile) {
    if (!have_cc()) {
        GTEST_SKIP() << "no cc on PATH";
    }
    // Quotes, backslashes, comment ends, trigraphs, a keyword, a leading
    // digit, UTF-8, and names that reduce to the same identifier.
    const char* const names[] = {"a\"b\\c", "*/x?\?=y", "int", "1st", "Höhe", "a b", "a-b"};
    Project* p = project_create();
    project_new(p, "", "", "");
    std::vector<Variable*> inputs;
    for (const char* name : names) {
        Variable* v = variable(p, name, VAR_INPUT, 101);
        member(v, "*/lo\\", {{0, 255}, {100, 0}});
        member(v, "hi?\?/", {{0, 0}, {100, 255}});
        inputs.push_back(v);
    }
    Variable* z = variable(p, "z\"*/", VAR_OUTPUT, 101);
    Member* small = member(z, "s\\", {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
    Member* large = member(z, "l?\?(", {{0, 0}, {60, 0}, {80, 255}, {100, 0}});
    RuleSet* r = rule_set(p, "R\"");
    for (Variable* v : inputs) {
        connect_input(v, r);
    }
    connect_output(r, z);
    // Rule i joins one attribute of input i with the other attribute of the next input, and the
    // modulo wraps rule 6 back to input 0, so all seven inputs take part. Even rules use the
    // product and odd ones AND; rules 0, 3 and 6 conclude large, the others small.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        rule(r, i % 2 ? OP_AND : OP_PRODUCT,
             {member_at(inputs[i], 0), member_at(inputs[(i + 1) % 7], 1)}, i % 3 ? small : large);
    }
    const std::string project = (dir / "odd.fp").string();
    ASSERT_EQ(project_write(p, project.c_str()), 1);
    project_free(p);
    ASSERT_EQ(build(project, "odd"), "");
    std::string csv;
    for (const char* name : names) {
        // The names go into the header unquoted, which works because none of them contains a
        // comma.
        csv += (csv.empty() ? "" : ",") + std::string(name);
    }
    csv += "\n";
    for (int row = 0; row < 40; ++row) {
        for (int i = 0; i < 7; ++i) {
            // The remainder runs over 0 to 102, so some values pass the upper bound of 100: row 25
            // starts with 925 mod 103 = 101.
            csv += (i ? "," : "") + std::to_string((row * 37 + i * 11) % 103);
        }
        csv += "\n";
    }
    expect_same(project, csv);
}

TEST_F(ExportC, TablesTheMainRefusesAsEvalDoes) {
    if (!have_cc()) {
        GTEST_SKIP() << "no cc on PATH";
    }
    const std::string project = std::string(ORB_SOURCE_DIR) + "/examples/02-tank.fp";
    ASSERT_EQ(build(project, "tank"), "");
    for (const char* csv : {"level,rate\n1,2\n3\n", "level,rate\n1,zwei\n", "level,valve\n1,2\n",
                            "level,nix\n1,2\n", "\n\n", "", "level\nnan\n"}) {
        // In turn: a short row, a word for a number, an output as a column, an unknown column, no
        // header, no text at all, and nan. Just the agreement of the two programs is checked here,
        // not a particular status.
        expect_same(project, csv);
    }
}

TEST_F(ExportC, AFailingStepEndsBothAtTheSameRow) {
    if (!have_cc()) {
        GTEST_SKIP() << "no cc on PATH";
    }
    Project* p = project_create();
    project_new(p, "", "", "");
    Variable* x = variable(p, "x", VAR_INPUT, 11);
    Member* lo = member(x, "lo", {{0, 255}, {10, 0}});
    Variable* z = variable(p, "z", VAR_OUTPUT, 11);
    Member* a = member(z, "a", {{0, 0}, {3, 255}, {6, 0}, {10, 0}});
    Member* b = member(z, "b", {{0, 0}, {6, 255}, {10, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    rule(r, OP_AND, {lo}, a);
    rule(r, OP_AND, {lo}, b);
    // An empty curve under centre of gravity fails once its attribute fires.
    objlist_clear_all(b->points);
    const std::string project = (dir / "fails.fp").string();
    // The curve is emptied before writing, so the failure travels in the file and reaches eval and
    // the generated code alike.
    ASSERT_EQ(project_write(p, project.c_str()), 1);
    project_free(p);
    ASSERT_EQ(build(project, "fails"), "");
    // At x = 10 lo is 0 and nothing fires, so the first row passes. At 9 lo is about a tenth of
    // 255, b fires and the step fails. The rows 0 and 10 behind it show whether either program
    // carries on.
    expect_same(project, "x\n10\n9\n0\n10\n");
}

TEST_F(ExportC, RefusedProjectsAndOptions) {
    const std::string tank = std::string(ORB_SOURCE_DIR) + "/examples/02-tank.fp";
    Project* p = project_create();
    ASSERT_EQ(project_read(p, tank.c_str()), 1);
    // 9 is no known kind. The project is written all the same, so it is the export that has to
    // refuse it.
    variable_find(p->variables, "rate")->kind = 9;
    const std::string bad = (dir / "bad.fp").string();
    ASSERT_EQ(project_write(p, bad.c_str()), 1);
    // The kind is put back before the second file is written, so that ruleless.fp differs from the
    // example just in the rules taken from one attribute of valve.
    variable_find(p->variables, "rate")->kind = VAR_INPUT;
    Variable* valve = variable_find(p->variables, "valve");
    objlist_clear(static_cast<Member*>(objlist_first(valve->members))->sources);
    const std::string ruleless = (dir / "ruleless.fp").string();
    ASSERT_EQ(project_write(p, ruleless.c_str()), 1);
    project_free(p);

    const std::string out = (dir / "out.c").string();
    const CliResult refused = cli_run({"export-c", bad, out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Fehler beim Erzeugen des C-Quelltextes:\n\nDie Variable \"rate\"\n"
                               "besitzt einen unbekannten Typ."),
              std::string::npos)
        << refused.err;
    // This must come before the next export, which writes to the same path.
    EXPECT_FALSE(std::filesystem::exists(out));

    const CliResult warned = cli_run({"export-c", ruleless, out, "--prefix", "valve_ctl"});
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.err.find("warning: Die Ausgangsgröße \"valve close_fast\"\nweist keine "
                              "Berechnungsregel auf."),
              std::string::npos)
        << warned.err;
    // The prefix appears as given in function and type names and in capitals in the constants. The
    // header lands beside the source, under the same name with .h.
    EXPECT_NE(cli_file_text(out).find("int valve_ctl_step(valve_ctl_state *s)"), std::string::npos);
    EXPECT_NE(cli_file_text(dir / "out.h").find("VALVE_CTL_V_valve = 2"), std::string::npos);

    // These prefixes are refused as usage errors, hence status 2. A trailing underscore is among
    // them because x_ followed by _step would give a double underscore, just like a__b.
    for (const char* prefix : {"2x", "a__b", "x_", "_x", "ä"}) {
        const CliResult r = cli_run({"export-c", tank, out, "--prefix", prefix});
        EXPECT_EQ(r.status, 2) << prefix;
    }
    // The folder nix does not exist, so the output cannot be created. That is a failure of the
    // run, status 1, and not of the usage.
    EXPECT_EQ(cli_run({"export-c", tank, (dir / "nix" / "out.c").string()}).status, 1);
    // A folder in the header's place: the source is not written either.
    std::filesystem::create_directories(dir / "held.h");
    const CliResult held = cli_run({"export-c", tank, (dir / "held.c").string()});
    EXPECT_EQ(held.status, 1);
    EXPECT_NE(held.err.find("held.h: cannot be written"), std::string::npos) << held.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "held.c"));
}

}  // namespace
