// The rule net's editing rules: connecting and disconnecting by a line, the
// order of the inputs, the roles, the copy dropped again, deleting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "projectfile/project_file.h"
#include "rulenet/net_rules.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"

namespace {

// Runs the net's editing functions on a small project with an input candidate, an output candidate
// and an empty rule set, all unconnected at the start. The recording platform keeps the message
// boxes and the window messages, and hands out answers queued before the call. A test therefore
// checks three things after an edit: the lists and kinds in the model, the boxes shown to the
// user, and what the frame was told. Links made with connect_input or connect_output go straight
// to the model and leave the frame's log empty.
class NetRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_frame_window(frame);
        project = project_create();
        in = builder::variable(project, "ein", {"klein", "gross"});
        out = builder::variable(project, "aus", {"zu", "auf"});
        r = builder::rule_set(project, "R");
    }
    void TearDown() override {
        project_free(project);
        set_frame_window(nullptr);
        // The lock mask is global and outlives the fixture. A test that stops at a failed ASSERT
        // while it is set would otherwise lock every test after it.
        global_lock_mask = 0;
    }

    // The messages the frame got, as "changing:name" / "changed:name".
    std::vector<std::string> frame_log() const {
        std::vector<std::string> log;
        for (const RecordedMessage& m : platform.messages) {
            // Messages to rule set windows are recorded in the same list and are left out here.
            if (m.window != frame) {
                continue;
            }
            const char* what = m.msg == UM_VARIABLE_CHANGING  ? "changing:"
                               : m.msg == UM_VARIABLE_CHANGED ? "changed:"
                                                              : "other:";
            // The message carries the variable as a pointer and the name is read only now, so this
            // works only while the variable still exists.
            log.push_back(what + std::string(reinterpret_cast<Variable*>(m.lparam)->name));
        }
        return log;
    }

    RecordingPlatform platform;
    const Window frame = fake_window(1);
    const Window net = fake_window(2);
    Project* project = nullptr;
    Variable* in = nullptr;
    Variable* out = nullptr;
    RuleSet* r = nullptr;
};

// One call both connects and disconnects: what it does depends on whether the variable and the
// rule set are already linked, not on a separate command.
TEST_F(NetRulesTest, ALineConnectsAndTheSameLineAgainRemoves) {
    EXPECT_EQ(net_apply_link({in, r, true}, net), NetLinkResult::Connected);
    EXPECT_EQ(objlist_first(r->inputs), in);
    EXPECT_EQ(in->kind, VAR_INPUT);
    EXPECT_EQ(net_apply_link({out, r, false}, net), NetLinkResult::Connected);
    EXPECT_EQ(objlist_first(r->outputs), out);
    EXPECT_EQ(out->kind, VAR_OUTPUT);
    // Each new link sends one pair, before and after the change, and only for the variable at its
    // end.
    EXPECT_EQ(frame_log(), (std::vector<std::string>{"changing:ein", "changed:ein", "changing:aus",
                                                     "changed:aus"}));
    // Drawn again, whichever half it ends on, the line removes the
    // connection: the roles go with it.
    EXPECT_EQ(net_apply_link({out, r, true}, net), NetLinkResult::Disconnected);
    EXPECT_TRUE(objlist_is_empty(r->outputs));
    EXPECT_EQ(out->kind, VAR_UNCONNECTED);
    EXPECT_EQ(net_apply_link({in, r, false}, net), NetLinkResult::Disconnected);
    EXPECT_EQ(in->kind, VAR_UNCONNECTED);
    // No rule uses the attributes here, so the links go without a question.
    EXPECT_TRUE(platform.boxes.empty());
    // A line that joins nothing arrives as an empty link and changes nothing.
    EXPECT_EQ(net_apply_link({}, net), NetLinkResult::None);
}

TEST_F(NetRulesTest, AVariableWrittenAndReadIsIntermediate) {
    RuleSet* second = builder::rule_set(project, "S");
    ASSERT_EQ(net_apply_link({out, r, false}, net), NetLinkResult::Connected);
    ASSERT_EQ(net_apply_link({out, second, true}, net), NetLinkResult::Connected);
    // Written by R and read by S: the kind follows from the links of all rule sets together, not
    // from the last link drawn.
    EXPECT_EQ(out->kind, VAR_INTERMEDIATE);
    // The model refuses a second role in one rule set; nothing is shown.
    EXPECT_EQ(net_apply_link({in, r, true}, net), NetLinkResult::Connected);
    // The pair is already linked as an input, so asking for an output takes that link away and
    // makes no second one.
    EXPECT_EQ(net_apply_link({in, r, false}, net), NetLinkResult::Disconnected);
    EXPECT_TRUE(platform.boxes.empty());
}

// The place in the input list comes from the height on the canvas, not from the order of
// connecting. With heights 100, 20 and 100 the list grows from ein to hoch, ein and then to hoch,
// ein, gleich.
TEST_F(NetRulesTest, InputsRunFromTopToBottom) {
    Variable* high = builder::variable(project, "hoch", {"x"});
    Variable* level = builder::variable(project, "gleich", {"x"});
    in->net_y = 100;
    high->net_y = 20;
    level->net_y = 100;
    ASSERT_EQ(net_apply_link({in, r, true}, net), NetLinkResult::Connected);
    ASSERT_EQ(net_apply_link({high, r, true}, net), NetLinkResult::Connected);
    ASSERT_EQ(net_apply_link({level, r, true}, net), NetLinkResult::Connected);
    // Above the first, so before it; at the same height after it.
    std::vector<Variable*> order;
    for (Variable* v : objlist_items<Variable>(r->inputs)) {
        order.push_back(v);
    }
    EXPECT_EQ(order, (std::vector<Variable*>{high, in, level}));
}

// A rule that uses one of the variable's attributes would lose it with the link, so the user
// decides. Both answers are tried on the same link, which works because No leaves everything in
// place.
TEST_F(NetRulesTest, RemovingALinkTheRulesUseAsksFirst) {
    ASSERT_EQ(connect_input(in, r), MODEL_OK);
    ASSERT_EQ(connect_output(r, out), MODEL_OK);
    builder::rule(r, OP_AND, {builder::member_at(in, 0)}, builder::member_at(out, 1));
    builder::set_kinds(project);

    // Answers are queued, so this has to come before the call that shows the box.
    platform.answer(IDNO);
    EXPECT_EQ(net_apply_link({in, r, true}, net), NetLinkResult::None);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "Ein oder mehrere Attribute der Variablen ein sind noch verbunden. Trotzdem die "
              "Verbindung löschen?");
    EXPECT_EQ(platform.boxes[0].owner, net);
    EXPECT_EQ(platform.boxes[0].caption, kAppTitle);
    EXPECT_EQ(platform.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(objlist_first(r->inputs), in);
    // The question comes before the announcement: after a No the frame must not have heard of a
    // change that never happened.
    EXPECT_TRUE(frame_log().empty());

    platform.answer(IDYES);
    EXPECT_EQ(net_apply_link({in, r, true}, net), NetLinkResult::Disconnected);
    EXPECT_TRUE(objlist_is_empty(r->inputs));
    // The only rule read the removed input, and it is gone together with the link.
    EXPECT_FALSE(ruleset_has_rules(r));
    EXPECT_EQ(in->kind, VAR_UNCONNECTED);
}

// A lock on either end, or the global one, stops both removing the existing link and making a new
// one. The user gets the same refusal each time and no question.
TEST_F(NetRulesTest, LockedObjectsKeepTheirLinks) {
    RuleSet* free_set = builder::rule_set(project, "S");
    // Linked through the model directly, so that the frame's log is still empty for the check at
    // the end.
    ASSERT_EQ(connect_input(in, r), MODEL_OK);
    const std::string refusal = error_text(kErrLinkInUse, ERR_CTX_NONE);
    struct Case {
        const char* what;
        // Points at the lock byte itself, so one loop can set and clear a lock in the variable, in
        // the rule set or in the global mask.
        std::uint8_t* flags;
        std::uint8_t bits;
        NetLink new_link;  // a connection the lock forbids too
    };
    const Case cases[] = {
        {"variable", &in->lock_flags, VAR_LOCK_CONNECT, {in, free_set, true}},
        {"rule set", &r->lock_flags, VAR_LOCK_CONNECT, {out, r, false}},
        {"running simulation", &global_lock_mask, kSimLockMask, {out, free_set, false}},
    };
    for (const Case& c : cases) {
        // Boxes add up over the cases; without clearing, the count of two below would hold for the
        // first case only.
        platform.boxes.clear();
        *c.flags = c.bits;
        EXPECT_EQ(net_apply_link({in, r, true}, net), NetLinkResult::None) << c.what;
        // In the simulation case neither out nor S is locked itself, so the refusal can only come
        // from the global mask.
        EXPECT_EQ(net_apply_link(c.new_link, net), NetLinkResult::None) << c.what;
        ASSERT_EQ(platform.boxes.size(), 2u) << c.what;
        EXPECT_EQ(platform.boxes[0].text, refusal) << c.what;
        EXPECT_EQ(platform.boxes[1].text, refusal) << c.what;
        *c.flags = 0;
    }
    EXPECT_EQ(objlist_count(r->inputs), 1);
    EXPECT_TRUE(objlist_is_empty(r->outputs));
    EXPECT_TRUE(objlist_is_empty(free_set->inputs));
    EXPECT_TRUE(objlist_is_empty(free_set->outputs));
    EXPECT_TRUE(frame_log().empty());
}

// The copy takes the position and the attributes but none of the links. It goes to the end of the
// list, so discarding it leaves the earlier variables in their order.
TEST_F(NetRulesTest, ACopyDroppedAgainLeavesTheProjectAsItWas) {
    in->net_x = 40;
    in->net_y = 24;
    ASSERT_EQ(connect_input(in, r), MODEL_OK);
    const int before = objlist_count(project->variables);
    Variable* copy = net_copy_variable(project, in);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(objlist_last(project->variables), copy);
    EXPECT_EQ(copy->net_x, 40);
    EXPECT_EQ(copy->net_y, 24);
    EXPECT_EQ(objlist_count(copy->members), 2);
    EXPECT_TRUE(objlist_is_empty(copy->input_of));
    net_discard_copy(project, copy);
    EXPECT_EQ(objlist_count(project->variables), before);
    EXPECT_EQ(objlist_last(project->variables), out);
}

// The output is written by R and read by S. Deleting S leaves it an output, deleting R then leaves
// it unconnected, so the kinds must be worked out anew after each deletion.
TEST_F(NetRulesTest, DeletingARuleSetLeavesItsOnlyOutputUnconnected) {
    RuleSet* other = builder::rule_set(project, "S", {out});
    ASSERT_EQ(connect_input(in, r), MODEL_OK);
    ASSERT_EQ(connect_output(r, out), MODEL_OK);
    builder::set_kinds(project);
    ASSERT_EQ(out->kind, VAR_INTERMEDIATE);
    ASSERT_TRUE(net_delete_ruleset(project, other, net));
    EXPECT_EQ(out->kind, VAR_OUTPUT);
    ASSERT_TRUE(net_delete_ruleset(project, r, net));
    EXPECT_EQ(in->kind, VAR_UNCONNECTED);
    EXPECT_EQ(out->kind, VAR_UNCONNECTED);
    EXPECT_TRUE(objlist_is_empty(project->rule_sets));
    // Every variable heard of it.
    EXPECT_EQ(frame_log(), (std::vector<std::string>{"changing:ein", "changed:ein", "changing:aus",
                                                     "changed:aus", "changing:ein", "changed:ein",
                                                     "changing:aus", "changed:aus"}));
}

// Locks are tested before anything is asked: with a lock set there is a refusal and no question,
// without it a question that can be answered with No.
TEST_F(NetRulesTest, DeletingAsksAboutRulesAndRefusesLockedObjects) {
    ASSERT_EQ(connect_input(in, r), MODEL_OK);
    ASSERT_EQ(connect_output(r, out), MODEL_OK);
    builder::rule(r, OP_AND, {builder::member_at(in, 0)}, builder::member_at(out, 1));

    r->lock_flags = RS_LOCK_REMOVE;
    EXPECT_FALSE(net_delete_ruleset(project, r, net));
    in->lock_flags = VAR_LOCK_DELETE;
    EXPECT_FALSE(net_delete_variable(project, in, net));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, error_text(kErrInUseDelete, ERR_CTX_NONE, "Regelmenge"));
    EXPECT_EQ(platform.boxes[1].text, error_text(kErrInUseDelete, ERR_CTX_NONE, "Variable"));
    r->lock_flags = 0;
    in->lock_flags = 0;

    platform.boxes.clear();
    // One answer for each of the two deletions below, used up in this order.
    platform.answer(IDNO);
    platform.answer(IDNO);
    EXPECT_FALSE(net_delete_ruleset(project, r, net));
    EXPECT_FALSE(net_delete_variable(project, in, net));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, "Die Regelmenge R ist nicht leer. Trotzdem löschen?");
    EXPECT_EQ(platform.boxes[1].text, "Die Variable ein ist noch verbunden. Trotzdem löschen?");
    EXPECT_EQ(objlist_count(project->variables), 2);
    EXPECT_EQ(objlist_count(project->rule_sets), 1);
    // The messages were never cleared, so this covers the locked attempts as well as the declined
    // ones.
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(NetRulesTest, ADeletedVariableIsAnnouncedToItsRuleSetWindows) {
    const Window view = fake_window(3);
    r->window = view;
    ASSERT_EQ(connect_input(in, r), MODEL_OK);
    // Unused attributes: no question.
    ASSERT_TRUE(net_delete_variable(project, in, net));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(objlist_is_empty(r->inputs));
    EXPECT_EQ(objlist_count(project->variables), 1);
    std::vector<std::pair<Window, std::uint32_t>> sent;
    // Reads the raw messages, since the frame's log would leave out the rule set window and would
    // read the name of a variable already deleted.
    for (const RecordedMessage& m : platform.messages) {
        sent.emplace_back(m.window, m.msg);
    }
    // The order matters: the rule set's window and the frame hear of it while the variable still
    // exists, and the rule set's window once more when it is gone.
    EXPECT_EQ(sent, (std::vector<std::pair<Window, std::uint32_t>>{{view, UM_VARIABLE_DELETING},
                                                                   {frame, UM_VARIABLE_DELETING},
                                                                   {view, UM_VARIABLE_DELETED}}));
    // The window is a made-up handle; it is taken out again before TearDown frees the project.
    r->window = nullptr;
}

}  // namespace
