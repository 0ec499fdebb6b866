// The undo history: the plain history of states, and the project's history
// recorded from its hub, against random edits replayed without the undone
// ones.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "history/project_history.h"
#include "history/undo_history.h"
#include "model/change_hub.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "support/project_bytes.h"

namespace {

using Bytes = UndoHistory::Bytes;

Bytes state(std::uint8_t b) {
    return Bytes(3, b);
}

TEST(UndoHistory, StepsBackAndForwardAndDropsWhatIsAheadOfANewStep) {
    UndoHistory h(10);
    EXPECT_FALSE(h.can_undo());
    h.push("eins", state(1));  // no current state yet: it only becomes current
    EXPECT_FALSE(h.can_undo());
    h.push("zwei", state(2));
    h.push("drei", state(3));
    EXPECT_EQ(h.undo_label(), "drei");
    EXPECT_EQ(*h.undo(), state(2));
    EXPECT_EQ(h.redo_label(), "drei");
    EXPECT_EQ(h.undo_label(), "zwei");
    EXPECT_EQ(*h.undo(), state(1));
    EXPECT_EQ(h.undo(), nullptr);
    EXPECT_EQ(*h.redo(), state(2));
    h.push("vier", state(4));
    EXPECT_FALSE(h.can_redo());
    EXPECT_EQ(h.redo_label(), "");
    EXPECT_EQ(*h.undo(), state(2));
    EXPECT_EQ(*h.undo(), state(1));
}

TEST(UndoHistory, TheOldestStepsGoFirstAndTheSavedMarkFollowsItsState) {
    UndoHistory h(2);
    h.reset(state(0), true);
    EXPECT_TRUE(h.at_saved());
    h.push("a", state(1));
    EXPECT_FALSE(h.at_saved());
    h.push("b", state(2));
    h.mark_saved(state(22));
    h.push("c", state(3));  // the saved state 0 was dropped: state 22 is still there
    EXPECT_EQ(h.steps(), 2u);
    EXPECT_EQ(*h.undo(), state(22));
    EXPECT_TRUE(h.at_saved());
    EXPECT_EQ(*h.undo(), state(1));
    EXPECT_EQ(h.undo(), nullptr);
    EXPECT_EQ(*h.redo(), state(22));
    // A new step where the saved state was ahead drops the mark with it.
    h.undo();
    h.push("d", state(4));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(h.at_saved());
        h.undo();
    }
    h.set_limit(0);
    EXPECT_EQ(h.limit(), 1u);
}

// A small controller: two inputs and an output, one rule set, some rules.
void build(Project* p) {
    ASSERT_EQ(project_new(p, "Beispiel", "", ""), 1);
    Variable* a = builder::variable(p, "a", VAR_INPUT, 64);
    Variable* b = builder::variable(p, "b", VAR_INPUT, 64);
    Variable* out = builder::variable(p, "out", VAR_OUTPUT, 64);
    for (Variable* v : {a, b, out}) {
        builder::member(v, "lo", {{0, 255}, {30, 0}, {63, 0}});
        builder::member(v, "hi", {{0, 0}, {33, 0}, {63, 255}});
    }
    RuleSet* r = builder::rule_set(p, "regeln", {a, b}, {out});
    builder::rule(r, OP_AND, {builder::member_at(a, 0), builder::member_at(b, 0)},
                  builder::member_at(out, 0));
}

template <typename T>
T* nth(ObjList* list, unsigned index) {
    const int n = objlist_count(list);
    if (n == 0) {
        return nullptr;
    }
    int i = 0;
    for (T* item : objlist_items<T>(list)) {
        if (i++ == static_cast<int>(index % static_cast<unsigned>(n))) {
            return item;
        }
    }
    return nullptr;
}

// The labels of the notifications an edit makes; a deletion names a step
// whatever its cascade announces after it.
TEST(ProjectHistory, NamesTheStepAfterItsStrongestNotification) {
    struct Case {
        std::vector<Change> changes;
        std::string label;
    };
    Project* p = project_create();
    build(p);
    Variable* v = nth<Variable>(p->variables, 0);
    RuleSet* r = nth<RuleSet>(p->rule_sets, 0);
    const std::vector<Case> cases = {
        {{change::PointMoved{v, nullptr, nullptr}}, "Punkt verschieben"},
        {{change::AttributeAdded{v, nullptr}}, "Attribut hinzufügen"},
        {{change::AttributeRemoving{v, nullptr}, change::RulesChanged{r},
          change::AttributeRemoved{v}},
         "Attribut löschen"},
        {{change::VariableDeleting{v}, change::VariableChanged{v}, change::RulesChanged{r}},
         "Variable löschen"},
        {{change::RuleSetRenamed{r}, change::RulesChanged{r}}, "Regeln ändern"},
        {{change::RunCycle{}}, "Änderung"},
        {{}, "Änderung"},
    };
    for (const Case& c : cases) {
        ProjectHistory history(p);
        history.restart();
        for (const Change& change : c.changes) {
            p->hub->publish(change);
        }
        p->hub->publish(change::Modified{true});
        EXPECT_EQ(history.undo_label(), c.label);
    }
    project_free(p);
}

// A mark that no notification names is named by what it changed; an edit
// of several kinds, or of one of them and something else, stays "Änderung".
TEST(ProjectHistory, NamesAnUnannouncedEditByWhatItChanged) {
    struct Case {
        const char* what;
        std::function<void(Project*)> edit;
        std::string label;
    };
    const auto var = [](Project* p) { return nth<Variable>(p->variables, 1); };
    const std::vector<Case> cases = {
        {"author", [](Project* p) { text_set(p->info->author, "Meier", kAuthorChars); },
         "Projekt bearbeiten"},
        {"description",
         [](Project* p) { text_set(p->info->description, "Kessel", kDescriptionChars); },
         "Projekt bearbeiten"},
        {"defuzzification", [&](Project* p) { var(p)->defuzzify_method = 2; },
         "Defuzzifizierung ändern"},
        {"data source", [&](Project* p) { var(p)->data_source = SOURCE_EXTERNAL; },
         "Datenquelle ändern"},
        {"channel", [&](Project* p) { text_set(var(p)->channel_name, "k1", kChannelNameChars); },
         "Datenquelle ändern"},
        {"variable moved", [&](Project* p) { var(p)->net_y += 20; }, "Symbol verschieben"},
        {"rule set moved", [](Project* p) { nth<RuleSet>(p->rule_sets, 0)->net_x += 8; },
         "Symbol verschieben"},
        {"two kinds",
         [&](Project* p) {
             var(p)->net_y += 20;
             var(p)->defuzzify_method = 2;
         },
         "Änderung"},
        {"one kind and a unit",
         [&](Project* p) {
             var(p)->net_y += 20;
             text_set(var(p)->unit, "bar", kNameChars);
         },
         "Änderung"},
        {"a unit only", [&](Project* p) { text_set(var(p)->unit, "bar", kNameChars); }, "Änderung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project* p = project_create();
        build(p);
        ProjectHistory history(p);
        history.restart();
        const Bytes start = bytes_of(p);
        c.edit(p);
        p->hub->publish(change::Modified{true});
        history.commit();
        EXPECT_EQ(history.undo_label(), c.label);
        // Naming it left the state before it as it was.
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(bytes_of(p), start);
        project_free(p);
    }
}

// One model edit, chosen by its numbers from what the project holds, made
// the way the editors make it: the model changed, the project marked, the
// notification announced.
struct Edit {
    int kind;
    unsigned a, b, c;
    int serial;
};

void apply(Project* p, const Edit& e) {
    Variable* v = nth<Variable>(p->variables, e.a);
    RuleSet* r = nth<RuleSet>(p->rule_sets, 0);
    switch (e.kind) {
        case 0: {  // a point moved up or down
            Member* m = nth<Member>(v->members, e.b);
            MBPoint* pt = nth<MBPoint>(m->points, e.c);
            pt->y = static_cast<Grade>(e.c % 256);
            set_modified();
            announce(p, change::PointMoved{v, m, pt});
            break;
        }
        case 1: {  // an attribute added (and so its nodes in the rule set)
            const std::string name = "n" + std::to_string(e.serial);
            Member* m = builder::member(v, name.c_str(),
                                        {{0, 0}, {static_cast<int>(e.b % 60) + 1, 200}, {63, 0}});
            set_modified();
            announce(p, change::AttributeAdded{v, m});
            break;
        }
        case 2: {  // an attribute deleted with its nodes and rules
            if (objlist_count(v->members) < 2) {
                return;
            }
            Member* m = nth<Member>(v->members, e.b);
            announce(p, change::AttributeRemoving{v, m});
            ASSERT_EQ(member_remove(m), 0);
            member_free(m);
            set_modified();
            announce(p, change::AttributeRemoved{v});
            break;
        }
        case 3: {  // a rule added
            Variable* in = nth<Variable>(p->variables, e.a % 2);
            Variable* out = nth<Variable>(p->variables, 2);
            FuzzyOp* op = builder::op(r, e.c % 2 ? OP_AND : OP_OR);
            node_link(op, ruleset_member_node(r, nth<Member>(in->members, e.b)));
            node_link(ruleset_member_node(r, nth<Member>(out->members, e.c)), op);
            set_modified();
            announce(p, change::RulesChanged{r});
            break;
        }
        case 4: {  // an operator deleted
            std::vector<FuzzyOp*> ops;
            for (FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
                if (n->kind == NODE_OPERATOR) {
                    ops.push_back(n);
                }
            }
            if (ops.empty()) {
                return;
            }
            ASSERT_EQ(node_delete(r, ops[e.b % ops.size()]), 1);
            set_modified();
            announce(p, change::RulesChanged{r});
            break;
        }
        default:  // a rename, marked without a notification of its own
            text_set(v->name, ("v" + std::to_string(e.serial)).c_str(), kNameChars);
            set_modified();
            break;
    }
}

// The state read back and written again is the same: the reader accepts
// it and rebuilds the same links.
void expect_consistent(const Bytes& bytes) {
    Project* q = project_create();
    ASSERT_EQ(project_read_bytes(q, bytes.data(), bytes.size()), 1);
    EXPECT_EQ(bytes_of(q), bytes);
    project_free(q);
}

class ProjectHistoryRandom : public ::testing::TestWithParam<unsigned> {
  protected:
    void SetUp() override {
        project_ = project_create();
        build(project_);
        set_modified_hook([this] { announce(project_, change::Modified{get_modified() != 0}); });
        clear_modified();
    }
    void TearDown() override {
        set_modified_hook(nullptr);
        clear_modified();
        project_free(project_);
    }
    Project* project_ = nullptr;
};

// Random edits with random undo and redo between them: the project is
// always what the edits still in force give when replayed on a fresh
// project, and the saved mark comes back with the saved state.
TEST_P(ProjectHistoryRandom, EqualsTheReplayOfTheEditsInForce) {
    std::mt19937 rng(GetParam());
    auto next = [&rng] { return static_cast<unsigned>(rng()); };
    ProjectHistory history(project_, 1000);
    history.restart();
    EXPECT_FALSE(history.can_undo());
    std::vector<Edit> done;    // the edits in force, oldest first
    std::vector<Edit> undone;  // what redo brings back, next last
    int saved_at = 0;          // how many edits were in force at the save
    for (int i = 0; i < 120; ++i) {
        const unsigned what = rng() % 10;
        if (what < 2 && !done.empty()) {
            ASSERT_TRUE(history.undo());
            undone.push_back(done.back());
            done.pop_back();
        } else if (what < 4 && !undone.empty()) {
            ASSERT_TRUE(history.redo());
            done.push_back(undone.back());
            undone.pop_back();
        } else if (what == 4) {
            history.saved();
            clear_modified();
            saved_at = static_cast<int>(done.size());
        } else {
            const Edit e{static_cast<int>(next() % 6), next(), next(), next(), i};
            const Bytes before = bytes_of(project_);
            apply(project_, e);
            history.commit();
            if (bytes_of(project_) == before) {
                continue;  // nothing changed, so no step
            }
            done.push_back(e);
            undone.clear();
            if (saved_at > static_cast<int>(done.size()) - 1) {
                saved_at = -1;
            }
        }
        // The replay marks the process's one modified flag too: not heard,
        // and put back afterwards.
        const bool modified = get_modified() != 0;
        set_modified_hook(nullptr);
        Project* replay = project_create();
        build(replay);
        for (const Edit& e : done) {
            apply(replay, e);
        }
        if (!modified) {
            clear_modified();
        }
        set_modified_hook([this] { announce(project_, change::Modified{get_modified() != 0}); });
        const Bytes now = bytes_of(project_);
        ASSERT_EQ(now, bytes_of(replay)) << "after action " << i;
        project_free(replay);
        expect_consistent(now);
        EXPECT_EQ(history.can_undo(), !done.empty());
        EXPECT_EQ(history.can_redo(), !undone.empty());
        if (saved_at == static_cast<int>(done.size())) {
            EXPECT_EQ(get_modified(), 0) << "after action " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProjectHistoryRandom, ::testing::Values(1u, 2u, 3u, 4u, 5u));

// Restoring keeps what belongs to the file and the windows, not to an
// edit: the name, the hub's listeners, the rule net's window.
TEST(ProjectHistory, RestoreKeepsTheFileNameAndTheListeners) {
    Project* p = project_create();
    build(p);
    set_modified_hook([p] { announce(p, change::Modified{get_modified() != 0}); });
    ProjectHistory history(p);
    history.restart();
    int heard = 0;
    Subscription s = p->hub->subscribe(Audience::Listener, [&](const Change&) { ++heard; });
    p->rule_net_window = reinterpret_cast<Window>(0x77);
    const Bytes start = bytes_of(p);
    apply(p, {1, 0, 5, 0, 1});
    history.commit();
    ASSERT_EQ(project_set_file(p, "/tmp/anderer.fp"), 1);
    history.saved();
    clear_modified();
    ASSERT_TRUE(history.undo());
    EXPECT_STREQ(p->info->name, "anderer");
    EXPECT_EQ(p->rule_net_window, reinterpret_cast<Window>(0x77));
    EXPECT_EQ(get_modified(), 1);
    // Apart from the name, the state before the edit.
    ASSERT_EQ(project_set_file(p, "x"), 1);
    text_set(p->info->name, "", kInfoNameChars);
    text_set(p->info->directory, "", kDirectoryChars);
    EXPECT_EQ(bytes_of(p), start);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(get_modified(), 0);
    EXPECT_GT(heard, 0);
    set_modified_hook(nullptr);
    clear_modified();
    project_free(p);
}

}  // namespace
