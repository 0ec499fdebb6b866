// Steps made in the live records while a run holds them: which edits can
// be taken back that way, that the project then writes the state's bytes
// exactly, and that a step that no longer fits leaves the project alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "history/in_place_step.h"
#include "history/project_history.h"
#include "model/change_hub.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"
#include "support/project_builder.h"
#include "support/project_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void build(Project* p) {
    ASSERT_EQ(project_new(p, "Kessel", "", ""), 1);
    Variable* a = builder::variable(p, "a", VAR_INPUT, 64);
    Variable* out = builder::variable(p, "out", VAR_OUTPUT, 64);
    for (Variable* v : {a, out}) {
        builder::member(v, "lo", {{0, 255}, {30, 0}, {63, 0}});
        builder::member(v, "hi", {{0, 0}, {33, 0}, {63, 255}});
    }
    RuleSet* r = builder::rule_set(p, "regeln", {a}, {out});
    builder::rule(r, OP_AND, {builder::member_at(a, 0)}, builder::member_at(out, 0));
}

Variable* var(Project* p, const char* name) {
    return variable_find(p->variables, name);
}

MBPoint* point(Project* p, const char* variable, int member, int index) {
    return builder::point_at(builder::member_at(var(p, variable), member)->points, index);
}

// What a run writes at every step: the inputs' values, the grades.
void run_steps(Project* p) {
    auto* in = static_cast<Variable*>(objlist_first(p->variables));
    auto* out = static_cast<Variable*>(objlist_last(p->variables));
    in->value_index = 17;
    out->value_index = 40;
    builder::member_at(out, 1)->grade = 99;
}

class InPlaceStepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        p = project_create();
        build(p);
        set_modified_hook([this] { announce(p, change::Modified{get_modified() != 0}); });
        clear_modified();
        set_sim_locks(true);
    }
    void TearDown() override {
        set_sim_locks(false);
        set_modified_hook(nullptr);
        clear_modified();
        project_free(p);
    }
    Project* p = nullptr;
};

// Each edit made and committed as one step, then the run goes on: only a
// step that moved points of attributes or renamed them is made in place,
// and then the project is the state before it byte for byte (the values
// too); redo brings the edit back the same way. Any other step is left to
// a restore after the run.
TEST_F(InPlaceStepTest, OnlyPointsAndNamesOfAttributesAreTakenBackInPlace) {
    struct Case {
        const char* what;
        std::function<void(Project*)> edit;
        bool in_place;
        int members_changed;
    };
    const std::vector<Case> cases = {
        {"a point moved", [](Project* q) { point(q, "a", 0, 1)->x = 20; }, true, 1},
        {"points of two variables",
         [](Project* q) {
             point(q, "a", 1, 1)->y = 100;
             point(q, "out", 0, 1)->x = 10;
             point(q, "out", 0, 2)->y = 50;
         },
         true, 2},
        {"a point inserted",
         [](Project* q) {
             objlist_insert_before(builder::member_at(var(q, "a"), 0)->points, point(q, "a", 0, 2),
                                   mbpoint_create(40, 0));
         },
         false, 0},
        {"an attribute renamed",
         [](Project* q) { text_set(builder::member_at(var(q, "a"), 0)->name, "tief", kNameChars); },
         true, 1},
        {"an attribute renamed and moved",
         [](Project* q) {
             text_set(builder::member_at(var(q, "out"), 1)->name, "voll", kNameChars);
             point(q, "out", 1, 1)->x = 40;
         },
         true, 1},
        {"a variable renamed", [](Project* q) { text_set(var(q, "a")->name, "b", kNameChars); },
         false, 0},
        {"an attribute deleted",
         [](Project* q) {
             Member* m = builder::member_at(var(q, "a"), 1);
             ASSERT_EQ(member_remove(m), 0);
             member_free(m);
         },
         false, 0},
        {"a bound", [](Project* q) { var(q, "out")->upper_bound = 7.5; }, false, 0},
        {"a point and a unit",
         [](Project* q) {
             point(q, "a", 0, 1)->x = 20;
             text_set(var(q, "a")->unit, "bar", kNameChars);
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ProjectHistory history(p);
        history.restart();
        const Bytes start = bytes_of(p);
        c.edit(p);
        set_modified();
        history.commit();
        const Bytes edited = bytes_of(p);
        ASSERT_NE(edited, start);
        run_steps(p);
        const Bytes running = bytes_of(p);
        EXPECT_TRUE(history.can_undo());
        EXPECT_EQ(history.can_undo_in_place(), c.in_place);
        // Asked again, as the menu does at every change of the windows, the
        // history reads nothing: the run's plan stays as it is.
        const std::uint64_t asked = project_revision(p);
        EXPECT_EQ(history.can_undo_in_place(), c.in_place);
        EXPECT_FALSE(history.can_redo_in_place());
        EXPECT_EQ(project_revision(p), asked);
        // The editors hear each attribute changed, as after a drag or the
        // attribute's dialog.
        std::vector<const Member*> heard;
        Subscription s = p->hub->subscribe(Audience::Listener, [&](const Change& change) {
            if (const auto* moved = std::get_if<change::PointMoved>(&change)) {
                heard.push_back(moved->member);
            } else if (const auto* edited = std::get_if<change::AttributeChanged>(&change)) {
                heard.push_back(edited->member);
            }
        });
        std::vector<Member*> changed;
        const std::uint64_t revision = project_revision(p);
        ASSERT_EQ(history.undo_in_place(&changed), c.in_place);
        if (c.in_place) {
            // The run's plan is built again for the points taken back.
            EXPECT_GT(project_revision(p), revision);
        }
        EXPECT_EQ(static_cast<int>(changed.size()), c.members_changed);
        for (const Member* m : changed) {
            EXPECT_NE(std::find(heard.begin(), heard.end(), m), heard.end());
        }
        if (!c.in_place) {
            EXPECT_EQ(bytes_of(p), running);
            EXPECT_TRUE(history.can_undo());
            continue;
        }
        EXPECT_EQ(bytes_of(p), start);
        EXPECT_EQ(get_modified(), 0);  // the state the history started at
        EXPECT_FALSE(history.can_undo());
        EXPECT_TRUE(history.can_redo_in_place());
        run_steps(p);
        ASSERT_TRUE(history.redo_in_place());
        EXPECT_EQ(bytes_of(p), edited);
        EXPECT_EQ(get_modified(), 1);
    }
}

// What the editor may not change of an attribute, a step in place does
// not change either: with the lock of its points (its name) the step is
// greyed, without it the step is made.
TEST_F(InPlaceStepTest, LockedPointsAndNamesStay) {
    struct Case {
        const char* what;
        std::uint8_t lock;
        std::function<void(Member*)> edit;
    };
    const std::vector<Case> cases = {
        {"points", MEMBER_LOCK_POINTS, [](Member* m) { builder::point_at(m->points, 1)->x = 20; }},
        {"name", MEMBER_LOCK_NAME, [](Member* m) { text_set(m->name, "tief", kNameChars); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ProjectHistory history(p);
        history.restart();
        const Bytes start = bytes_of(p);
        Member* m = builder::member_at(var(p, "a"), 0);
        c.edit(m);
        set_modified();
        history.commit();
        const Bytes edited = bytes_of(p);
        m->lock_flags = c.lock;
        EXPECT_FALSE(history.can_undo_in_place());
        EXPECT_FALSE(history.undo_in_place());
        EXPECT_EQ(bytes_of(p), edited);
        m->lock_flags = 0;
        EXPECT_TRUE(history.can_undo_in_place());
        EXPECT_TRUE(history.undo_in_place());
        EXPECT_EQ(bytes_of(p), start);
    }
}

// A step found for the project as it was is not forced on the project as
// it is: when the bytes would not be the state's, every field goes back.
TEST_F(InPlaceStepTest, AStepThatNoLongerFitsChangesNothing) {
    const Bytes start = bytes_of(p);
    point(p, "a", 0, 1)->x = 20;
    point(p, "out", 1, 1)->y = 70;
    InPlaceStep step;
    ASSERT_TRUE(in_place_step_find(p, start, &step));
    ASSERT_EQ(step.points.size(), 2u);
    struct Case {
        const char* what;
        std::function<void(Project*)> change;
    };
    const std::vector<Case> cases = {
        {"a unit typed since", [](Project* q) { text_set(var(q, "a")->unit, "K", kNameChars); }},
        {"a point inserted since",
         [](Project* q) {
             objlist_append(builder::member_at(var(q, "out"), 1)->points, mbpoint_create(63, 9));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(p);
        run_steps(p);
        const Bytes now = bytes_of(p);
        EXPECT_FALSE(in_place_step_apply(p, step));
        EXPECT_EQ(bytes_of(p), now);
    }
    // Garbage is no state.
    EXPECT_FALSE(in_place_step_find(p, Bytes(40, 7), &step));
    EXPECT_FALSE(in_place_step_find(p, Bytes(), &step));
}

}  // namespace
