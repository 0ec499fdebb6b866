// The reader on hand-made files: both generations and their layouts, the
// id tables, the derived links, the trailing block and every way a file is
// refused.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/bounded_read.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/fp_bytes.h"
#include "projectfile/id_table.h"
#include "projectfile/project_file.h"
#include "support/recording_platform.h"
#include "support/unprivileged.h"

using fpb::Attr;
using fpb::Bytes;
using fpb::Node;
using fpb::Rs;
using fpb::Var;

namespace {

// Gives each test a fresh project and the default grade levels. Those are a global that a
// successful read overwrites, so they are set again on both sides of a test.
class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        grade_levels = kDefaultGradeLevels;
        project = project_create();
    }
    void TearDown() override {
        project_free(project);
        // The check must follow project_free: only then does a block still allocated mean a leak
        // in the reader or in the test.
        EXPECT_TRUE(mem_clean());
        grade_levels = kDefaultGradeLevels;
    }
    std::int16_t read(const Bytes& f) {
        return project_read_bytes(project, f.b.data(), f.b.size());
    }

    // Being a member, it exists before SetUp creates the project and outlives TearDown, so message
    // boxes are recorded during the whole test.
    RecordingPlatform platform;
    Project* project = nullptr;
};

// Two variables and one rule set with a rule x1 -> AND -> z1. The attribute
// z1 names node 5 as its source before node 5 is read, and both variables
// name the rule set before it is read.
Bytes rule_file(std::uint32_t flags = 0x0F, std::int16_t edit_mode = 3) {
    // Bit 0x02 selects the new variable layout, 0x04 stored input lists for nodes, and 0x08 the
    // new rule-set layout. The bits are independent: 0x05 gives old variables and rule sets, but
    // nodes with lists.
    const bool new_vars = flags & 0x02, lists = flags & 0x04, new_rs = flags & 0x08;
    Bytes f;
    // The node table has five places although only three nodes follow, because their ids are 1, 5
    // and 3 and a table is sized by its highest id.
    f.magic_new().header_new(flags, 2, 2, 1, 5).project(true, true, true);
    // The umlauts are single Windows-1252 bytes here; the tests expect them back as UTF-8.
    f.description("Regler", "Beschreibung \xE4\xF6\xFC\xDF", "J\xFCrgen Ma\xDF", "Entwicklung",
                  " 5.03.1992", "24.12.2026");
    Var x;
    x.name = "x";
    x.members = x.input_of = true;
    variable(f, x, new_vars);
    Attr x1;
    x1.name = "x1";
    x1.grade = 0x1234;
    x1.colour = 0;
    x1.points = true;
    attribute(f, x1);
    point(f, 0, 0);
    point(f, 255, 255);
    f.end().end();  // points, attributes
    f.refs({1});    // input_of
    Var z;
    z.name = "z";
    z.id = 2;
    z.members = z.output_of = true;
    variable(f, z, new_vars);
    Attr z1;
    z1.name = "z1";
    z1.id = 2;
    z1.grade = 77;
    z1.colour = 9;
    z1.sources = true;
    attribute(f, z1);
    f.refs({5}).end();  // sources, attributes
    f.refs({1});        // output_of
    f.end();            // variables
    Rs r;
    r.inputs = r.outputs = r.nodes = true;
    r.edit_mode = edit_mode;
    rule_set(f, r, new_rs);
    f.refs({1}).refs({2});
    // Nodes are written in the order 1, 5, 3, so a test can tell file order from id order. This
    // first one stands for attribute x1.
    node(f, Node{1, 0, 1, 10, 20, 1, 0, 0});
    if (lists) {
        f.refs({5});  // an attribute node's stored inputs are dropped
    }
    // The operator's input, node 1, is stored in just one place: in the in1 field when there are
    // no lists, otherwise in the list that follows, with in1 left 0.
    node(f, Node{5, 1, 2, 100, 20, 0, lists ? std::uint16_t(0) : std::uint16_t(1), 0});
    if (lists) {
        f.refs({1});
    }
    node(f, Node{3, 0, 3, 200, 20, 2, 0, 0});
    if (lists) {
        // This stored input is deliberately not the final one. After reading, node 3 must have
        // node 5 as its only input, taken from the sources of z1.
        f.refs({1});
    }
    f.end().end();  // nodes, rule sets
    return f;
}

// New-generation files with the given id table sizes whose project holds a
// variable list, a rule-set list, or one rule set with a node list; the
// list's records follow.
Bytes variables_file(std::uint16_t vars, std::uint16_t attrs = 0, std::uint16_t rule_sets = 0,
                     std::uint16_t nodes = 0, std::uint16_t levels = 256) {
    // The variable list is left open: the caller appends its records and the closing end(). There
    // is no rule-set list, so a rule set named by a variable stays undefined.
    Bytes f;
    f.magic_new().header_new(0x0F, vars, attrs, rule_sets, nodes, levels);
    f.project(false, true, false);
    return f;
}
Bytes rule_sets_file(std::uint16_t vars, std::uint16_t attrs, std::uint16_t rule_sets,
                     std::uint16_t nodes) {
    Bytes f;
    f.magic_new().header_new(0x0F, vars, attrs, rule_sets, nodes).project(false, false, true);
    return f;
}
Bytes nodes_file(std::uint16_t attrs, std::uint16_t nodes) {
    // The one rule set has id 1 and its node list is left open, so callers finish with two end()
    // calls, for the nodes and for the rule sets, after closing the last node's own input list.
    Bytes f = rule_sets_file(0, attrs, 1, nodes);
    rule_set(f, Rs{.nodes = true}, true);
    return f;
}

TEST_F(ReaderTest, EmptyOldProject) {
    Bytes f;
    f.magic_old().header_old(0, 0, 0, 0).project(false, false, false);
    ASSERT_EQ(read(f), 1);
    EXPECT_TRUE(project_read_was_old_format());
    // A part whose flag word is 0 stays a null pointer rather than becoming an empty list.
    EXPECT_EQ(project->info, nullptr);
    EXPECT_EQ(project->variables, nullptr);
    EXPECT_EQ(project->rule_sets, nullptr);
    EXPECT_EQ(project->extra_data, nullptr);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(ReaderTest, HeaderFlags) {
    struct Case {
        std::uint32_t flags;
        bool accepted;
    };
    // Every accepted word has bit 0x01 set. 0x0E fails for lack of it, although its layout bits
    // are all known, and 0x21 fails in spite of having it.
    for (Case c : {Case{0x21, false}, Case{0x00, false}, Case{0x0E, false}, Case{0x40, false},
                   Case{0x0F, true}, Case{0x1F, true}, Case{0x01, true}, Case{0x05, true}}) {
        SCOPED_TRACE(c.flags);
        grade_levels = 256;
        Bytes f;
        // The file says 100 levels while the global holds 256, so the value afterwards tells
        // whether the header was taken over.
        f.magic_new().header_new(c.flags, 0, 0, 0, 0, 100).project(false, false, false);
        EXPECT_EQ(read(f), c.accepted ? 1 : 0);
        // A rejected flags word shows nothing and keeps the grade levels.
        EXPECT_EQ(project_read_error(), 0);
        EXPECT_EQ(grade_levels, c.accepted ? 100 : 256);
        if (!c.accepted) {
            // The reason is kept even when no message is shown, which is how a caller can tell
            // this refusal from others with error 0.
            EXPECT_EQ(project_read_reason(), 13);
        }
        // Empties the project but keeps the object, so the next round reads into it again.
        KillProject(project);
    }
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(ReaderTest, RuleFileInEveryLayout) {
    // 0x0F is new throughout and 0x01 old throughout; 0x03, 0x05 and 0x09 switch on one layout bit
    // each. 0x1D combines lists and new rule sets with old variables and also sets 0x10.
    for (std::uint32_t flags : {0x0Fu, 0x01u, 0x03u, 0x05u, 0x09u, 0x1Du}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(read(rule_file(flags)), 1);
        EXPECT_FALSE(project_read_was_old_format());
        EXPECT_STREQ(project->info->name, "Regler");
        EXPECT_STREQ(project->info->directory, "C:\\FUZZY\\");
        EXPECT_STREQ(project->info->description, "Beschreibung äöüß");
        EXPECT_STREQ(project->info->author, "Jürgen Maß");
        EXPECT_STREQ(project->info->department, "Entwicklung");
        EXPECT_STREQ(project->info->start_date, " 5.03.1992");
        EXPECT_STREQ(project->info->last_edit_date, "24.12.2026");
        auto* x = static_cast<Variable*>(objlist_first(project->variables));
        auto* z = static_cast<Variable*>(objlist_last(project->variables));
        auto* r = static_cast<RuleSet*>(objlist_first(project->rule_sets));
        // The three node pointers below are taken by position, so the test stops here if the count
        // is wrong.
        ASSERT_EQ(objlist_count(r->nodes), 3);
        auto* n1 = static_cast<FuzzyOp*>(objlist_first(r->nodes));
        auto* n5 = static_cast<FuzzyOp*>(objlist_next(r->nodes, n1));
        auto* n3 = static_cast<FuzzyOp*>(objlist_last(r->nodes));
        auto* x1 = static_cast<Member*>(objlist_first(x->members));
        auto* z1 = static_cast<Member*>(objlist_first(z->members));
        // Forward references are the objects read later.
        EXPECT_EQ(objlist_first(x->input_of), r);
        EXPECT_EQ(objlist_first(z->output_of), r);
        EXPECT_EQ(objlist_first(z1->sources), n5);
        EXPECT_EQ(n1->member, x1);
        EXPECT_EQ(n3->member, z1);
        EXPECT_EQ(x1->variable, x);
        // The file stores colour 0 for x1, which the reader replaces with the next number of its
        // counter, here 1. z1 stores 9 and keeps it.
        EXPECT_EQ(x1->colour_index, 1);
        EXPECT_EQ(x1->grade, 0x1234);
        EXPECT_EQ(z1->grade, 77);
        EXPECT_EQ(z1->colour_index, 9);
        EXPECT_STREQ(z1->name, "z1");
        EXPECT_EQ(n5->rule_set, r);
        // An AND node has no parameter record, and 1.0 is what it gets instead.
        EXPECT_EQ(n5->param, 1.0);
        EXPECT_EQ(n5->kind, NODE_OPERATOR);
        EXPECT_EQ(n5->op_type, OP_AND);
        EXPECT_EQ((std::vector<std::int16_t>{n1->role, n5->role, n3->role}),
                  (std::vector<std::int16_t>{1, 2, 3}));
        EXPECT_EQ((std::vector<std::int16_t>{n1->col, n5->col, n3->col}),
                  (std::vector<std::int16_t>{10, 100, 200}));
        EXPECT_EQ(n5->row, 20);
        // The derived links.
        EXPECT_EQ(objlist_first(n5->inputs), n1);
        EXPECT_EQ(objlist_first(n1->outputs), n5);
        EXPECT_EQ(objlist_first(n3->inputs), n5);
        EXPECT_EQ(objlist_first(n5->outputs), n3);
        // The counts catch a stored list that was added to instead of replaced: node 3 would then
        // have two inputs, and node 1 would have node 5 as an input.
        EXPECT_EQ(objlist_count(n3->inputs), 1);
        EXPECT_EQ(objlist_count(n1->inputs), 0);
        // An old rule-set layout has no edit mode: a rule set with operator
        // nodes gets the network plan.
        EXPECT_EQ(r->edit_mode, (flags & 0x08) ? 3 : 1);
        EXPECT_NE(r->aux, nullptr);
        KillProject(project);
    }
}

// Edit mode 0 is chosen before the links are rebuilt: the operator has no
// outputs yet, so even a rule set the matrix could show gets the network
// plan. Without operators the matrix is chosen; other modes stay.
TEST_F(ReaderTest, EditModeZeroIsChosenBeforeTheLinkRebuild) {
    ASSERT_EQ(read(rule_file(0x0F, 0)), 1);
    auto* r = static_cast<RuleSet*>(objlist_first(project->rule_sets));
    EXPECT_EQ(r->edit_mode, EDIT_NETWORK);
    // Once the links exist the same rule set does fit the matrix, so the network plan above can
    // only come from a choice made before the rebuild.
    EXPECT_EQ(ruleset_can_show(r, EDIT_MATRIX), 1);
    KillProject(project);

    for (std::int16_t mode : {0, 4}) {
        Bytes f;
        f.magic_new().header_new(0x0F, 0, 0, 1, 0).project(false, false, true);
        Rs empty;
        empty.edit_mode = mode;
        // No list flag is set, so this end() closes the rule-set list itself.
        rule_set(f, empty, true).end();
        ASSERT_EQ(read(f), 1);
        auto* rs = static_cast<RuleSet*>(objlist_first(project->rule_sets));
        EXPECT_EQ(rs->edit_mode, mode == 0 ? EDIT_MATRIX : mode);
        KillProject(project);
    }
}

TEST_F(ReaderTest, VariableLayouts) {
    for (bool new_layout : {true, false}) {
        SCOPED_TRACE(new_layout);
        Bytes f;
        if (new_layout) {
            f.magic_new().header_new(0x0F, 1, 0, 0, 0);
        } else {
            f.magic_old().header_old(1, 0, 0, 0);
        }
        f.project(false, true, false);
        Var v;
        // The literal is split because a hex escape takes every hex digit that follows: written
        // together, the e would become part of the escape. The same holds for the C of the unit
        // below.
        v.name =
            "Gr\xF6\xDF"
            "e";
        v.unit =
            "\xB0"
            "C";
        // The values differ from the defaults of Var, and one is negative, so a field read from
        // the wrong offset or without its sign shows up.
        v.net_x = -7;
        v.net_y = 300;
        v.kind = 3;
        v.defuzzify = 2;
        v.curve = 1;
        v.lower = -1.5;
        v.upper = 2.5;
        v.resolution = 1024;
        // This matches the range and resolution above: (2.5 - -1.5) / (1024 - 1). The comparison
        // below can be exact because the double is stored bit for bit.
        v.step = 4.0 / 1023;
        v.value_index = 77;
        v.data_source = 1;
        v.dll = "kan\xE4le.so";
        // Byte 0x80 is the euro sign in Windows-1252 and takes three bytes in UTF-8, so decoded
        // text can be longer than the stored field contents.
        v.channel = "Kanal \x80";
        v.channel_id = 12;
        variable(f, v, new_layout).end();
        ASSERT_EQ(read(f), 1);
        auto* r = static_cast<Variable*>(objlist_first(project->variables));
        EXPECT_STREQ(r->name, "Größe");
        EXPECT_STREQ(r->unit, "°C");
        EXPECT_EQ(r->net_x, -7);
        EXPECT_EQ(r->net_y, 300);
        EXPECT_EQ(r->kind, 3);
        // The old record has no place for these two values, so the 2 and 1 set above are never
        // written and the reader supplies 0.
        EXPECT_EQ(r->defuzzify_method, new_layout ? 2 : 0);
        EXPECT_EQ(r->curve_type, new_layout ? 1 : 0);
        EXPECT_EQ(r->lower_bound, -1.5);
        EXPECT_EQ(r->upper_bound, 2.5);
        EXPECT_EQ(r->resolution, 1024);
        EXPECT_EQ(r->step, 4.0 / 1023);
        EXPECT_EQ(r->value_index, 77);
        EXPECT_EQ(r->data_source, 1);
        EXPECT_STREQ(r->dll_name, "kanäle.so");
        EXPECT_STREQ(r->channel_name, "Kanal €");
        EXPECT_EQ(r->channel_id, 12);
        EXPECT_EQ(r->members, nullptr);
        EXPECT_EQ(r->input_of, nullptr);
        KillProject(project);
    }
}

TEST_F(ReaderTest, OldRuleSetWithInputIdsAndParameters) {
    Bytes f;
    f.magic_old().header_old(0, 0, 1, 4).project(false, false, true);
    Rs r;
    r.name = "Alt";
    r.net_x = 5;
    r.net_y = 6;
    r.nodes = true;
    rule_set(f, r, false);
    // Node 2 reads node 3 before node 3 is defined; id 0 means none, in
    // either place.
    node(f, Node{1, 1, 2, 0, 0, 2, 2, 0});
    fpb::param(f, 0.5);
    node(f, Node{2, 1, 2, 0, 0, 6, 3, 0});
    fpb::param(f, 0.25);
    // The first input is 0 and the second is node 4: a reader that stopped at the first 0 would
    // lose the link.
    node(f, Node{3, 1, 2, 0, 0, 4, 0, 4});
    node(f, Node{4, 1, 2, 0, 0, 0, 0, 0});
    f.end().end();
    ASSERT_EQ(read(f), 1);
    auto* rs = static_cast<RuleSet*>(objlist_first(project->rule_sets));
    EXPECT_STREQ(rs->name, "Alt");
    EXPECT_EQ(rs->net_x, 5);
    // The old record carries no edit mode. The rule set has operator nodes, so it gets the network
    // plan.
    EXPECT_EQ(rs->edit_mode, 1);
    auto* n1 = static_cast<FuzzyOp*>(objlist_first(rs->nodes));
    auto* n2 = static_cast<FuzzyOp*>(objlist_next(rs->nodes, n1));
    auto* n3 = static_cast<FuzzyOp*>(objlist_next(rs->nodes, n2));
    auto* n4 = static_cast<FuzzyOp*>(objlist_last(rs->nodes));
    EXPECT_EQ(rs->net_y, 6);
    EXPECT_EQ((std::vector<std::int16_t>{n1->op_type, n2->op_type, n3->op_type}),
              (std::vector<std::int16_t>{OP_WEIGHT, OP_GAMMA, OP_PRODUCT}));
    EXPECT_EQ(n1->param, 0.5);
    EXPECT_EQ(n2->param, 0.25);
    EXPECT_EQ(n3->param, 1.0);
    EXPECT_EQ(objlist_first(n1->inputs), n2);
    EXPECT_EQ(objlist_first(n2->inputs), n3);
    // A count of 1 shows that the 0 in the second field added no empty entry to the list.
    EXPECT_EQ(objlist_count(n2->inputs), 1);
    EXPECT_EQ(objlist_count(n3->inputs), 1);
    EXPECT_EQ(objlist_first(n3->inputs), n4);
    EXPECT_EQ(objlist_count(n4->inputs), 0);
}

TEST_F(ReaderTest, PointsColoursAndTheLastPointRepair) {
    Bytes f;
    // Four places in the attribute table, one for each attribute the loop writes under ids 1 to 4.
    f.magic_new().header_new(0x0F, 1, 4, 0, 0).project(false, true, false);
    Var v;
    v.members = true;
    variable(f, v, true);
    // Colour 0 is numbered by a counter that only moves when it assigns.
    const std::int16_t colours[4] = {0, 5, 0, 0};
    // The resolution is the default 256, so 255 is the highest x. The 256 is moved to 255, while
    // 300 is further out and yet stays.
    const std::uint16_t last_x[4] = {256, 255, 300, 0};
    for (std::uint16_t i = 0; i < 4; ++i) {
        Attr a;
        a.id = static_cast<std::uint16_t>(i + 1);
        a.colour = colours[i];
        a.points = true;
        attribute(f, a);
        point(f, 0, 10);
        // This end() closes the points of one attribute; the two after the loop close the
        // attributes and the variables.
        point(f, last_x[i], 20).end();
    }
    f.end().end();
    ASSERT_EQ(read(f), 1);
    auto* var = static_cast<Variable*>(objlist_first(project->variables));
    std::vector<std::int16_t> got_colours;
    std::vector<std::uint16_t> got_last;
    for (Member* m : objlist_items<Member>(var->members)) {
        got_colours.push_back(m->colour_index);
        got_last.push_back(static_cast<MBPoint*>(objlist_last(m->points))->x);
        EXPECT_EQ(static_cast<MBPoint*>(objlist_last(m->points))->y, 20);
    }
    EXPECT_EQ(got_colours, (std::vector<std::int16_t>{1, 5, 2, 3}));
    // x = resolution is pulled back; other odd points are read as they are.
    EXPECT_EQ(got_last, (std::vector<std::uint16_t>{255, 255, 300, 0}));
}

TEST_F(ReaderTest, TrailingBlock) {
    struct Case {
        std::size_t bytes;  // after the tag
        bool kept;
    };
    // A bare tag (2 bytes) is a block of none.
    for (Case c : {Case{40000, false}, Case{32766, false}, Case{32765, true}, Case{100, true},
                   Case{0, true}}) {
        SCOPED_TRACE(c.bytes);
        Bytes f;
        f.magic_old().header_old(0, 0, 0, 0).project(false, false, false);
        f.u16(0x0800);
        for (std::size_t i = 0; i < c.bytes; ++i) {
            f.b.push_back(static_cast<std::uint8_t>(i));
        }
        // A block that is too long is left out without failing the read.
        ASSERT_EQ(read(f), 1);
        EXPECT_EQ(project->extra_size, c.kept ? c.bytes : 0);
        // With 0 bytes the pointer is set although the size is 0, so it is the pointer that tells
        // an empty block from none.
        EXPECT_EQ(project->extra_data != nullptr, c.kept);
        if (c.kept && c.bytes > 99) {
            // Byte i holds i modulo 256, so a 99 at index 99 proves that the data starts after the
            // tag. If the tag were kept in front, this place would hold 97.
            EXPECT_EQ(static_cast<std::uint8_t*>(project->extra_data)[99], 99);
        }
        KillProject(project);
    }
    // One byte after the project is no block at all.
    Bytes f;
    // A tag takes two bytes, so a single one cannot start a block and is ignored.
    f.magic_old().header_old(0, 0, 0, 0).project(false, false, false).b.push_back(7);
    EXPECT_EQ(read(f), 1);
    EXPECT_EQ(project->extra_data, nullptr);
}

// Tag 512 where a variable is expected ends the list (tag 0 there is
// refused, see RefusedFiles).
TEST_F(ReaderTest, EndTagWhereAVariableIsExpected) {
    // The table has room for one variable and none is defined. An unused id is no fault; only one
    // that is referred to must be defined.
    Bytes f = variables_file(1);
    f.end();
    EXPECT_EQ(read(f), 1);
    EXPECT_EQ(objlist_count(project->variables), 0);
    EXPECT_TRUE(platform.boxes.empty());
}

// What is no regular file of a project's size fails with 14 at once,
// without waiting for a writer and without reading a device; a file that
// opens but fails to read is an access error. Either way the project read
// before stays as it was.
TEST_F(ReaderTest, FilesThatCannotBeRead) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("reader-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.fp");
    const auto fifo = dir / "fifo.fp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto silent = dir / "silent.fp";
    ASSERT_EQ(mkfifo(silent.c_str(), 0644), 0);
    // A writer that holds the FIFO open and never writes.
    const int writer = open(silent.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const auto large = dir / "large.fp";
    std::ofstream(large).close();
    std::filesystem::resize_file(large, kProjectReadLimit + 1);
    const std::string not_opened =
        "Fehler beim Laden:\n\nDie angegebene Datei konnte nicht geöffnet werden.";
    struct Case {
        std::string path;
        std::int16_t code;
        std::string text;
    };
    const Case cases[] = {
        {"/nonexistent/dir/file.fp", 14, not_opened},
        {(dir / "folder.fp").string(), 14, not_opened},
        {ORB_SOURCE_DIR, 14, not_opened},
        {"/dev/zero", 14, not_opened},
        {fifo.string(), 14, not_opened},
        {silent.string(), 14, not_opened},
        {large.string(), 14, not_opened},
        // Reading a process's memory at address 0 reports an I/O error.
        {"/proc/self/mem", 11,
         "Fehler beim Laden:\n\nDer Datenträger meldet einen Zugriffsfehler."},
    };
    const Bytes before = rule_file();
    ASSERT_EQ(read(before), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform.boxes.clear();
        // In a child that an alarm ends, so that a read that blocks fails
        // the case instead of hanging the test.
        const int child = run_in_child([&] {
            alarm(10);
            return project_read(project, c.path.c_str()) == 0 && project_read_error() == c.code &&
                   project_read_reason() == c.code;
        });
        EXPECT_EQ(child, 0);
        if (child != 0) {
            continue;
        }
        EXPECT_EQ(project_read(project, c.path.c_str()), 0);
        EXPECT_EQ(project_read_error(), c.code);
        EXPECT_EQ(project_read_reason(), c.code);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.text);
        EXPECT_EQ(objlist_count(project->variables), 2);
        EXPECT_EQ(objlist_count(project->rule_sets), 1);
    }
    close(writer);
    std::filesystem::remove_all(dir);
}

// A file is read with the same results as the same bytes in memory.
TEST_F(ReaderTest, FilesReadAsTheirBytes) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("projectfile-read-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto with_trailing = [](std::size_t bytes) {
        Bytes f;
        f.magic_old().header_old(0, 0, 0, 0).project(false, false, false).u16(0x0800);
        f.b.resize(f.b.size() + bytes, 0x5A);
        return f;
    };
    Bytes cut;
    cut.magic_new().header_new(0x0F, 1, 0, 0, 0).project(false, true, false);
    variable(cut, Var{}, true);
    cut.b.resize(cut.b.size() - 100);
    Bytes bad_trailing;
    bad_trailing.magic_old().header_old(0, 0, 0, 0).project(false, false, false).u16(0x0400);
    bad_trailing.zeros(10);
    const Bytes files[] = {rule_file(),          with_trailing(0),     with_trailing(32765),
                           with_trailing(32766), with_trailing(40000), cut,
                           bad_trailing};
    int n = 0;
    for (const Bytes& f : files) {
        SCOPED_TRACE(n);
        const auto path = dir / (std::to_string(n++) + ".fp");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.b.data()),
                   static_cast<std::streamsize>(f.b.size()));
        const std::int16_t from_memory = read(f);
        const std::int16_t memory_error = project_read_reason();
        const std::size_t memory_extra = project->extra_size;
        KillProject(project);
        EXPECT_EQ(project_read(project, path.c_str()), from_memory);
        EXPECT_EQ(project_read_reason(), memory_error);
        EXPECT_EQ(project->extra_size, memory_extra);
        KillProject(project);
    }
    std::filesystem::remove_all(dir);
}

// Files that are valid but for one fault; each is refused with its code,
// with its message, and leaves nothing allocated.
TEST_F(ReaderTest, RefusedFiles) {
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        std::int16_t code;
    };
    auto one_variable = [](std::uint16_t resolution, std::uint16_t levels) {
        Bytes f = variables_file(1, 0, 0, 0, levels);
        variable(f, Var{.resolution = resolution}, true).end();
        return f;
    };
    const std::vector<Case> cases = {
        {"grade levels 0", [&] { return one_variable(256, 0); }, 9},
        {"grade levels 1", [&] { return one_variable(256, 1); }, 9},
        {"resolution 0", [&] { return one_variable(0, 256); }, 9},
        {"resolution 1", [&] { return one_variable(1, 256); }, 9},
        {"resolution 32768", [&] { return one_variable(32768, 256); }, 9},
        {"variable twice",
         [] {
             Bytes f = variables_file(1);
             variable(f, Var{}, true);
             variable(f, Var{}, true).end();
             return f;
         },
         6},
        {"attribute twice",
         [] {
             Bytes f = variables_file(1, 1);
             variable(f, Var{.members = true}, true);
             attribute(f, Attr{});
             attribute(f, Attr{}).end().end();
             return f;
         },
         5},
        {"rule set twice",
         [] {
             Bytes f = rule_sets_file(0, 0, 1, 0);
             rule_set(f, Rs{}, true);
             rule_set(f, Rs{}, true).end();
             return f;
         },
         7},
        {"node twice",
         [] {
             Bytes f = nodes_file(0, 1);
             node(f, Node{1, 1, 2, 0, 0, 0, 0, 0}).end();
             node(f, Node{1, 1, 2, 0, 0, 0, 0, 0}).end().end().end();
             return f;
         },
         8},
        {"rule set referred to, never defined",
         [] {
             Bytes f = variables_file(1, 0, 1);
             variable(f, Var{.input_of = true}, true).refs({1}).end();
             return f;
         },
         7},
        {"variable referred to, never defined",
         [] {
             Bytes f = rule_sets_file(1, 0, 1, 0);
             rule_set(f, Rs{.inputs = true}, true).refs({1}).end();
             return f;
         },
         6},
        {"attribute of a node never defined",
         [] {
             Bytes f = nodes_file(1, 1);
             node(f, Node{1, 0, 1, 0, 0, 1, 0, 0}).end().end().end();
             return f;
         },
         5},
        {"source node never defined",
         [] {
             Bytes f = variables_file(1, 1, 0, 9);
             variable(f, Var{.members = true}, true);
             attribute(f, Attr{.sources = true}).refs({9}).end().end();
             return f;
         },
         8},
        {"node of unknown kind",
         [] {
             Bytes f = nodes_file(0, 1);
             node(f, Node{1, 2, 2, 0, 0, 0, 0, 0}).end().end().end();
             return f;
         },
         10},
        {"two operators feeding each other",
         [] {
             Bytes f = nodes_file(0, 2);
             node(f, Node{1, 1, 2, 0, 0, 0, 0, 0}).refs({2});
             node(f, Node{2, 1, 2, 0, 0, 0, 0, 0}).refs({1}).end().end();
             return f;
         },
         10},
        {"operators of two rule sets feeding each other",
         [] {
             Bytes f = rule_sets_file(0, 0, 2, 2);
             rule_set(f, Rs{.nodes = true}, true);
             node(f, Node{1, 1, 2, 0, 0, 0, 0, 0}).refs({2}).end();
             rule_set(f, Rs{.name = "S", .id = 2, .nodes = true}, true);
             node(f, Node{2, 1, 2, 0, 0, 0, 0, 0}).refs({1}).end().end();
             return f;
         },
         10},
        {"reference id 0",
         [] {
             Bytes f = rule_sets_file(0, 0, 1, 0);
             rule_set(f, Rs{.inputs = true}, true).refs({0}).end();
             return f;
         },
         3},
        {"reference beyond its table",
         [] {
             Bytes f = rule_sets_file(1, 0, 1, 0);
             rule_set(f, Rs{.inputs = true}, true).refs({2}).end();
             return f;
         },
         3},
        {"wrong magic", [] { return Bytes().u16(0x1234); }, 4},
        {"tag 0 where a variable is expected", [] { return variables_file(1).u16(0); }, 4},
        {"file ending inside a variable",
         [] {
             Bytes f = variables_file(1);
             variable(f, Var{}, true);
             f.b.resize(f.b.size() - 100);
             return f;
         },
         12},
        {"missing node parameter",
         [] {
             Bytes f = nodes_file(0, 1);
             node(f, Node{1, 1, 2, 0, 0, 6, 0, 0}).end().end().end();
             return f;
         },
         4},
        {"text block cut short",
         [] {
             Bytes f = rule_sets_file(0, 0, 1, 0);
             // only the low 16 bits of the size count
             rule_set(f, Rs{.text_size = 0x10010}, true).u16(0x0400).zeros(15);
             return f;
         },
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.boxes.clear();
        grade_levels = 256;
        EXPECT_EQ(read(c.make()), 0);
        EXPECT_EQ(project_read_error(), c.code);
        EXPECT_EQ(project_read_reason(), c.code);
        // (A reference beyond its table is also reported by the table.)
        ASSERT_FALSE(platform.boxes.empty());
        EXPECT_EQ(platform.boxes.back().text, error_text(c.code, ERR_CTX_LOAD));
        EXPECT_EQ(platform.boxes.back().text.rfind("Fehler beim Laden:\n\n", 0), 0u);
        EXPECT_EQ(grade_levels, 256);
        EXPECT_EQ(project->variables, nullptr);
        EXPECT_EQ(project->rule_sets, nullptr);
        KillProject(project);
        project_free(project);
        EXPECT_TRUE(mem_clean());
        project = project_create();
    }
}

// A variable that names its rule set again and again is read as if it
// named it once, and as fast: the repetitions change nothing.
TEST_F(ReaderTest, ARuleSetNamedManyTimesCostsOnePass) {
    constexpr std::uint16_t kMembers = 1000;
    auto file = [&](std::size_t times) {
        Bytes f;
        // Ids 1 to 1000 are the attribute nodes and 1001 is the operator, hence one more place for
        // nodes than for attributes.
        f.magic_new().header_new(0x0F, 1, kMembers, 1, kMembers + 1).project(false, true, true);
        Var z;
        z.members = z.output_of = true;
        variable(f, z, true);
        for (std::uint16_t i = 1; i <= kMembers; ++i) {
            Attr a;
            a.id = i;
            a.sources = true;
            // All attributes have the same operator as their source, so after the rebuild its
            // output list holds all 1000 attribute nodes.
            attribute(f, a).refs({static_cast<std::uint16_t>(kMembers + 1)});
        }
        f.end();
        for (std::size_t i = 0; i < times; ++i) {
            f.ref(1);
        }
        f.end().end();
        Rs r;
        r.outputs = r.nodes = true;
        rule_set(f, r, true).refs({1});
        // The operator is written first although its id is the highest, because the helper below
        // takes the first node of the list.
        node(f, Node{static_cast<std::uint16_t>(kMembers + 1), 1, 2, 0, 0, 0, 0, 0}).end();
        for (std::uint16_t i = 1; i <= kMembers; ++i) {
            // Rows fall as ids rise: node 1 is in row 999 and node 1000 in row 0. The output list
            // can therefore only end up in row order if it was sorted.
            node(f, Node{i, 0, 3, 10, static_cast<std::int16_t>(kMembers - i), i, 0, 0}).end();
        }
        f.end().end();
        return f;
    };
    auto outputs_of_the_operator = [&] {
        auto* r = static_cast<RuleSet*>(objlist_first(project->rule_sets));
        std::vector<std::int16_t> rows;
        for (FuzzyOp* n :
             objlist_items<FuzzyOp>(static_cast<FuzzyOp*>(objlist_first(r->nodes))->outputs)) {
            rows.push_back(n->row);
        }
        return rows;
    };
    ASSERT_EQ(read(file(1)), 1);
    const std::vector<std::int16_t> once = outputs_of_the_operator();
    KillProject(project);
    // One pass per attribute and repetition would be 1000 x 100000, or a hundred million, each
    // over 1001 nodes. No time is measured; a rebuild that ran them all would show by the test
    // hardly ending.
    ASSERT_EQ(read(file(100000)), 1);
    EXPECT_EQ(outputs_of_the_operator(), once);
    // Without this, two empty lists would pass both the comparison above and the sorted check
    // below.
    ASSERT_EQ(once.size(), kMembers);
    EXPECT_TRUE(std::is_sorted(once.begin(), once.end()));
}

TEST_F(ReaderTest, RebuildFailsSilentlyWithoutTheAttributeNode) {
    // z writes R, but R has no node for z's attribute.
    Bytes f;
    // The node table has no places and the rule set below announces no node list, so the file is
    // well formed and fails only when the links are rebuilt.
    f.magic_new().header_new(0x0F, 1, 1, 1, 0).project(false, true, true);
    Var z;
    z.members = z.output_of = true;
    variable(f, z, true);
    attribute(f, Attr{}).end();
    f.refs({1}).end();
    Rs r;
    r.outputs = true;
    rule_set(f, r, true).refs({1}).end();
    EXPECT_EQ(read(f), 0);
    EXPECT_EQ(project_read_error(), 0);
    // The reason is the one used for unusable nodes, but no error code is set and no box appears,
    // so a caller has only the result and this reason to go by.
    EXPECT_EQ(project_read_reason(), 10);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST(IdTable, GetPtr) {
    RecordingPlatform platform;
    IdTable t;
    id_table_init(&t, 3);
    // Static, so that the lambda can count its calls without capturing anything.
    static int made = 0;
    auto make = []() -> void* {
        ++made;
        return mem_alloc(8);
    };
    // Id 0 means no object: the result is null, nothing is made and no message appears, unlike for
    // the invalid ids below.
    EXPECT_EQ(sim_tablegetptr(&t, make, 0), nullptr);
    EXPECT_TRUE(platform.boxes.empty());
    // Ids start at 1, so 3 is the last place of this table. The first request makes the object and
    // the second returns the same one.
    void* a = sim_tablegetptr(&t, make, 3);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(sim_tablegetptr(&t, make, 3), a);
    EXPECT_EQ(made, 1);
    for (std::int32_t bad : {4, -1}) {
        EXPECT_EQ(sim_tablegetptr(&t, make, bad), nullptr);
    }
    IdTable empty;
    id_table_init(&empty, 0);
    EXPECT_EQ(sim_tablegetptr(&empty, make, 1), nullptr);
    // Two boxes come from ids 4 and -1 and one from the table without places.
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].text, "sim_tablegetptr: fatal error - invalid table access\n");
    // The test frees the object itself, as nothing here clears the table's contents.
    mem_free(a);
}

TEST(IdTable, GetId) {
    RecordingPlatform platform;
    int objects[4];
    IdTable t;
    id_table_init(&t, 3);
    // A null pointer is given id 0 and uses no place, as the two free ones are still there for the
    // objects below.
    EXPECT_EQ(sim_tablegetid(&t, nullptr), 0);
    // Place 0 belongs to id 1, so the next new object gets the first free place, number 1, and
    // with it id 2.
    t.slots[0] = &objects[3];  // taken by another object
    EXPECT_EQ(sim_tablegetid(&t, &objects[0]), 2);
    EXPECT_EQ(sim_tablegetid(&t, &objects[1]), 3);
    // An object already in the table is found again and keeps its id, even now that no place is
    // free.
    EXPECT_EQ(sim_tablegetid(&t, &objects[0]), 2);
    EXPECT_EQ(sim_tablegetid(&t, &objects[2]), -1);
    // Only the call on the full table has shown a box so far; the table without places is tried
    // after this count.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "sim_tablegetid: fatal error - table full\n");
    IdTable empty;
    id_table_init(&empty, 0);
    EXPECT_EQ(sim_tablegetid(&empty, &objects[0]), -1);
}

}  // namespace
