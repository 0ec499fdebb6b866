// The generated C controllers against simulation_step: the examples, a few
// hundred random projects and projects whose step fails, compiled as C99 and
// as C++17 at -O0 and -O2 under UBSan and stepped over the same input
// indices; every crisp value and every attribute grade after every step
// must be the simulator's, bit for bit.

#include "exchange/c_source.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/defuzz_terms.h"
#include "engine/simulator.h"
#include "foundation/error_codes.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "platform/scoped_platform.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using namespace builder;

namespace {

// One project, the grade levels it runs with and the input indices of its
// steps (one row per step, one column per input in project order).
struct Case {
    // Copies of a Case share this pointer and there is no destructor: whoever holds the list of
    // cases frees each project once, as the test does at its end.
    Project* project = nullptr;
    // Has to be put into the global grade_levels before the project is stepped or translated,
    // because neither call takes it as an argument.
    std::uint16_t levels = 256;
    // Points into the project; entry i belongs to column i of each row in steps.
    std::vector<Variable*> inputs;
    std::vector<std::vector<std::uint16_t>> steps;
    std::string what;
};

// Seeded source of all random choices, so a failing project can be rebuilt from its seed. Each
// draw moves the generator on: adding, removing or reordering one changes everything drawn after
// it for the same seed.
class Random {
  public:
    explicit Random(unsigned seed) : gen_(seed) {}
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(gen_); }
    double real() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }
    template <typename T>
    T pick(const std::vector<T>& v) {
        // The vector must not be empty, as the range would then be 0 to -1.
        return v[static_cast<std::size_t>(range(0, static_cast<int>(v.size()) - 1))];
    }

  private:
    std::mt19937 gen_;
};

// Strictly rising x from 0 to resolution - 1, now and then starting later
// or ending earlier (the grade is then kept or flat there), grades up to S
// and sometimes above.
Points random_curve(Random& rnd, int resolution, int S, bool singleton) {
    // For a function, n is a minimum that includes the start point but not the end point. With n =
    // 3 and both ends drawn, the list is 0, two random x and resolution - 1, so four points before
    // duplicates go.
    const int n = singleton ? (rnd.chance(0.8) ? 1 : 2) : rnd.range(1, 5);
    std::vector<int> xs;
    if (!singleton && rnd.chance(0.8)) {
        xs.push_back(0);
    }
    while (static_cast<int>(xs.size()) < n) {
        xs.push_back(rnd.range(0, resolution - 1));
    }
    if (!singleton && rnd.chance(0.8)) {
        xs.push_back(resolution - 1);
    }
    std::sort(xs.begin(), xs.end());
    // Equal x values collapse into one, which makes x strictly rising but may leave fewer than n
    // points. At least one always remains, because n is at least 1.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Points pts;
    for (int x : xs) {
        // The cap keeps the grade within 16 bits: with 65535 levels S is 65534, and S + 40 would
        // be 65574.
        const int top = rnd.chance(0.05) ? std::min(65535, S + 40) : S;
        // Three in ten points sit at an extreme, 0 or top in equal shares, so that flat stretches
        // and full grades turn up often.
        pts.emplace_back(x, rnd.chance(0.3) ? (rnd.chance(0.5) ? 0 : top) : rnd.range(0, top));
    }
    return pts;
}

// Links without the builder's insistence: a refused edge is left out.
void link(FuzzyOp* target, FuzzyOp* source) {
    node_link(target, source);
}

double random_param(Random& rnd, std::int16_t op) {
    // Only these two operators get a varying parameter, half of the time one of the round values
    // with the limits 0 and 1 among them.
    if (op == OP_GAMMA || op == OP_WEIGHT) {
        return rnd.chance(0.5) ? rnd.pick<double>({0.0, 1.0, 0.5, 0.25}) : rnd.real();
    }
    return 1.0;
}

// A rule graph over the attributes of `from`, up to three levels deep, now
// and then sharing an operator node made before.
FuzzyOp* random_tree(Random& rnd, RuleSet* r, const std::vector<Member*>& from,
                     std::vector<FuzzyOp*>& made, int depth) {
    const auto op = static_cast<std::int16_t>(rnd.range(0, kOpTypeCount - 1));
    FuzzyOp* n = builder::op(r, op, random_param(rnd, op));
    n->row = static_cast<std::int16_t>(made.size());
    // A weighting gets exactly one input; two are a failure that failing_case tests on purpose.
    // The other operators get one to three, and in rare cases the lower bound drops to 0, which
    // allows an operator without inputs.
    const int inputs = op == OP_WEIGHT ? 1 : rnd.range(rnd.chance(0.05) ? 0 : 1, 3);
    for (int i = 0; i < inputs; ++i) {
        // add_rules starts at depth 0, so an operator at depth 3 takes no new operator below it.
        // It can still take a shared one from made.
        if (depth < 3 && rnd.chance(0.2)) {
            link(n, random_tree(rnd, r, from, made, depth + 1));
        } else if (!made.empty() && rnd.chance(0.1)) {
            link(n, rnd.pick(made));
        } else {
            link(n, node(r, rnd.pick(from)));
        }
    }
    // Entered only after its own inputs are linked. A node being built can thus never pick itself
    // or an operator above it, which keeps the graph free of cycles.
    made.push_back(n);
    return n;
}

void add_members(Random& rnd, Variable* v, int count, int S, bool singletons) {
    for (int k = 0; k < count; ++k) {
        const std::string name = "m" + std::to_string(k);
        member(v, name.c_str(), random_curve(rnd, v->resolution, S, singletons));
    }
}

std::vector<Member*> members_of(const std::vector<Variable*>& vs) {
    std::vector<Member*> out;
    for (Variable* v : vs) {
        for (Member* m : objlist_items<Member>(v->members)) {
            out.push_back(m);
        }
    }
    return out;
}

// Rules of `r` concluding each attribute of `out` from the attributes of `from`.
void add_rules(Random& rnd, RuleSet* r, const std::vector<Variable*>& from, Variable* out) {
    // Must not be empty, since rules pick from it; random_case gives each variable at least one
    // attribute.
    const std::vector<Member*> ins = members_of(from);
    std::vector<FuzzyOp*> made;
    for (Member* m : objlist_items<Member>(out->members)) {
        // With 0 sources the attribute has no rule at all, which the generated code must handle as
        // well.
        const int sources = rnd.range(0, 3);
        for (int s = 0; s < sources; ++s) {
            // One source in ten is an input attribute linked directly, without an operator. Of the
            // rest, some reuse an operator made for an earlier attribute of the same variable and
            // the others get a new tree.
            if (rnd.chance(0.1)) {
                link(node(r, m), node(r, rnd.pick(ins)));
            } else if (!made.empty() && rnd.chance(0.1)) {
                link(node(r, m), rnd.pick(made));
            } else {
                link(node(r, m), random_tree(rnd, r, ins, made, 0));
            }
        }
    }
}

std::vector<std::vector<std::uint16_t>> input_steps(Random& rnd, const std::vector<Variable*>& in,
                                                    int count) {
    std::vector<std::vector<std::uint16_t>> steps;
    for (int s = 0; s < count; ++s) {
        std::vector<std::uint16_t> row;
        for (const Variable* v : in) {
            const int last = v->resolution - 1;
            // The ends, off the grid now and then, mostly anywhere between.
            const int x = s < 2              ? (s == 0 ? 0 : last)
                          : rnd.chance(0.04) ? last + rnd.range(1, 3)
                                             : rnd.range(0, last);
            row.push_back(static_cast<std::uint16_t>(x));
        }
        steps.push_back(row);
    }
    return steps;
}

// Keeps project order, which is the column order of the steps. It selects by kind, so the kinds
// must be settled before the call.
std::vector<Variable*> inputs_of(Project* p) {
    std::vector<Variable*> in;
    for (Variable* v : objlist_items<Variable>(p->variables)) {
        if (v->kind == VAR_INPUT) {
            in.push_back(v);
        }
    }
    return in;
}

Case random_case(unsigned seed) {
    Random rnd(seed);
    Case c;
    c.what = "random project " + std::to_string(seed);
    c.levels = rnd.chance(0.8) ? 256 : rnd.pick<std::uint16_t>({2, 100, 1024, 65535});
    // The highest regular grade: with 256 levels the grades run from 0 to 255.
    const int S = c.levels - 1;
    const std::vector<int> resolutions{2, 3, 17, 101, 256, 1000};
    c.project = project_create();
    Project* p = c.project;
    std::vector<Variable*> in;
    const int n_in = rnd.range(1, 3);
    for (int i = 0; i < n_in; ++i) {
        const std::string name = "in" + std::to_string(i);
        // Now and then more attributes than a grade table takes.
        const bool wide = rnd.chance(0.02);
        // A wide variable has 4096 grid points and 20 attributes, 81920 grades if all were
        // tabulated.
        Variable* v = variable(p, name.c_str(), VAR_INPUT,
                               static_cast<std::uint16_t>(wide ? 4096 : rnd.pick(resolutions)));
        add_members(rnd, v, wide ? 20 : rnd.range(1, 5), S, false);
        in.push_back(v);
    }
    // What rule set B reads: the inputs and, if present, the intermediate variable. Since A
    // concludes mid and B reads it, such a project also tests that A's result reaches B within the
    // same step.
    std::vector<Variable*> readers = in;
    if (rnd.chance(0.4)) {
        Variable* mid = variable(p, "mid", VAR_INTERMEDIATE, 101);
        add_members(rnd, mid, rnd.range(1, 4), S, false);
        RuleSet* a = rule_set(p, "A");
        for (Variable* v : in) {
            connect_input(v, a);
        }
        connect_output(a, mid);
        add_rules(rnd, a, in, mid);
        readers.push_back(mid);
    }
    RuleSet* r = rule_set(p, "B");
    for (Variable* v : readers) {
        connect_input(v, r);
    }
    const int n_out = rnd.range(1, 2);
    for (int o = 0; o < n_out; ++o) {
        const std::string name = "out" + std::to_string(o);
        Variable* v =
            variable(p, name.c_str(), VAR_OUTPUT, static_cast<std::uint16_t>(rnd.pick(resolutions)),
                     rnd.chance(0.5) ? 0.0 : -1.5, 100.0);
        // Chosen before the attributes are added, because singletons need curves of one or two
        // points.
        v->curve_type = rnd.chance(0.3) ? CURVE_SINGLETON : CURVE_FUNCTION;
        v->defuzzify_method = static_cast<std::int16_t>(rnd.range(0, 2));
        add_members(rnd, v, rnd.range(1, 5), S, v->curve_type == CURVE_SINGLETON);
        connect_output(r, v);
        add_rules(rnd, r, readers, v);
    }
    set_kinds(p);
    c.inputs = inputs_of(p);
    // 24 steps: the two ends and 22 random rows.
    c.steps = input_steps(rnd, c.inputs, 24);
    return c;
}

// Projects whose step fails somewhere, as a damaged file may have them:
// the generated step must fail at the same point and leave the same values.
Case failing_case(int which) {
    // All variants start from the same working project, one input, one output and two rules, and
    // then get a single kind of damage. The damage is written straight into the model, past the
    // builder functions.
    Case c;
    c.project = project_create();
    Project* p = c.project;
    Variable* x = variable(p, "x", VAR_INPUT, 11);
    Member* lo = member(x, "lo", {{0, 255}, {10, 0}});
    Member* hi = member(x, "hi", {{0, 0}, {10, 255}});
    Variable* z = variable(p, "z", VAR_OUTPUT, 11);
    Member* a = member(z, "a", {{0, 0}, {3, 255}, {6, 0}, {10, 0}});
    Member* b = member(z, "b", {{0, 0}, {6, 0}, {8, 255}, {10, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    FuzzyOp* first = rule(r, OP_AND, {lo}, a);
    FuzzyOp* second = rule(r, OP_OR, {hi}, b);
    switch (which) {
        case 0:
            c.what = "an unknown operator";
            second->op_type = 9;
            break;
        case 1:
            c.what = "a weighting with two inputs";
            first->op_type = OP_WEIGHT;
            // Appended to the list directly, so the second input gets in without node_link having
            // a say.
            objlist_append(first->inputs, node(r, hi));
            break;
        case 2:
            c.what = "an unknown defuzzification method";
            z->defuzzify_method = 7;
            break;
        case 3:
            c.what = "an input attribute without points";
            objlist_destroy_all(hi->points);
            // Here the list itself is gone and the pointer is null, whereas the next case keeps a
            // list that is empty.
            hi->points = nullptr;
            break;
        case 4:
            c.what = "an active output attribute without points";
            objlist_clear_all(b->points);
            break;
        case 5:
            c.what = "an operator node of unknown kind";
            second->kind = 7;
            break;
        case 6:
            c.what = "no input variable";
            // The rule set still reads x, but inputs_of no longer finds it, so the steps below
            // have no columns.
            x->kind = VAR_UNCONNECTED;
            break;
        case 7:
            c.what = "a null entry among an attribute's sources";
            // The list entry stays and only its data is null, so a walk over the sources does meet
            // it.
            b->sources->head->data = nullptr;
            break;
        default:
            c.what = "singletons, one without its point";
            z->curve_type = CURVE_SINGLETON;
            objlist_clear_all(a->points);
            break;
    }
    project_touch();
    c.inputs = inputs_of(p);
    // At 0 only lo is active, at 10 only hi, at 4 and 7 both. A fault tied to the second rule's
    // output can thus show after a step in which that output was inactive.
    c.steps = {{0}, {4}, {10}, {7}};
    if (c.inputs.empty()) {
        // Without inputs the rows are empty, but there are still two of them, so the step runs
        // twice.
        c.steps = {{}, {}};
    }
    return c;
}

// What the simulator leaves after each step: "ok index... | grade...".
std::string engine_trace(Case& c) {
    grade_levels = c.levels;
    simulator_init(c.project);
    std::string out;
    for (const auto& row : c.steps) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            c.inputs[i]->value_index = row[i];
        }
        out += simulation_step(c.project) ? "1" : "0";
        for (const Variable* v : objlist_items<Variable>(c.project->variables)) {
            out += " " + std::to_string(v->value_index);
        }
        out += " |";
        for (const Variable* v : objlist_items<Variable>(c.project->variables)) {
            for (const Member* m : objlist_items<Member>(v->members)) {
                out += " " + std::to_string(m->grade);
            }
        }
        out += "\n";
    }
    return out;
}

// The driver's part for case k: the same steps on the generated code.
std::string driver_part(const Case& c, int k) {
    const std::string p = "p" + std::to_string(k);
    const std::string P = "P" + std::to_string(k);
    std::string d = "static void run_" + p + "(void)\n{\n";
    std::string positions;
    int v_index = 0;
    std::vector<int> places;
    // The generated set_index counts all variables of the project, not just the inputs. If the
    // inputs are the first and the third variable, places becomes {0, 2}.
    for (const Variable* v : objlist_items<Variable>(c.project->variables)) {
        for (const Variable* in : c.inputs) {
            if (in == v) {
                places.push_back(v_index);
            }
        }
        ++v_index;
    }
    // The leading 0 keeps the array from being empty when there are no inputs, as C99 has no empty
    // initialiser. The values follow row by row from element 1.
    d += "    static const unsigned short steps[] = {0";
    for (const auto& row : c.steps) {
        for (std::uint16_t x : row) {
            d += ", " + std::to_string(x);
        }
    }
    // The cast to void counts as a use of steps. Without it a project with no inputs would leave
    // the array unused, and the warning would stop the build under -Werror.
    d += "};\n    " + p + "_state s;\n    unsigned step, i;\n    (void)steps;\n    " + p +
         "_init(&s);\n";
    // Marks where the output of case k begins; the test splits the common output at these lines.
    d += "    printf(\"# %d\\n\", " + std::to_string(k) + ");\n";
    d += "    for (step = 0; step < " + std::to_string(c.steps.size()) + "u; ++step) {\n";
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Row and column are folded into one index behind the leading 0. For the steps 0, 4, 10, 7
        // of one input, step 2 reads element 1 + 2 * 1 + 0 = 3, which is 10.
        d += "        " + p + "_set_index(&s, " + std::to_string(places[i]) +
             ", steps[1 + step * " + std::to_string(places.size()) + "u + " + std::to_string(i) +
             "u]);\n";
    }
    // From here on the printed line has to match engine_trace character for character, spaces and
    // the bar included, because the two texts are compared as strings.
    d += "        printf(\"%d\", " + p + "_step(&s));\n";
    d += "        for (i = 0; i < " + P + "_VARIABLES; ++i) printf(\" %u\", (unsigned)" + p +
         "_index(&s, (int)i));\n";
    d += "        printf(\" |\");\n";
    d += "        for (i = 0; i < " + P + "_GRADES; ++i) printf(\" %u\", (unsigned)s.grade[i]);\n";
    d += "        printf(\"\\n\");\n    }\n}\n\n";
    return d;
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool have_compilers() {
    // The shell returns 0 only when both commands are found.
    return std::system("command -v cc >/dev/null 2>&1 && command -v c++ >/dev/null 2>&1") == 0;
}

fs::path temp_dir(const std::string& name) {
    const char* base = std::getenv("ORB_TEST_TMP");
    const fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / name;
    // Cleared at the start and not at the end: leftovers of an earlier run cannot mix in, and the
    // files of a failed run stay for inspection.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(CSource, NamesOfFilesAndPrefixes) {
    // The prefix is the file name in lower case, with other characters turned into underscores, a
    // letter put before a leading digit and "fuzzy" when nothing usable remains. The header swaps
    // the extension and follows the case of .C; a source already ending in .h gets a second .h, so
    // that the pair never shares one path.
    const struct {
        const char* path;
        const char* prefix;
        const char* header;
    } cases[] = {
        {"/tmp/TANK.C", "tank", "/tmp/TANK.H"},
        {"ctl.c", "ctl", "ctl.h"},
        {"dir.x/01-pendulum.c", "c01_pendulum", "dir.x/01-pendulum.h"},
        {"/a/Höhe Regler.src", "h_he_regler", "/a/Höhe Regler.h"},
        {"/a/.c", "c", "/a/.c.h"},
        {"/a/noext", "noext", "/a/noext.h"},
        {"ÄÖ.c", "fuzzy", "ÄÖ.h"},
        {"ctl.h", "ctl", "ctl.h.h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c_source_prefix_for(c.path), c.prefix) << c.path;
        EXPECT_TRUE(c_source_prefix_valid(c_source_prefix_for(c.path))) << c.path;
        EXPECT_EQ(c_source_header_path(c.path), c.header) << c.path;
    }
    for (const char* bad :
         {"", "1a", "_a", "a_", "a__b", "a-b", "ä", "abcdefghijklmnopqrstuvwxyz012345"}) {
        EXPECT_FALSE(c_source_prefix_valid(bad)) << bad;
    }
    // 31 characters are the limit: this name has 26 letters and 5 digits, the refused one above
    // has 6 digits.
    EXPECT_TRUE(c_source_prefix_valid("abcdefghijklmnopqrstuvwxyz01234"));
}

// The source and its header are written as a pair: when either cannot be
// written, the old source stays and no new file is left. Files are held
// below a size limit in a child process.
TEST(CSource, WritesBothFilesOrKeepsTheOldSource) {
    const fs::path dir = temp_dir("c_source_write");
    const std::string source = (dir / "ctl.c").string();
    const std::string header = (dir / "ctl.h").string();
    const std::string big(4096, 'x');
    const struct {
        const char* what;
        CSource out;
        bool header_folder;
        FileStatus status;
        std::string failed;
    } cases[] = {
        {"both written", {"int ctl;\n", "extern int ctl;\n", {}}, false, FileStatus::ok, ""},
        {"a folder in the header's place",
         {"int ctl;\n", "", {}},
         true,
         FileStatus::not_regular,
         header},
        {"a header past the limit", {"int ctl;\n", big, {}}, false, FileStatus::too_large, header},
        {"a source past the limit", {big, "", {}}, false, FileStatus::too_large, source},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(source) << "old";
        if (c.header_folder) {
            fs::create_directories(header);
        }
        EXPECT_EQ(run_in_child([&] {
                      std::signal(SIGXFSZ, SIG_IGN);
                      const rlimit limit{1024, 1024};
                      std::string failed;
                      return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                             c_source_write(source, c.out, &failed) == c.status &&
                             failed == c.failed;
                  }),
                  0)
            << c.what;
        const bool ok = c.status == FileStatus::ok;
        EXPECT_EQ(file_text(source), ok ? c.out.source : "old") << c.what;
        EXPECT_EQ(fs::is_regular_file(header), ok) << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), ok || c.header_folder ? 2 : 1)
            << c.what;
    }

    // The command says a failed write in its own words.
    RecordingPlatform platform;
    Project* p = project_create();
    ASSERT_EQ(project_read(p, ORB_SOURCE_DIR "/examples/02-tank.fp"), 1);
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(run_in_child([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{1024, 1024};
                  return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                         !c_source_export(p, source, nullptr) && platform.boxes.size() == 1 &&
                         platform.boxes[0].text ==
                             "Fehler beim Erzeugen des C-Quelltextes:\n\nBeim Beschreiben der "
                             "Zieldatei ist ein Fehler\naufgetreten. Eventuell ist das "
                             "Dateisystem voll.";
              }),
              0);
    EXPECT_TRUE(fs::is_empty(dir));
    project_free(p);
    grade_levels = kDefaultGradeLevels;
}

// What no step can be translated to: the message names the variable.
TEST(CSource, RefusesVariablesItCannotTranslate) {
    QuietPlatform quiet;
    const struct {
        int damage;
        std::int16_t code;
        const char* variable;
    } cases[] = {{0, kErrVariableType, "q"}, {1, kErrOutputType, "z"}, {2, kErrCurveType, "z"}};
    for (const auto& c : cases) {
        Project* p = project_create();
        Variable* x = variable(p, "x", VAR_INPUT, 11);
        Member* lo = member(x, "lo", {{0, 255}, {10, 0}});
        Variable* z = variable(p, "z", VAR_OUTPUT, 11);
        Member* a = member(z, "a", {{0, 0}, {5, 255}, {10, 0}});
        Variable* q = variable(p, "q", VAR_UNCONNECTED, 11);
        rule(rule_set(p, "R", {x}, {z}), OP_AND, {lo}, a);
        // q belongs to no rule set and is refused all the same. In the second case z is still
        // concluded by R while its kind says it is unconnected; in the third only its curve type
        // is unknown.
        switch (c.damage) {
            case 0:
                q->kind = 4;
                break;
            case 1:
                z->kind = VAR_UNCONNECTED;
                break;
            default:
                z->curve_type = 2;
                break;
        }
        CSource out;
        CSourceMessage error;
        EXPECT_FALSE(c_source_generate(p, "ctl", &out, &error));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.variable, c.variable);
        // A refusal must not hand out half a source.
        EXPECT_TRUE(out.source.empty());
        project_free(p);
    }
    // Checked after the last project is freed, so memory kept by a refused translation would show
    // here.
    EXPECT_TRUE(mem_clean());
}

// The constants of the generated centre of gravity and of the axes are the
// engine's doubles, bit for bit: each literal reads back as the value the
// simulator computes with (an index comparison would hide a rounded one).
TEST(CSource, ConstantsAreTheEnginesDoublesExactly) {
    QuietPlatform quiet;
    Project* p = project_create();
    Variable* x = variable(p, "x", VAR_INPUT, 7, 0.0, 1.0 / 3.0);
    Member* lo = member(x, "lo", {{0, 255}, {6, 0}});
    // Thirds and sevenths: no short decimal holds them.
    Variable* z = variable(p, "z", VAR_OUTPUT, 101, -1.0 / 7.0, 2.0 / 3.0);
    Member* a = member(z, "a", {{0, 0}, {7, 255}, {10, 0}, {100, 0}});
    Member* b = member(z, "b", {{0, 0}, {31, 17}, {33, 250}, {97, 3}, {100, 0}});
    RuleSet* r = rule_set(p, "R", {x}, {z});
    rule(r, OP_AND, {lo}, a);
    rule(r, OP_AND, {lo}, b);
    CSource out;
    CSourceMessage error;
    ASSERT_TRUE(c_source_generate(p, "ctl", &out, &error));

    // Every number of the rows of the table that starts at `start`, in
    // order, as strtod reads it.
    const auto numbers = [&](std::size_t start) {
        std::vector<double> values;
        if (start == std::string::npos) {
            return values;
        }
        const std::size_t end = out.source.find("};", start);
        std::string body = out.source.substr(start, end - start);
        body = body.substr(body.find('{'));
        for (const char* at = body.c_str(); *at;) {
            if (std::strchr("0123456789.-", *at) &&
                !std::isalnum(static_cast<unsigned char>(at[-1])) && at[-1] != '_') {
                char* stop = nullptr;
                values.push_back(std::strtod(at, &stop));
                at = stop;
            } else {
                ++at;
            }
        }
        return values;
    };

    std::vector<double> want;
    for (const Member* m : {a, b}) {
        const ObjNode* n = m->points->head;
        for (const ObjNode* q = n->next; q; n = q, q = q->next) {
            const CogSegment s = cog_segment(static_cast<const MBPoint*>(n->data),
                                             static_cast<const MBPoint*>(q->data));
            if (s.w == 0.0) {
                continue;
            }
            const bool rising = s.d > 0.0;
            const double slo = rising ? s.py : s.qy;
            const double shi = rising ? s.qy : s.py;
            const double ad = rising ? s.d : -s.d;
            for (const double v : {s.w, s.py, slo, shi, ad, s.w * (s.py + s.qy) / 2.0, ad / s.w,
                                   s.w * slo, s.m, s.B, s.B - s.m}) {
                want.push_back(v);
            }
            want.push_back(s.d == 0.0 ? 1.0 : 0.0);
        }
    }
    // The segment tables, in the order of the attributes.
    std::vector<double> got;
    for (std::size_t at = out.source.find("ctl_segment ctl_seg"); at != std::string::npos;
         at = out.source.find("ctl_segment ctl_seg", at + 1)) {
        const std::vector<double> table = numbers(at);
        got.insert(got.end(), table.begin(), table.end());
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i], want[i])
            << "term " << i << ": " << std::hexfloat << got[i] << " for " << want[i];
    }

    const std::vector<double> axes = numbers(out.source.find("ctl_axes["));
    const std::vector<double> want_axes = {
        x->lower_bound, x->upper_bound, x->step, static_cast<double>(x->resolution),
        z->lower_bound, z->upper_bound, z->step, static_cast<double>(z->resolution)};
    ASSERT_EQ(axes.size(), want_axes.size());
    for (std::size_t i = 0; i < axes.size(); ++i) {
        EXPECT_EQ(axes[i], want_axes[i]) << "axis number " << i;
    }
    project_free(p);
}

// The name serves as test name and as part of the folder name. The command is only the beginning
// of the call; the test appends warnings, sanitizer, files and libraries.
struct Build {
    const char* name;
    const char* command;
};

// The files all end in .c, hence -x c++, which makes the compiler take them as C++. The number of
// entries must agree with the division by 4 in in_build and the range of the test parameter.
const Build kBuilds[] = {
    {"c99_O0", "cc -std=c99 -O0"},
    {"c99_O2", "cc -std=c99 -O2"},
    {"cxx17_O0", "c++ -std=c++17 -x c++ -O0"},
    {"cxx17_O2", "c++ -std=c++17 -x c++ -O2"},
};

// Must match what all_cases puts first, since in_build tells the fixed cases from the random ones
// by position alone.
constexpr int kFixedCases = 3 + 9;  // the examples and the failing projects
constexpr unsigned kRandomCases = 300;

// The examples and the failing projects go into every build, the random
// projects in turn into one of them: the four compiler calls share the work
// (each call takes a few seconds per hundred files).
bool in_build(int build, int k) {
    // Cases 0 to 11 go everywhere. Of the 300 after them each build takes every fourth, so build 0
    // gets 12, 16, 20 and so on: 75 random projects and 87 in all.
    return k < kFixedCases || k % 4 == build;
}

std::vector<Case> all_cases() {
    // The position in this list is the number in the generated names. Seed 1 lands at position 12,
    // so p12.c belongs to random project 1.
    std::vector<Case> cases;
    for (const char* name : {"01-pendulum", "02-tank", "03-heating"}) {
        Case c;
        c.what = name;
        c.project = project_create();
        const std::string path = std::string(ORB_SOURCE_DIR) + "/examples/" + name + ".fp";
        EXPECT_EQ(project_read(c.project, path.c_str()), 1) << path;
        // Picked up at once, because the next project read may set the global to something else.
        c.levels = grade_levels;
        c.inputs = inputs_of(c.project);
        Random rnd(7);
        c.steps = input_steps(rnd, c.inputs, 400);
        cases.push_back(c);
    }
    for (int which = 0; which < 9; ++which) {
        cases.push_back(failing_case(which));
    }
    for (unsigned seed = 1; seed <= kRandomCases; ++seed) {
        cases.push_back(random_case(seed));
    }
    return cases;
}

class CSourceBits : public ::testing::TestWithParam<int> {};

TEST_P(CSourceBits, GeneratedControllersAgreeWithTheSimulator) {
    if (!have_compilers()) {
        GTEST_SKIP() << "no cc and c++ on PATH";
    }
    const Build& build = kBuilds[GetParam()];
    QuietPlatform quiet;
    std::vector<Case> cases = all_cases();
    const fs::path dir = temp_dir(std::string("c_source_") + build.name);
    std::string driver = "#include <stdio.h>\n";
    std::string calls;
    std::string parts;
    std::string sources;
    std::vector<std::string> expected(cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (!in_build(GetParam(), static_cast<int>(k))) {
            continue;
        }
        Case& c = cases[k];
        grade_levels = c.levels;
        CSource out;
        CSourceMessage error;
        const std::string prefix = "p" + std::to_string(k);
        ASSERT_TRUE(c_source_generate(c.project, prefix, &out, &error))
            << c.what << ": error " << error.code;
        std::ofstream(dir / (prefix + ".c")) << out.source;
        std::ofstream(dir / (prefix + ".h")) << out.header;
        driver += "#include \"" + prefix + ".h\"\n";
        sources += " " + prefix + ".c";
        calls += "    run_" + prefix + "();\n";
        parts += driver_part(c, static_cast<int>(k));
        expected[k] = engine_trace(c);
    }
    driver += "\n" + parts + "int main(void)\n{\n" + calls + "    return 0;\n}\n";
    std::ofstream(dir / "driver.c") << driver;

    const std::string command = std::string(build.command) +
                                " -Wall -Wextra -pedantic -Werror -fsanitize=undefined "
                                "-fno-sanitize-recover=all" +
                                sources + " driver.c -o controllers -lm";
    const std::string script = "cd '" + dir.string() + "' && " + command +
                               " > build.log 2>&1 && ./controllers > run.out 2>> build.log";
    EXPECT_EQ(std::system(script.c_str()), 0) << command;
    EXPECT_EQ(file_text(dir / "build.log"), "");

    std::istringstream got(file_text(dir / "run.out"));
    std::string line;
    std::vector<std::string> traces(cases.size());
    int current = -1;
    while (std::getline(got, line)) {
        if (line.rfind("# ", 0) == 0) {
            current = std::atoi(line.c_str() + 2);
        } else if (current >= 0) {
            traces[static_cast<std::size_t>(current)] += line + "\n";
        }
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(traces[k], expected[k])
            << cases[k].what << " (" << dir.string() << "/p" << k << ".c)";
    }
    for (Case& c : cases) {
        project_free(c.project);
    }
    grade_levels = 256;
}

// The parameter is an index into kBuilds and also the build number for in_build.
INSTANTIATE_TEST_SUITE_P(Builds, CSourceBits, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kBuilds[info.param].name);
                         });

}  // namespace
