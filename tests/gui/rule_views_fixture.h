#pragma once
// A frame with the rule editors registered and a project for their views:
// inputs x (x1 x2 x3), y (y1 y2), w (w1 w2), output z (z1 z2), one rule set
// "R" reading x, y, w and writing z.

#include <QMdiSubWindow>
#include <QTest>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "ruleeditors/ruleeditors_register.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"

class RuleViewsFixture : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        ruleeditors_register(kinds.kinds());
        frame->resize(1200, 800);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        x = builder::variable(project, "x", {"x1", "x2", "x3"});
        y = builder::variable(project, "y", {"y1", "y2"});
        w = builder::variable(project, "w", {"w1", "w2"});
        z = builder::variable(project, "z", {"z1", "z2"});
        r = builder::rule_set(project, "R", {x, y, w}, {z});
        builder::set_kinds(project);
        clear_modified();
    }
    void TearDown() override {
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    // The view of `mode` on R, opened through the registry.
    template <typename View>
    View* open(std::int16_t mode) {
        r->edit_mode = mode;
        if (!open_ruleset_window(r)) {
            return nullptr;
        }
        auto* view = dynamic_cast<View*>(OrbWindow::from_handle(r->window));
        if (view) {
            QTest::qWait(1);
        }
        return view;
    }
    Member* m(const Variable* v, int index) { return builder::member_at(v, index); }
    int operators() const {
        int count = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            count += n->kind == NODE_OPERATOR ? 1 : 0;
        }
        return count;
    }
    // What the variable window sends around deleting one of its attributes.
    void delete_member(Member* member) {
        Variable* v = member->variable;
        send_message(r->window, UM_MEMBER_DELETING, 0, to_lparam(member));
        member_remove(member);
        member_free(member);
        send_message(r->window, UM_MEMBERS_CHANGED, 0, to_lparam(v));
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
    Variable* x = nullptr;
    Variable* y = nullptr;
    Variable* w = nullptr;
    Variable* z = nullptr;
    RuleSet* r = nullptr;
};
