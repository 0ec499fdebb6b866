// The project's change hub: who hears a notification, in which order, with
// which message, and subscriptions that end while a notification travels.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/change_hub.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

class ChangeHubTest : public ::testing::Test {
  protected:
    void SetUp() override {
        project = project_create();
        ASSERT_NE(project, nullptr);
        ASSERT_NE(project->hub, nullptr);
        ASSERT_TRUE(project_new(project, "", "", ""));
        // x feeds r1, r2 writes x; y has a window and no rule set; r3 uses
        // neither.
        x = builder::variable(project, "x", {"lo", "hi"});
        y = builder::variable(project, "y", {"a"});
        r1 = builder::rule_set(project, "r1", {x});
        r2 = builder::rule_set(project, "r2", {}, {x});
        r3 = builder::rule_set(project, "r3");
        x->window = fake_window(1);
        y->window = fake_window(2);
        r1->window = fake_window(11);
        r2->window = fake_window(12);
        r3->window = fake_window(13);
        names = {{x->window, "X"},
                 {y->window, "Y"},
                 {r1->window, "R1"},
                 {r2->window, "R2"},
                 {r3->window, "R3"}};
    }
    void TearDown() override { project_free(project); }

    // "who:message" for every record window reached, "tool:n" and
    // "listener:n" (n the variant's index) for the subscribers, in order.
    std::vector<std::string> publish(const Change& change) {
        log.clear();
        platform.messages.clear();
        platform.on_send = [this](const RecordedMessage& m) -> MsgResult {
            log.push_back(names[m.window] + ":" + std::to_string(m.msg));
            return answers[m.window];
        };
        project->hub->publish(change);
        return log;
    }
    Subscription listen(Audience audience, const std::string& who) {
        return project->hub->subscribe(audience, [this, who](const Change& c) {
            log.push_back(who + ":" + std::to_string(c.index()));
        });
    }

    RecordingPlatform platform;
    Project* project = nullptr;
    Variable* x = nullptr;
    Variable* y = nullptr;
    RuleSet* r1 = nullptr;
    RuleSet* r2 = nullptr;
    RuleSet* r3 = nullptr;
    std::map<Window, std::string> names;
    std::map<Window, MsgResult> answers;
    std::vector<std::string> log;
};

std::string at(const char* who, std::uint32_t msg) {
    return std::string(who) + ":" + std::to_string(msg);
}

std::string sub(const char* who, const Change& c) {
    return std::string(who) + ":" + std::to_string(c.index());
}

TEST_F(ChangeHubTest, EachNotificationReachesItsWindowsThenTheToolsThenTheListeners) {
    // Subscribed listener first: the audience decides the order, not the
    // time of subscription.
    Subscription listener = listen(Audience::Listener, "L");
    Subscription tool = listen(Audience::Tool, "T");
    Member* lo = builder::member_at(x, 0);
    MBPoint* p = builder::point_at(lo->points, 0);
    struct Case {
        const char* what;
        Change change;
        std::vector<std::string> windows;  // before the tool, except a run's edges
    };
    const std::vector<Case> cases = {
        {"changing",
         change::VariableChanging{x},
         {at("X", UM_VARIABLE_CHANGING), at("R1", UM_VARIABLE_CHANGING),
          at("R2", UM_VARIABLE_CHANGING), at("R3", UM_VARIABLE_CHANGING)}},
        {"changed, of no rule set",
         change::VariableChanged{y},
         {at("Y", UM_VARIABLE_CHANGED), at("R1", UM_VARIABLE_CHANGED),
          at("R2", UM_VARIABLE_CHANGED), at("R3", UM_VARIABLE_CHANGED)}},
        {"attribute added",
         change::AttributeAdded{x, lo},
         {at("R1", UM_MEMBER_ADDED), at("R2", UM_MEMBER_ADDED)}},
        {"attribute changed",
         change::AttributeChanged{x, lo},
         {at("R1", UM_MEMBER_EDITED), at("R2", UM_MEMBER_EDITED)}},
        {"reordered",
         change::AttributesReordered{x},
         {at("R1", UM_MEMBERS_REORDERED), at("R2", UM_MEMBERS_REORDERED)}},
        {"removing",
         change::AttributeRemoving{x, lo},
         {at("R1", UM_MEMBER_DELETING), at("R2", UM_MEMBER_DELETING)}},
        {"removed",
         change::AttributeRemoved{x},
         {at("R1", UM_MEMBERS_CHANGED), at("R2", UM_MEMBERS_CHANGED)}},
        {"attribute of a variable without rule sets", change::AttributeAdded{y, nullptr}, {}},
        {"point moved", change::PointMoved{x, lo, p}, {}},
        {"point inserted", change::PointInserted{x, lo, p}, {}},
        {"point deleted", change::PointDeleted{x, lo}, {}},
        {"variable created", change::VariableCreated{x}, {}},
        {"variable renamed", change::VariableRenamed{x}, {}},
        {"variable deleting", change::VariableDeleting{x}, {}},
        {"variable deleted", change::VariableDeleted{x}, {}},
        {"rule set created", change::RuleSetCreated{r1}, {}},
        {"rule set changed", change::RuleSetChanged{r1}, {}},
        {"rule set renamed", change::RuleSetRenamed{r1}, {}},
        {"rule set deleted", change::RuleSetDeleted{r1}, {}},
        {"rules changed", change::RulesChanged{r1}, {}},
        {"cycle", change::RunCycle{}, {}},
        {"modified", change::Modified{true}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected = c.windows;
        expected.push_back(sub("T", c.change));
        expected.push_back(sub("L", c.change));
        EXPECT_EQ(publish(c.change), expected);
    }
    // A run's start and end: the tools first, then every variable window,
    // then every rule-set window.
    for (const Change& edge : {Change{change::RunStarted{}}, Change{change::RunStopped{}}}) {
        const std::uint32_t msg = change_message(edge).msg;
        EXPECT_EQ(publish(edge), (std::vector<std::string>{
                                     sub("T", edge), at("X", msg), at("Y", msg), at("R1", msg),
                                     at("R2", msg), at("R3", msg), sub("L", edge)}));
    }
}

TEST_F(ChangeHubTest, AVariableWindowThatAnswersARunEdgeEndsTheVariableWindowsOnly) {
    answers[x->window] = 1;
    EXPECT_EQ(publish(change::RunStarted{}),
              (std::vector<std::string>{at("X", UM_SIM_STARTED), at("R1", UM_SIM_STARTED),
                                        at("R2", UM_SIM_STARTED), at("R3", UM_SIM_STARTED)}));
}

TEST_F(ChangeHubTest, EachNotificationCarriesItsMessage) {
    Member* lo = builder::member_at(x, 0);
    const Window sender = fake_window(99);
    const auto sender_word = reinterpret_cast<WParam>(sender);
    struct Case {
        Change change;
        ChangeMessage message;
    };
    const std::vector<Case> cases = {
        {change::VariableChanging{x}, {UM_VARIABLE_CHANGING, 0, to_lparam(x)}},
        {change::VariableChanged{x}, {UM_VARIABLE_CHANGED, 0, to_lparam(x)}},
        {change::VariableDeleting{x}, {UM_VARIABLE_DELETING, 0, to_lparam(x)}},
        {change::AttributeAdded{x, lo}, {UM_MEMBER_ADDED, 0, to_lparam(lo)}},
        {change::AttributeChanged{x, lo}, {UM_MEMBER_EDITED, 0, to_lparam(lo)}},
        {change::AttributesReordered{x}, {UM_MEMBERS_REORDERED, 0, to_lparam(x)}},
        {change::AttributeRemoving{x, lo}, {UM_MEMBER_DELETING, 0, to_lparam(lo)}},
        {change::AttributeRemoved{x}, {UM_MEMBERS_CHANGED, 0, to_lparam(x)}},
        {change::RunStarted{sender}, {UM_SIM_STARTED, sender_word, 0}},
        {change::RunCycle{}, {UM_SIM_CYCLE, 0, 0}},
        {change::RunStopped{sender}, {UM_SIM_STOPPED, sender_word, 0}},
        {change::PointMoved{x, lo, nullptr}, {0, 0, 0}},
        {change::RuleSetRenamed{r1}, {0, 0, 0}},
        {change::Modified{false}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change.index());
        const ChangeMessage m = change_message(c.change);
        EXPECT_EQ(m.msg, c.message.msg);
        EXPECT_EQ(m.wparam, c.message.wparam);
        EXPECT_EQ(m.lparam, c.message.lparam);
    }
}

TEST_F(ChangeHubTest, SubscriptionsEndWhenDestroyedEvenDuringADelivery) {
    std::vector<std::string> got;
    auto second = std::make_unique<Subscription>();
    Subscription third;
    Subscription late;
    // The first subscriber drops the second and subscribes a fourth: the
    // second is skipped, the fourth hears only the next notification.
    Subscription first = project->hub->subscribe(Audience::Listener, [&](const Change&) {
        got.push_back("first");
        second.reset();
        if (!late) {
            late = project->hub->subscribe(Audience::Listener,
                                           [&](const Change&) { got.push_back("late"); });
        }
    });
    *second = project->hub->subscribe(Audience::Listener,
                                      [&](const Change&) { got.push_back("second"); });
    // The third ends its own subscription while it is being called.
    third = project->hub->subscribe(Audience::Listener, [&](const Change&) {
        got.push_back("third");
        third.reset();
    });
    EXPECT_TRUE(first);
    project->hub->publish(change::RunCycle{});
    EXPECT_EQ(got, (std::vector<std::string>{"first", "third"}));
    EXPECT_FALSE(third);
    got.clear();
    project->hub->publish(change::RunCycle{});
    EXPECT_EQ(got, (std::vector<std::string>{"first", "late"}));

    // Moved, a subscription still ends once; reset, it hears nothing more.
    Subscription moved = std::move(first);
    EXPECT_FALSE(first);
    moved.reset();
    got.clear();
    project->hub->publish(change::RunCycle{});
    EXPECT_EQ(got, (std::vector<std::string>{"late"}));
}

TEST_F(ChangeHubTest, ASubscriberMayAnnounceAndTheProjectMayGoBeforeItsSubscriptions) {
    std::vector<std::string> got;
    Subscription chain = project->hub->subscribe(Audience::Listener, [&](const Change& c) {
        got.push_back(std::to_string(c.index()));
        if (std::holds_alternative<change::RulesChanged>(c)) {
            announce(project, change::Modified{true});
        }
    });
    announce(project, change::RulesChanged{r1});
    EXPECT_EQ(got, (std::vector<std::string>{std::to_string(Change{change::RulesChanged{}}.index()),
                                             std::to_string(Change{change::Modified{}}.index())}));
    // Nothing to announce to: no project, or a project already freed.
    announce(nullptr, change::RunCycle{});
    project_free(project);
    project = nullptr;
    EXPECT_FALSE(chain);
    chain.reset();
}

TEST_F(ChangeHubTest, ASubscriberThatFreesTheProjectEndsTheDelivery) {
    std::vector<std::string> got;
    Subscription tool = project->hub->subscribe(Audience::Tool, [&](const Change&) {
        got.push_back("tool");
        project_free(project);
        project = nullptr;
    });
    Subscription listener =
        project->hub->subscribe(Audience::Listener, [&](const Change&) { got.push_back("late"); });
    project->hub->publish(change::RunStarted{});
    EXPECT_EQ(got, std::vector<std::string>{"tool"});
    EXPECT_EQ(platform.messages_of(UM_SIM_STARTED).size(), 0u);
}

}  // namespace
