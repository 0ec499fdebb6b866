#pragma once
// A frame with the rule editors registered and the rule editors' project
// (ruleeditors/rule_set_project.h).

#include <QMdiSubWindow>
#include <QTest>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "ruleeditors/rule_set_project.h"
#include "ruleeditors/ruleeditors_register.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"

class RuleViewsFixture : public FrameFixture, public RuleSetProject {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        ruleeditors_register(kinds.kinds());
        frame->resize(1200, 800);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        build(project);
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
};
