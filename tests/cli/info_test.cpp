// orbweaver-cli info and convert, driven as a program.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "cli/cli_run.h"
#include "model/project.h"
#include "projectfile/fp_bytes.h"
#include "projectfile/project_file.h"
#include "projectfile/sample_projects.h"

namespace {

using nlohmann::json;

// Each test builds a project, writes it to a temporary .fp file and runs the tool on that file, so
// the tool shares nothing with the test but the files. save writes the project and frees it, so a
// caller passes a fresh one and must not touch it afterwards. info_json runs info --json and
// parses the output, and the tests compare that JSON, the plain summary or the error text with
// literals. The convert tests also compare projects before and after conversion, among them one
// that old_file puts together byte by byte in the old format.
void save(Project* p, const std::filesystem::path& path) {
    ASSERT_EQ(project_write(p, path.c_str()), 1);
    project_free(p);
}

// A failing run is recorded as a test failure and gives a null value instead of parsing output
// that may not be JSON. The caller goes on after that, so it has to check before it looks anything
// up.
json info_json(const std::filesystem::path& path) {
    const CliResult r = cli_run({"info", "--json", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? json::parse(r.out) : json();
}

// A set has no order, so comparing it for equality finds a missing key as well as an added one,
// wherever the key stands in the object.
std::set<std::string> keys(const json& object) {
    std::set<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        out.insert(it.key());
    }
    return out;
}

TEST(InfoCommand, JsonHoldsTheWholeModel) {
    const auto dir = cli_temp_dir("info-json");
    save(sample::full_project(), dir / "full.fp");
    const json j = info_json(dir / "full.fp");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(keys(j),
              (std::set<std::string>{"schema", "format", "grade_levels", "info", "variables",
                                     "rule_sets", "extra_size", "extra_block"}));
    EXPECT_EQ(j["schema"], 1);
    EXPECT_EQ(j["format"], "new");
    EXPECT_EQ(j["grade_levels"], 256);
    EXPECT_EQ(j["extra_size"], 300);
    EXPECT_EQ(keys(j["info"]),
              (std::set<std::string>{"name", "directory", "description", "author", "department",
                                     "start_date", "last_edit_date"}));
    EXPECT_EQ(j["info"]["author"], "Jürgen Maß");
    const json& temp = j["variables"][0];
    EXPECT_EQ(keys(temp), (std::set<std::string>{"name", "unit", "kind", "defuzzify_method",
                                                 "curve_type", "lower_bound", "upper_bound",
                                                 "resolution", "step", "value_index", "data_source",
                                                 "dll_name", "channel_name", "channel_id", "net_x",
                                                 "net_y", "input_of", "output_of", "members"}));
    EXPECT_EQ(temp["unit"], "°C");
    EXPECT_EQ(temp["lower_bound"], -20.0);
    EXPECT_EQ(temp["input_of"], (json{"Kühlregeln", "Pumpe"}));
    const json& kalt = temp["members"][0];
    EXPECT_EQ(keys(kalt),
              (std::set<std::string>{"name", "grade", "colour_index", "points", "sources"}));
    EXPECT_EQ(kalt["points"][0], (json{0, 255}));
    const json& valve = j["variables"][2];
    EXPECT_EQ(valve["output_of"], (json{"Kühlregeln"}));
    EXPECT_EQ(valve["members"][0]["sources"][0][0], "Kühlregeln");
    const json& r2 = j["rule_sets"][1];
    EXPECT_EQ(keys(r2), (std::set<std::string>{"name", "edit_mode", "net_x", "net_y", "inputs",
                                               "outputs", "text_size", "text_block", "nodes"}));
    EXPECT_EQ(r2["inputs"], (json{"Ventil", "Temperatur"}));
    EXPECT_EQ(j["rule_sets"][0]["text_size"], 64);
    EXPECT_EQ(j["rule_sets"][0]["text_block"].get<std::string>().size(), 128u);
    for (const json& n : r2["nodes"]) {
        EXPECT_EQ(keys(n), (std::set<std::string>{"index", "kind", "role", "col", "row", "member",
                                                  "op_type", "param", "inputs", "outputs"}));
        if (n["kind"] == 0) {
            EXPECT_TRUE(n["member"].is_string());
            EXPECT_TRUE(n["op_type"].is_null());
        } else if (n["op_type"] == 2) {
            EXPECT_EQ(n["param"], 0.75);
            EXPECT_TRUE(n["member"].is_null());
        }
        // Every edge shows from both ends.
        for (const json& in : n["inputs"]) {
            const json& outs = r2["nodes"][in.get<int>()]["outputs"];
            EXPECT_NE(std::find(outs.begin(), outs.end(), n["index"]), outs.end());
        }
    }
    EXPECT_EQ(r2["nodes"][0]["member"], "Ventil.zu");
}

TEST(InfoCommand, Summary) {
    const auto dir = cli_temp_dir("info-summary");
    save(sample::full_project(), dir / "full.fp");
    const CliResult r = cli_run({"info", (dir / "full.fp").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only pieces of the summary are looked for, so its layout around them may change without
    // breaking the test.
    EXPECT_NE(r.out.find("Project: Kühlung"), std::string::npos);
    EXPECT_NE(r.out.find("Temperatur [°C]"), std::string::npos);
    EXPECT_NE(r.out.find("Kühlregeln (matrix): reads Temperatur, Änderung; writes Ventil; 9 "
                         "operators"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.err.empty());
}

// The lists have to be written in the order in which they are nested: a flag set to true on a Var,
// Attr or Rs is followed by the matching points, refs or nodes. The numbers given to header_old
// agree with what follows: two variables, two attributes, one rule set and three nodes. Whoever
// adds an element has to keep both in step.
fpb::Bytes old_file() {
    using namespace fpb;
    Bytes f;
    f.magic_old().header_old(2, 2, 1, 3).project(true, true, true);
    // One byte per letter, as in Latin-1: E4, F6 and FC are ä, ö and ü. The tool has to turn them
    // into UTF-8 for its JSON.
    f.description("Alt", "Umlaute \xE4\xF6\xFC");
    Var x;
    // The literal is split because a hex escape takes every hex digit that follows it: an e
    // directly behind \xDF would be read as part of the number.
    x.name =
        "Gr\xF6\xDF"
        "e";
    x.members = x.input_of = true;
    variable(f, x, false);
    Attr a;
    a.name = "gro\xDF";
    a.points = true;
    attribute(f, a);
    point(f, 0, 0);
    // The x of 256 is on purpose: the tool reports this point as (255, 255), which RoundTrip
    // checks.
    point(f, 256, 255).end().end();
    f.refs({1});
    Var z;
    z.id = 2;
    z.name = "z";
    z.members = z.output_of = true;
    variable(f, z, false);
    Attr b;
    b.id = 2;
    b.sources = true;
    attribute(f, b).refs({2}).end();
    f.refs({1}).end();
    Rs r;
    r.inputs = r.outputs = r.nodes = true;
    rule_set(f, r, false).refs({1}).refs({2});
    node(f, Node{1, 0, 1, 0, 0, 1, 0, 0});
    node(f, Node{2, 1, 2, 0, 0, 2, 1, 0});
    // The parameter belongs to the node written just before it, the second one, and RoundTrip
    // finds it again at nodes[1].
    param(f, 0.4);
    node(f, Node{3, 0, 3, 0, 0, 2, 0, 0});
    f.end().end();
    // The ten zero bytes come back as an extra_size of 10; the 16-bit value before them is not
    // counted.
    f.u16(0x0800).zeros(10);
    return f;
}

// info --json of a project and of its converted copy agree but for the
// format; converting the copy again gives the same bytes.
TEST(ConvertCommand, RoundTrip) {
    const auto dir = cli_temp_dir("convert");
    save(sample::full_project(12), dir / "full.fp");
    save(sample::full_project(0), dir / "stacked.fp");
    save(sample::empty_project(), dir / "empty.fp");
    save(sample::loose_project(), dir / "loose.fp");
    save(sample::matrix_project(4), dir / "matrix.fp");
    {
        const fpb::Bytes f = old_file();
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before the tool opens it. Binary mode keeps the bytes as they are.
        std::ofstream(dir / "old.fp", std::ios::binary)
            .write(reinterpret_cast<const char*>(f.b.data()),
                   static_cast<std::streamsize>(f.b.size()));
    }
    for (const char* name : {"full", "stacked", "empty", "loose", "matrix", "old"}) {
        SCOPED_TRACE(name);
        const auto in = dir / (std::string(name) + ".fp");
        const auto once = dir / (std::string(name) + "-1.fp");
        const auto twice = dir / (std::string(name) + "-2.fp");
        CliResult r = cli_run({"convert", in.string(), once.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.empty());
        r = cli_run({"convert", once.string(), twice.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Bytes are compared between the first and the second copy, not with the input: a file in
        // the old format cannot equal its copy in the new one. From the first copy on, nothing may
        // change any more.
        EXPECT_EQ(cli_file_text(once), cli_file_text(twice));
        json a = info_json(in);
        json b = info_json(once);
        EXPECT_EQ(a["format"], std::string(name) == "old" ? "old" : "new");
        EXPECT_EQ(b["format"], "new");
        // The format is the one field that may differ, for "old" it goes from old to new. With it
        // removed, the rest must be equal, extra_size included.
        a.erase("format");
        b.erase("format");
        EXPECT_EQ(a, b);
    }
    // Equal JSON before and after would not show a mistake made in reading both times, so the
    // values from old_file are checked against literals here.
    const json old = info_json(dir / "old-1.fp");
    EXPECT_EQ(old["variables"][0]["name"], "Größe");
    EXPECT_EQ(old["variables"][0]["members"][0]["points"][1], (json{255, 255}));
    EXPECT_EQ(old["rule_sets"][0]["nodes"][1]["param"], 0.4);
    EXPECT_EQ(old["extra_size"], 10);
}

// Status 1 stands for a file that cannot be read or written, status 2 for a wrong command line.
// The error text is compared in full, with the path in front.
TEST(ConvertCommand, Failures) {
    const auto dir = cli_temp_dir("convert-fail");
    save(sample::full_project(), dir / "full.fp");
    const std::string full = cli_file_text(dir / "full.fp");
    std::ofstream(dir / "cut.fp", std::ios::binary) << full.substr(0, 200);

    CliResult r = cli_run({"info", (dir / "missing.fp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (dir / "missing.fp").string() +
                         ": Fehler beim Laden:\n\nDie angegebene Datei konnte nicht geöffnet "
                         "werden.\n");
    r = cli_run({"info", "--json", (dir / "cut.fp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (dir / "cut.fp").string() +
                         ": Fehler beim Laden:\n\nDie Datei ist endet unerwartet früh.\n");
    EXPECT_TRUE(r.out.empty());
    // The source is fine here and the folder of the target is missing, so the message has to begin
    // with the target's path.
    r = cli_run({"convert", (dir / "full.fp").string(), (dir / "no" / "such.fp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (dir / "no" / "such.fp").string() +
                         ": Fehler beim Speichern:\n\nDie Datei konnte nicht zum Schreiben "
                         "geöffnet werden.\n");
    // A rejected header is shown too, although the workbench stays silent.
    std::string newer = full;
    // Changes the single byte at offset 12 of a valid file, so the refusal can come from nothing
    // else.
    newer[2 + 2 + 8] = 0x21;
    std::ofstream(dir / "newer.fp", std::ios::binary) << newer;
    r = cli_run({"info", (dir / "newer.fp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (dir / "newer.fp").string() +
                         ": Fehler beim Laden:\n\nDie Datei wurde mit einer neueren "
                         "Version\ndes ORB erzeugt.\n");
    // No file named, an unknown option, and a convert without a target. The first list spells out
    // its type because the compiler cannot deduce one from nested braces alone.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info"}, {"info", "--bogus", "x.fp"}, {"convert", "a.fp"}}) {
        EXPECT_EQ(cli_run(args).status, 2);
    }
}

}  // namespace
