#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model_fixture.h"
#include "platform/message_box.h"

namespace {

using ProjectTest = ModelTest;

TEST(TodayString, FieldsFollowTheUsersOrder) {
    const CalendarDate date{1992, 3, 5};
    struct Case {
        IntlDateFormat format;
        const char* text;
    };
    const Case cases[] = {
        {{1, '.'}, "05.03.1992"},
        {{0, '/'}, "03/05/1992"},
        {{2, '-'}, "1992-03-05"},
        {{7, '/'}, "03/05/1992"},  // unknown orders count as month first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_date(c.format, date), c.text) << c.format.order;
    }
    EXPECT_EQ(format_date({1, '.'}, {2026, 12, 24}), "24.12.2026");
}

TEST_F(ProjectTest, NewProjectStartsWithTodayAndDefaults) {
    const CalendarDate date{1992, 3, 5};
    const IntlDateFormat format{1, '.'};
    today_set_date(&date);
    today_set_format(&format);
    builder::variable(project, "x", {"a"});
    grade_levels = 1000;
    set_modified();
    ASSERT_EQ(project_new(project, "Tank", "Ich", nullptr), 1);
    today_set_date(nullptr);
    today_set_format(nullptr);
    ASSERT_NE(project->info, nullptr);
    EXPECT_STREQ(project->info->name, "");
    EXPECT_STREQ(project->info->description, "Tank");
    EXPECT_STREQ(project->info->author, "Ich");
    EXPECT_STREQ(project->info->department, "");
    EXPECT_STREQ(project->info->start_date, "05.03.1992");
    EXPECT_STREQ(project->info->last_edit_date, "05.03.1992");
    EXPECT_TRUE(project->variables && objlist_is_empty(project->variables));
    EXPECT_TRUE(project->rule_sets && objlist_is_empty(project->rule_sets));
    EXPECT_EQ(grade_levels, kDefaultGradeLevels);
    EXPECT_EQ(get_modified(), 1);  // a new project does not clear it
    clear_modified();
    EXPECT_EQ(get_modified(), 0);
    EXPECT_FALSE(today_string().empty());
}

TEST_F(ProjectTest, TheModifiedHookHearsEveryMarkAndAClearThatClears) {
    clear_modified();
    std::vector<int> heard;
    set_modified_hook([&heard] { heard.push_back(get_modified()); });
    // Each edit is heard, also when the project was modified already;
    // clearing a clean project is not.
    set_modified();
    set_modified();
    clear_modified();
    clear_modified();
    set_modified();
    set_modified_hook(nullptr);
    clear_modified();
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 0, 1}));
}

TEST_F(ProjectTest, NameAndDirectoryComeFromThePath) {
    // Name and directory are stored in the info block, which project_new creates.
    ASSERT_EQ(project_new(project, "", "", ""), 1);
    struct Case {
        const char* path;
        const char* name;
        const char* directory;
    };
    // The directory runs up to and including the last separator. The name loses only its last
    // extension, so z.v2.FP gives z.v2, and a dot in a directory, as in a.b, does not cut the
    // name.
    const Case cases[] = {
        {"C:\\FUZZY\\TANK.FP", "TANK", "C:\\FUZZY\\"},
        {"/home/anna/fuzzy/tank.fp", "tank", "/home/anna/fuzzy/"},
        {"/tank.fp", "tank", "/"},
        {"/home/a.b/tank", "tank", "/home/a.b/"},
        {"/x\\y/z.v2.FP", "z.v2", "/x\\y/"},
        {"tank.fp", "tank", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(project_set_file(project, c.path), 1);
        EXPECT_STREQ(project->info->name, c.name) << c.path;
        EXPECT_STREQ(project->info->directory, c.directory) << c.path;
    }
    EXPECT_EQ(project_set_file(project, nullptr), 0);
}

TEST_F(ProjectTest, AskSaveRunsTheSaveHandlerOnYes) {
    struct Case {
        int answer;
        int handler;  // -1: none registered
        int result;
    };
    // The handler matters only after Yes. If it fails or none is registered, Yes turns into
    // Cancel, so that the caller does not go on as if the data had been saved.
    const Case cases[] = {
        {IDNO, 1, IDNO},      {IDCANCEL, 1, IDCANCEL}, {IDYES, 1, IDYES},
        {IDYES, 0, IDCANCEL}, {IDYES, -1, IDCANCEL},
    };
    for (const Case& c : cases) {
        int calls = 0;
        if (c.handler < 0) {
            set_save_handler(nullptr);
        } else {
            set_save_handler([&calls, &c] {
                ++calls;
                return c.handler;
            });
        }
        platform.answer(c.answer);
        EXPECT_EQ(ask_save(fake_window(1)), c.result);
        EXPECT_EQ(calls, c.answer == IDYES && c.handler >= 0 ? 1 : 0);
    }
    // The last handler holds references to variables of a loop round that is over, so it must not
    // stay registered.
    set_save_handler(nullptr);
    ASSERT_FALSE(platform.boxes.empty());
    const RecordedBox& box = platform.boxes.back();
    EXPECT_EQ(box.text, "Sollen eventuelle Änderungen gespeichert werden?");
    EXPECT_EQ(box.caption, "Orbweaver");
    EXPECT_EQ(box.style, MB_ICONQUESTION | MB_YESNOCANCEL);
    EXPECT_EQ(box.owner, fake_window(1));
}

TEST_F(ProjectTest, KillProjectFreesEverythingAndCanRunTwice) {
    ASSERT_EQ(project_new(project, "d", "a", "b"), 1);
    Variable* x = builder::variable(project, "x", {"x1", "x2"});
    Variable* z = builder::variable(project, "z", {"z1"});
    RuleSet* r = builder::rule_set(project, "R");
    connect_input(x, r);
    connect_output(r, z);
    FuzzyOp* op = builder::op(r, OP_AND);
    node_link(op, builder::node(r, x, "x1"));
    node_link(builder::node(r, z, "z1"), op);
    // Hangs raw blocks on the rule set and the project, so that the block count below also covers
    // memory that is not part of variables, nodes or links.
    objlist_append(r->aux, mem_alloc(16));
    r->text = mem_alloc(40);
    r->text_size = 40;
    project->extra_data = mem_alloc(100);
    project->extra_size = 100;
    objlist_append(member_find(z, "z1")->result_points, mbpoint_create(3, 4));

    EXPECT_EQ(KillProject(project), 1);
    EXPECT_EQ(project->info, nullptr);
    EXPECT_EQ(project->variables, nullptr);
    EXPECT_EQ(project->rule_sets, nullptr);
    EXPECT_EQ(project->extra_data, nullptr);
    EXPECT_EQ(project->extra_size, 0);
    EXPECT_EQ(mem_stats().used_blocks, blocks_before + 1);  // the record itself
    // The first run left null pointers, which the second must accept, and a null project counts as
    // done too.
    EXPECT_EQ(KillProject(project), 1);
    EXPECT_EQ(KillProject(nullptr), 1);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(ProjectTest, KillProjectReportsAFailureAndStops) {
    builder::variable(project, "x", {"x1"});
    char* block = static_cast<char*>(mem_alloc(64));
    // Points 8 bytes into the block, so freeing it is refused and the block itself stays
    // allocated.
    project->extra_data = block + 8;  // not a block of its own
    EXPECT_EQ(KillProject(project), 0);
    ++breaks_before;  // the bad free is reported by the memory manager
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_EQ(platform.boxes.back().text, "KillProject: Kann Project nicht loeschen\n");
    EXPECT_EQ(project->variables, nullptr);  // the steps before it were done
    // With the real start of the block put back, a second run picks up from the half-finished
    // state and frees the rest.
    project->extra_data = block;
    EXPECT_EQ(KillProject(project), 1);
}

TEST_F(ProjectTest, KillRoutinesReportExhaustion) {
    Variable* x = builder::variable(project, "x", {"x1"});
    builder::rule_set(project, "R");
    {
        // Without an argument the fill leaves too little room for the kill routines, which need
        // memory themselves. The inner scope ends it before the teardown frees the project.
        MemoryFill full;
        EXPECT_EQ(kill_varlistkill(project->variables), 0);
        EXPECT_EQ(kill_rulesetlistkill(project->rule_sets), 0);
        EXPECT_EQ(kill_memberlistkill(x->members), 0);
        // No info block to give back: the teardown stops at once.
        EXPECT_EQ(KillProject(project), 0);
    }
    std::vector<std::string> texts;
    for (const RecordedBox& b : platform.boxes) {
        texts.push_back(b.text);
    }
    // The first three texts come from the direct calls, the last two from KillProject: its
    // variable step fails and it then reports its own failure, without trying the rule sets.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "kill_varlistkill: out of memory\n",
                         "kill_rulesetlistkill: out of memory\n",
                         "kill_memberlistkill: out of memory\n",
                         "kill_varlistkill: out of memory\n",
                         "KillProject: Kann Project nicht loeschen\n",
                     }));
    // The routines fail before they free anything, so the lists are still whole.
    EXPECT_EQ(objlist_count(project->variables), 1);
    EXPECT_EQ(check_model(project), "");
}

// Each project counts its own changes; operations on records that do not
// know their project raise every project's count.
TEST(ProjectState, RevisionsAndRunFlagsBelongToTheirProject) {
    Project* a = project_create();
    Project* b = project_create();
    const std::uint64_t a0 = project_revision(a);
    const std::uint64_t b0 = project_revision(b);
    project_touch(a);
    EXPECT_GT(project_revision(a), a0);
    EXPECT_EQ(project_revision(b), b0);
    const std::uint64_t a1 = project_revision(a);
    project_touch();  // a member's or a node's operation
    EXPECT_GT(project_revision(a), a1);
    EXPECT_GT(project_revision(b), b0);

    set_sim_running(a, true);
    EXPECT_EQ(a->sim_running, 1);
    EXPECT_EQ(b->sim_running, 0);
    EXPECT_EQ(global_lock_mask, kSimLockMask);
    set_sim_running(a, false);
    EXPECT_EQ(a->sim_running, 0);
    EXPECT_EQ(global_lock_mask, 0);
    set_sim_running(nullptr, true);  // nothing to run on
    EXPECT_EQ(global_lock_mask, 0);
    project_free(a);
    project_free(b);
}

}  // namespace
