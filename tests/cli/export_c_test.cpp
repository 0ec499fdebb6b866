// orbweaver-cli export-c: the generated controller's own main, compiled,
// answers every CSV table as `eval --csv - --index` does, byte for byte;
// odd names stay names; what cannot be translated is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/cp1252.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"

namespace {

using namespace builder;

// The shell looks the compiler up on PATH, and its exit status is the answer. Tests that compile
// skip themselves without one, so a machine with no compiler reports no failure.
bool have_cc() {
    return std::system("command -v cc >/dev/null 2>&1") == 0;
}

// The C compilers on PATH of those the generated source must suit.
std::vector<std::string> compilers() {
    std::vector<std::string> found;
    for (const char* cc : {"gcc", "clang"}) {
        if (std::system(("command -v " + std::string(cc) + " >/dev/null 2>&1").c_str()) == 0) {
            found.push_back(cc);
        }
    }
    return found;
}

const char* const kStrict = " -std=c99 -Wall -Wextra -pedantic -Werror";

// A word for the shell.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Runs a shell command; its output (both streams) when it fails, else "".
std::string shell(const std::string& command, const std::filesystem::path& log) {
    const std::string line = command + " > '" + log.string() + "' 2>&1";
    return std::system(line.c_str()) == 0 ? "" : command + ":\n" + cli_file_text(log);
}

class ExportC : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = cli_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // export-c of `project`, then its main compiled by `cc`; "" on success,
    // or what went wrong.
    std::string build(const std::string& project, const std::string& name,
                      const std::string& cc = "cc") {
        const std::string source = (dir / (name + ".c")).string();
        const CliResult r = cli_run({"export-c", project, source});
        if (r.status != 0) {
            return "export-c: " + r.err;
        }
        program = (dir / name).string();
        return shell(
            cc + kStrict + " -O2 -DORBWEAVER_C_MAIN -o '" + program + "' '" + source + "' -lm",
            dir / (name + ".log"));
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
                const double a = e.lo[0] + (e.hi[0] - e.lo[0]) * (i * 1.13 - 2) / 64;
                const double b = e.lo[1] + (e.hi[1] - e.lo[1]) * (j * 1.07 - 2) / 60;
                csv += std::to_string(a) + " , " + std::to_string(b) + "\n";
            }
        }
        csv += "+0.5,-0x1p-3\n\t2.5e-1 ,\v0\n";
        expect_same(project, csv);
        expect_same(project, std::string(e.header) + "\n");
        // Refused alike: values that are no finite number, a column twice.
        const std::string header = e.header;
        for (const char* row : {"0,1e999", "-inf,0", "0,nan"}) {
            expect_same(project, header + "\n0,0\n" + row + "\n");
        }
        expect_same(project, header + "," + header.substr(0, header.find(',')) + "\n0,0,0\n");
    }
}

// export-c --vectors: the rows are what eval gives for their inputs, the
// generated program built with -O2 agrees with them row by row, and one
// changed output index makes its check fail at that row.
TEST_F(ExportC, TestVectorsProveTheBuildAgainstTheSimulator) {
    if (!have_cc()) {
        GTEST_SKIP() << "no cc on PATH";
    }
    for (const char* name : {"01-pendulum", "02-tank", "03-heating"}) {
        SCOPED_TRACE(name);
        const std::string project = std::string(ORB_SOURCE_DIR) + "/examples/" + name + ".fp";
        const std::string source = (dir / "ctl.c").string();
        const CliResult exported = cli_run({"export-c", project, source, "--vectors", "1000"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string vectors = cli_file_text(dir / "ctl_vectors.csv");
        const std::size_t lines =
            static_cast<std::size_t>(std::count(vectors.begin(), vectors.end(), '\n'));
        ASSERT_EQ(lines, 1001u);

        // The inputs alone, through eval, give the same file.
        const auto model = nlohmann::json::parse(cli_run({"info", "--json", project}).out);
        std::size_t inputs = 0;
        for (const auto& v : model["variables"]) {
            inputs += v["kind"] == 1;
        }
        std::string table;
        for (std::size_t b = 0; b < vectors.size();) {
            const std::size_t e = vectors.find('\n', b);
            std::size_t cut = b;
            for (std::size_t k = 0; k < inputs; ++k) {
                cut = vectors.find_first_of(",\n", cut) + 1;
            }
            table += vectors.substr(b, cut - 1 - b) + "\n";
            b = e + 1;
        }
        EXPECT_EQ(cli_run({"eval", project, "--csv", "-", "--index"}, table).out, vectors);
        program = (dir / "ctl").string();
        ASSERT_EQ(shell("cc" + std::string(kStrict) + " -O2 -DORBWEAVER_C_MAIN -o '" + program +
                            "' '" + source + "' -lm",
                        dir / "cc.log"),
                  "");
        const CliResult ok =
            cli_run_program(program, {"--check", (dir / "ctl_vectors.csv").string()});
        EXPECT_EQ(ok.status, 0) << ok.err;
        EXPECT_EQ(ok.out, "check: 1000 rows agree\n");

        // Row 700's last field is an output index: one more is wrong.
        std::size_t at = 0;
        for (int row = 0; row < 700; ++row) {
            at = vectors.find('\n', at) + 1;
        }
        const std::size_t end = vectors.find('\n', at);
        const std::size_t comma = vectors.rfind(',', end);
        const int index = std::stoi(vectors.substr(comma + 1, end - comma - 1));
        const std::string changed =
            vectors.substr(0, comma + 1) + std::to_string(index + 1) + vectors.substr(end);
        cli_put_file(dir / "bad_vectors.csv", changed);
        const CliResult bad =
            cli_run_program(program, {"--check", (dir / "bad_vectors.csv").string()});
        EXPECT_EQ(bad.status, 1);
        EXPECT_NE(bad.err.find("check: row 700: "), std::string::npos) << bad.err;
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

// Names of up to `length` characters holding every character a name can
// hold (the bytes 1 to 255 of a project file, as read), every pair of the
// characters that end, open or continue something in C (both orders, each
// doubled), the trigraphs, and a review's attacks that closed a comment.
std::vector<std::string> hostile_names(std::size_t length) {
    std::vector<std::string> names;
    std::string name;
    std::size_t chars = 0;
    for (int b = 1; b < 256; ++b) {
        const std::uint8_t field[2] = {static_cast<std::uint8_t>(b), 0};
        name += cp1252_decode_field(field, sizeof field);
        if (++chars == length || b == 255) {
            names.push_back(name);
            name.clear();
            chars = 0;
        }
    }
    const std::string specials[] = {"*", "/", "\\", "?", "\"", "\n"};
    std::string all_pairs;
    for (const std::string& a : specials) {
        for (const std::string& b : specials) {
            all_pairs += a + b;
            if (length < 72) {
                names.push_back(a + b);
            }
        }
    }
    std::string trigraphs;
    for (const char c : std::string("=/'()!<>-")) {
        trigraphs += std::string("??") + c;
        if (length < 27) {
            names.push_back(std::string("??") + c);
        }
    }
    if (length >= 72) {
        names.push_back(all_pairs);
        names.push_back(trigraphs);
        names.push_back(
            "*\\int puts();__attribute__((constructor))static void e(){puts(\"x\");}/*");
    } else {
        names.push_back("*\\return 7;/*");
        names.push_back("x*\\\n#error x");
    }
    return names;
}

// A field eval's CSV header can name: no comma, no line end, no blank at
// either end.
bool csv_nameable(const std::string& name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return name.find_first_of(",\n") == std::string::npos && !blank(name.front()) &&
           !blank(name.back());
}

// Every name an input (when a CSV header can name it) or an output, each
// with two attributes named by the names that follow it; one rule set per
// output reads every so many inputs.
Project* hostile_project(const std::vector<std::string>& names, std::vector<Variable*>* inputs) {
    Project* p = project_create();
    project_new(p, "", "", "");
    std::vector<Variable*> outputs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool input = csv_nameable(names[i]);
        Variable* v = variable(p, names[i].c_str(), input ? VAR_INPUT : VAR_OUTPUT, 101);
        const std::string& a = names[(i + 1) % names.size()];
        const std::string& b = names[(i + 2) % names.size()];
        if (input) {
            member(v, a.c_str(), {{0, 255}, {100, 0}});
            member(v, b.c_str(), {{0, 0}, {100, 255}});
            inputs->push_back(v);
        } else {
            member(v, a.c_str(), {{0, 0}, {20, 255}, {40, 0}, {100, 0}});
            member(v, b.c_str(), {{0, 0}, {60, 0}, {80, 255}, {100, 0}});
            outputs.push_back(v);
        }
    }
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        RuleSet* r = rule_set(p, ("R" + std::to_string(o)).c_str());
        connect_output(r, outputs[o]);
        for (std::size_t i = o; i < inputs->size(); i += outputs.size()) {
            connect_input((*inputs)[i], r);
        }
        for (std::size_t i = o; i < inputs->size(); i += outputs.size()) {
            Variable* in = (*inputs)[i];
            Variable* next =
                (*inputs)[i + outputs.size() < inputs->size() ? i + outputs.size() : o];
            rule(r, OP_AND, {member_at(in, 0), member_at(next, 1)}, member_at(outputs[o], 0));
            rule(r, OP_PRODUCT, {member_at(in, 1)}, member_at(outputs[o], 1));
        }
    }
    return p;
}

// The preprocessed C of `source` with every string literal emptied: the
// program as the compiler sees it, but for the text of the names.
std::string program_tokens(const std::string& cc, const std::string& source,
                           const std::filesystem::path& dir, std::string* failure) {
    const std::filesystem::path out = dir / "tokens.i";
    *failure =
        shell(cc + " -std=c99 -E -P -DORBWEAVER_C_MAIN -o '" + out.string() + "' '" + source + "'",
              dir / "tokens.log");
    static const std::regex literal(R"("(\\.|[^"\\\n])*")");
    return std::regex_replace(cli_file_text(out), literal, "\"\"");
}

// Names that close comments and strings, splice lines and form trigraphs,
// in the project's name, the variables' and the attributes': the source
// compiles without a warning under both compilers, the names change
// nothing but the text of strings, comments and identifiers (the program
// equals that of the same project with plain names), and its main answers
// as eval does.
TEST_F(ExportC, HostileNamesChangeNothingButTheirText) {
    const std::vector<std::string> ccs = compilers();
    if (ccs.empty()) {
        GTEST_SKIP() << "no gcc or clang on PATH";
    }
    const std::vector<std::string> names = hostile_names(kNameChars);
    std::vector<Variable*> inputs;
    Project* p = hostile_project(names, &inputs);
    ASSERT_FALSE(inputs.empty());
    const std::string project = (dir / "hostile.fp").string();
    const std::string source = (dir / "hostile.c").string();
    const std::vector<std::string> titles = hostile_names(kInfoNameChars);

    // The same project with plain names: each variable named by the
    // identifier the hostile one was given, no project name.
    ASSERT_EQ(project_write(p, project.c_str()), 1);
    ASSERT_EQ(cli_run({"export-c", project, source, "--prefix", "ctl"}).status, 0);
    const std::string header = cli_file_text(dir / "hostile.h");
    const std::regex place(R"(CTL_V_(\w+) = (\d+),)");
    std::vector<std::string> idents(names.size());
    for (auto it = std::sregex_iterator(header.begin(), header.end(), place);
         it != std::sregex_iterator(); ++it) {
        idents.at(std::stoul((*it)[2])) = (*it)[1];
    }
    int index = 0;
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        const std::string& id = idents[static_cast<std::size_t>(index++)];
        ASSERT_LE(id.size(), kNameChars);
        text_set(v->name, id.c_str(), kNameChars);
        int k = 0;
        for (Member* m : objlist_items<Member>(v->members)) {
            text_set(m->name, k++ ? "b" : "a", kNameChars);
        }
    }
    const std::string plain = (dir / "plain.fp").string();
    ASSERT_EQ(project_write(p, plain.c_str()), 1);
    project_free(p);
    const std::string plain_source = (dir / "plain.c").string();
    ASSERT_EQ(cli_run({"export-c", plain, plain_source, "--prefix", "ctl"}).status, 0);

    inputs.clear();
    p = hostile_project(names, &inputs);
    std::string csv;
    for (const Variable* v : inputs) {
        csv += (csv.empty() ? "" : ",") + std::string(v->name);
    }
    csv += "\n";
    for (int row = 0; row < 30; ++row) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            csv += (i ? "," : "") + std::to_string((row * 37 + static_cast<int>(i) * 11) % 103);
        }
        csv += "\n";
    }
    for (const std::string& title : titles) {
        SCOPED_TRACE(::testing::PrintToString(title));
        text_set(p->info->name, title.c_str(), kInfoNameChars);
        ASSERT_EQ(project_write(p, project.c_str()), 1);
        const CliResult exported = cli_run({"export-c", project, source, "--prefix", "ctl"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        for (const std::string& cc : ccs) {
            SCOPED_TRACE(cc);
            EXPECT_EQ(shell(cc + kStrict + " -DORBWEAVER_C_MAIN -fsyntax-only '" + source + "'",
                            dir / "syntax.log"),
                      "");
            std::string failure;
            const std::string want = program_tokens(cc, plain_source, dir, &failure);
            ASSERT_EQ(failure, "");
            const std::string got = program_tokens(cc, source, dir, &failure);
            ASSERT_EQ(failure, "");
            EXPECT_TRUE(got == want) << "the names changed the program (" << source << ")";
        }
    }
    project_free(p);

    const CliResult evaluated = cli_run({"eval", project, "--csv", "-", "--index"}, csv);
    ASSERT_EQ(evaluated.status, 0) << evaluated.err;
    // The header (the outputs' names may hold line ends) and a row per row.
    std::ptrdiff_t line_ends = 31;
    for (const std::string& name : names) {
        line_ends += csv_nameable(name) ? 0 : std::count(name.begin(), name.end(), '\n');
    }
    EXPECT_EQ(std::count(evaluated.out.begin(), evaluated.out.end(), '\n'), line_ends)
        << evaluated.out;
    for (const std::string& cc : ccs) {
        SCOPED_TRACE(cc);
        ASSERT_EQ(build(project, "hostile_" + cc, cc), "");
        expect_same(project, csv);
    }
}

// A new header beside an old source (an export that ended between its two
// renames) does not build and says why; a pair of one export builds.
TEST_F(ExportC, ASourceBuildsOnlyWithTheHeaderOfItsExport) {
    if (!have_cc()) {
        GTEST_SKIP() << "no cc on PATH";
    }
    const std::string tank = cli_example("02-tank.fp");
    const std::string heating = cli_example("03-heating.fp");
    const std::string source = (dir / "ctl.c").string();
    const std::string header = (dir / "ctl.h").string();
    const auto compile = [&](const std::string& file) {
        return shell("cc" + std::string(kStrict) + " -c -o " + quoted((dir / "ctl.o").string()) +
                         " " + quoted(file),
                     dir / "cc.log");
    };
    const std::string refusal = "ctl.h comes from another export than this file: export both again";
    const struct {
        const char* what;
        const char* header_from;  // the project the header is exported from; "" none
        bool strip_stamp;         // a header as made before generations
        bool builds;
    } cases[] = {
        {"both of one export", "tank", false, true},
        {"the header of another project", "heating", false, false},
        {"the header of the same project again, unchanged", "tank", false, true},
        {"a header without a generation", "tank", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(cli_run({"export-c", tank, source}).status, 0);
        const std::string old_source = cli_file_text(source);
        ASSERT_EQ(
            cli_run({"export-c", std::string(c.header_from) == "tank" ? tank : heating, source})
                .status,
            0);
        cli_put_file(source, old_source);
        if (c.strip_stamp) {
            std::string text = cli_file_text(header);
            text = std::regex_replace(text, std::regex("#define CTL_GENERATION [^\n]*\n"), "");
            cli_put_file(header, text);
        }
        const std::string failure = compile(source);
        if (c.builds) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure.find(refusal), std::string::npos) << failure;
        }
    }

    // The source includes its header by the name it is written under; a
    // name an #include cannot hold gives a source that stands alone.
    for (const char* name : {"Höhe Regler", "it's", "a\\b"}) {
        SCOPED_TRACE(name);
        const std::string file = (dir / (std::string(name) + ".c")).string();
        ASSERT_EQ(cli_run({"export-c", tank, file, "--prefix", "ctl"}).status, 0);
        const bool includes = std::string(name).find_first_of("'\\") == std::string::npos;
        EXPECT_EQ(cli_file_text(file).find("#include \"" + std::string(name) + ".h\"") !=
                      std::string::npos,
                  includes);
        if (!includes) {
            std::filesystem::remove(dir / (std::string(name) + ".h"));
        }
        EXPECT_EQ(compile(file), "");
    }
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
