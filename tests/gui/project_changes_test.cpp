// What the project's hub announces for one edit of each kind, made the way
// the user makes it, and in which order the windows and listeners hear it.

#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "model/change_hub.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "ruleeditors/rule_text_window.h"
#include "ruleeditors/ruleeditors_register.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "vareditor/member_editor.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"

namespace {

std::string name_of(const Variable* v) {
    return v ? v->name : "-";
}
std::string name_of(const Member* m) {
    return m ? m->name : "-";
}
std::string name_of(const RuleSet* r) {
    return r ? r->name : "-";
}

class ProjectChangesTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        vareditor_register(kinds.kinds());
        ruleeditors_register(kinds.kinds());
        frame->resize(1000, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        variable = builder::variable(project, "Temp", VAR_INPUT);
        warm = builder::member(variable, "warm", {{0, 0}, {200, 0}, {230, 255}, {255, 255}});
        // A rule set reads the variable; its window logs what it is told
        // into the same log as the listener.
        rule_set = builder::rule_set(project, "R", {variable});
        rule_set->window = (new LogWindow("R", &log))->handle();
        clear_modified();
        listener = project->hub->subscribe(Audience::Listener,
                                           [this](const Change& c) { log.push_back(describe(c)); });
    }
    void TearDown() override {
        listener.reset();
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    static std::string describe(const Change& change) {
        using namespace change;
        if (const auto* c = std::get_if<PointMoved>(&change)) {
            return "point moved " + name_of(c->variable) + " " + name_of(c->member) + " at " +
                   std::to_string(c->point ? c->point->x : -1);
        }
        if (const auto* c = std::get_if<AttributeAdded>(&change)) {
            return "attribute added " + name_of(c->variable) + " " + name_of(c->member);
        }
        if (const auto* c = std::get_if<RuleSetRenamed>(&change)) {
            return "rule set renamed " + name_of(c->rule_set);
        }
        if (const auto* c = std::get_if<RulesChanged>(&change)) {
            return "rules changed " + name_of(c->rule_set);
        }
        if (const auto* c = std::get_if<RunStarted>(&change)) {
            return "run started by " + std::to_string(reinterpret_cast<std::uintptr_t>(c->sender));
        }
        if (const auto* c = std::get_if<Modified>(&change)) {
            return c->modified ? "modified" : "saved";
        }
        return "other " + std::to_string(change.index());
    }

    VariableWindow* open(Variable* v) {
        return open_variable_window(v)
                   ? static_cast<VariableWindow*>(OrbWindow::from_handle(v->window))
                   : nullptr;
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
    std::vector<std::string> log;
    Subscription listener;
    Variable* variable = nullptr;
    Member* warm = nullptr;
    RuleSet* rule_set = nullptr;
};

TEST_F(ProjectChangesTest, AMovedPointIsAnnouncedThenMarksTheProject) {
    VariableWindow* w = open(variable);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, char_height / 2));
    ASSERT_EQ(w->editor()->selected(), warm);
    log.clear();
    MBPoint* second = builder::point_at(warm->points, 1);
    ASSERT_TRUE(w->editor()->place_point(second, 50.0, 0.0));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "point moved Temp warm at " + std::to_string(second->x), "modified"}));
    // The rule-set window heard nothing: the variable's own window made the
    // change, and the next step reads the points anyway.
}

TEST_F(ProjectChangesTest, AnAddedAttributeReachesTheRuleSetWindowFirst) {
    VariableWindow* w = open(variable);
    ASSERT_NE(w, nullptr);
    log.clear();
    dialogs.then(DialogScript::answer(10, QStringLiteral("mittel"), 1));
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {},
                      QPoint(2 * char_width, 3 * char_height + 2));
    ASSERT_EQ(objlist_count(variable->members), 2);
    // The dialog marks the project while its name is typed; then the
    // rule set's window and after it the listener hear of the attribute.
    EXPECT_EQ(log, (std::vector<std::string>{"modified", "R:" + std::to_string(UM_MEMBER_ADDED),
                                             "attribute added Temp mittel"}));
}

TEST_F(ProjectChangesTest, ARenamedRuleSetIsAnnouncedThenMarksTheProject) {
    dialogs.then(DialogScript::answer(100, QStringLiteral("Neu"), 1));
    ASSERT_TRUE(window_kinds().edit_ruleset_dialog(frame.get(), project, rule_set));
    EXPECT_STREQ(rule_set->name, "Neu");
    EXPECT_EQ(log, (std::vector<std::string>{"rule set renamed Neu", "modified"}));
    // The same name again changes nothing and announces nothing.
    log.clear();
    dialogs.then(DialogScript::click(1));
    ASSERT_TRUE(window_kinds().edit_ruleset_dialog(frame.get(), project, rule_set));
    EXPECT_TRUE(log.empty());
}

TEST_F(ProjectChangesTest, AppliedRulesAreAnnouncedThenMarkTheProject) {
    Variable* valve = builder::variable(project, "Ventil", VAR_OUTPUT);
    builder::member(valve, "auf", {{0, 0}, {255, 255}});
    RuleSet* text_rules = builder::rule_set(project, "T", {variable}, {valve});
    text_rules->edit_mode = EDIT_TEXT;
    ASSERT_TRUE(open_ruleset_window(text_rules));
    auto* view = qobject_cast<RuleTextWindow*>(OrbWindow::from_handle(text_rules->window));
    ASSERT_NE(view, nullptr);
    log.clear();
    view->edit()->setPlainText(QStringLiteral("IF (Temp IS warm) THEN (Ventil IS auf)"));
    ASSERT_TRUE(view->apply());
    EXPECT_EQ(log, (std::vector<std::string>{"rules changed T", "modified"}));
}

TEST_F(ProjectChangesTest, AStartedRunSetsTheFlagThenReachesTheWindowsAndListeners) {
    VariableWindow* w = open(variable);
    ASSERT_NE(w, nullptr);
    log.clear();
    // What the data generator posts when its run begins.
    const WParam sender = 4242;
    int running_when_heard = -1;
    Subscription flag = project->hub->subscribe(
        Audience::Listener, [&](const Change&) { running_when_heard = project->sim_running; });
    send_message(frame->handle(), UM_SIM_STARTED, sender, 0);
    EXPECT_EQ(running_when_heard, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"R:" + std::to_string(UM_SIM_STARTED),
                                             "run started by " + std::to_string(sender)}));
    send_message(frame->handle(), UM_SIM_STOPPED, sender, 0);
}

}  // namespace
