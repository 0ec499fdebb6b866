// The Qt platform layer: boxes, sent and posted messages, stale handles,
// focus, the iconic state, and the single-instance socket.

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include "frame_fixture.h"
#include "platform/messages.h"
#include "shell/mdi.h"
#include "shell/single_instance.h"
#include "support/recording_platform.h"

#include <unistd.h>
#include <QPointer>
#include <QTimer>

namespace {

// Checks how a style word is taken apart: button set, icon and default button are separate parts,
// and each row combines them differently. With MB_DEFBUTTON2 the second button of the set is the
// default, so MB_YESNO gives No and MB_OKCANCEL gives Cancel; the rows without it expect the
// first. The last row has no icon flag and expects NoIcon.
TEST(QtMessageBox, StyleGivesIconButtonsAndDefault) {
    struct Case {
        std::uint32_t style;
        QMessageBox::Icon icon;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton default_button;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONSTOP, QMessageBox::Critical, {QMessageBox::Ok}, QMessageBox::Ok},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, {QMessageBox::Ok}, QMessageBox::Ok},
        {MB_YESNOCANCEL | MB_ICONQUESTION,
         QMessageBox::Question,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Yes},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
         QMessageBox::Warning,
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::No},
        {MB_OKCANCEL | MB_DEFBUTTON2,
         QMessageBox::NoIcon,
         {QMessageBox::Ok, QMessageBox::Cancel},
         QMessageBox::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The box gets no parent, so nothing else would delete it; the unique_ptr does.
        std::unique_ptr<QMessageBox> box(make_message_box(nullptr, QStringLiteral("Text"),
                                                          QStringLiteral("Orbweaver"), c.style));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Orbweaver"));
        EXPECT_EQ(box->text(), QStringLiteral("Text"));
        EXPECT_EQ(box->icon(), c.icon);
        QList<QMessageBox::StandardButton> buttons;
        for (QAbstractButton* b : box->buttons()) {
            buttons << box->standardButton(b);
        }
        // Both lists are sorted so that the test compares which buttons exist and not the order in
        // which the box hands them out.
        std::sort(buttons.begin(), buttons.end());
        auto expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.default_button);
    }
}

// Swaps in the real Qt platform for this one test. It lives on the stack, so the previous one has
// to be installed again before the function ends; the EXPECT checks carry on after a failure and
// so cannot skip that step.
TEST(QtMessageBox, AnswerIsTheButtonPressed) {
    QtPlatform platform;
    Platform* previous = platform_install(&platform);
    // A real box, answered by pressing its buttons once it is up.
    auto press_when_shown = [](QMessageBox::StandardButton button) {
        // Queued before message_box is called, since that call comes back only with an answer. The
        // zero timer fires once the box runs its event loop. The button is captured by value
        // because the lambda runs after press_when_shown has returned.
        QTimer::singleShot(0, [button] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    box->button(button)->click();
                }
            }
        });
    };
    // No is not the default of this style, which is Yes, so IDNO can only come from the button
    // pressed.
    press_when_shown(QMessageBox::No);
    EXPECT_EQ(message_box(nullptr, "Frage?", "Orbweaver", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    press_when_shown(QMessageBox::Cancel);
    EXPECT_EQ(message_box(nullptr, "Frage?", "Orbweaver", MB_OKCANCEL), IDCANCEL);
    platform_install(previous);
}

class PlatformTest : public FrameFixture {};

TEST_F(PlatformTest, SentAndPostedMessagesReachLiveWindowsOnly) {
    std::vector<std::string> log;
    auto* a = new LogWindow("A", &log);
    a->answer = 9;
    const Window ha = mdi_create(frame->mdi_client(), a, QStringLiteral("A"));
    // Sending is synchronous: the window's answer is the return value and the log entry is there
    // without running the event loop. An entry is the window's name and the message number.
    EXPECT_EQ(send_message(ha, UM_VARIABLE_REDRAW, 0, 0), 9);
    EXPECT_EQ(log, std::vector<std::string>{"A:1032"});

    // Posted: nothing before the event loop runs, then once.
    log.clear();
    EXPECT_TRUE(post_message(ha, UM_SIM_CYCLE, 0, 0));
    EXPECT_TRUE(log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, std::vector<std::string>{"A:1042"});

    // A window gone before its posted message arrives gets nothing, and its
    // handle stays dead even when a new window takes its place in memory.
    log.clear();
    EXPECT_TRUE(post_message(ha, UM_SIM_CYCLE, 0, 0));
    mdi_destroy(ha);
    QCoreApplication::processEvents();
    // B logs to the same vector as A, so the empty log below also shows that the old handle did
    // not lead to B. Sending to a dead handle answers 0, and posting to it reports false.
    auto* b = new LogWindow("B", &log);
    mdi_create(frame->mdi_client(), b, QStringLiteral("B"));
    EXPECT_EQ(send_message(ha, UM_SIM_CYCLE, 0, 0), 0);
    EXPECT_FALSE(post_message(ha, UM_SIM_CYCLE, 0, 0));
    EXPECT_EQ(OrbWindow::from_handle(ha), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(send_message(nullptr, UM_SIM_CYCLE, 0, 0), 0);
}

// A window that destroys itself while it handles a message, as editors do
// when their variable goes away.
class SelfClosing : public OrbWindow {
  public:
    // The counter belongs to the test and has to outlive the window, as it is read after the
    // window is gone.
    explicit SelfClosing(int* destroyed) : destroyed_(destroyed) {}
    MsgResult on_message(std::uint32_t msg, WParam, LParam) override {
        if (msg == UM_VARIABLE_DELETING) {
            // This runs with on_message still on the stack, so the object must survive until the
            // return. It holds because mdi_destroy only detaches the window here and leaves the
            // deletion to the event loop.
            mdi_destroy(handle());
            return 1;
        }
        return 0;
    }
    void on_destroy() override { ++*destroyed_; }

  private:
    int* destroyed_;
};

TEST_F(PlatformTest, AWindowMayDestroyItselfInsideItsOwnMessage) {
    int destroyed = 0;
    auto* w = new SelfClosing(&destroyed);
    const Window h = mdi_create(frame->mdi_client(), w, QStringLiteral("S"));
    // A QPointer becomes null when its object is deleted, which lets the test tell a detached
    // frame from a deleted one.
    QPointer<QMdiSubWindow> sub = w->mdi_frame();
    EXPECT_EQ(send_message(h, UM_VARIABLE_DELETING, 0, 0), 1);
    // Detached at once, deleted by the event loop.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(OrbWindow::from_handle(h), nullptr);
    // Delivers the deferred deletions and no other kind of event. The count is checked again
    // afterwards because the deletion must not call on_destroy a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PlatformTest, ClosingAChildByItsFrameDetachesIt) {
    int destroyed = 0;
    auto* w = new SelfClosing(&destroyed);
    mdi_create(frame->mdi_client(), w, QStringLiteral("S"));
    // The same path as the user closing the child: on_destroy has run by the time close() returns,
    // without any call of mdi_destroy by the test.
    w->mdi_frame()->close();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PlatformTest, FocusAndIconicStateFollowTheWidgets) {
    frame->show();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // frame must be active before any focus is checked.
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    std::vector<std::string> log;
    auto* a = new LogWindow("A", &log);
    auto* edit = new QLineEdit(a);
    // The proxy passes the focus on to the line edit, so get_focus has to find its way from the
    // control to the window around it.
    a->setFocusProxy(edit);
    const Window ha = mdi_create(frame->mdi_client(), a, QStringLiteral("A"));
    set_focus(ha);
    // The focus is on a control inside the window; the window is reported.
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(get_focus(), ha);

    EXPECT_FALSE(is_iconic(ha));
    a->mdi_frame()->showMinimized();
    EXPECT_TRUE(is_iconic(ha));
    EXPECT_FALSE(is_iconic(frame->handle()));
    frame->showMinimized();
    EXPECT_TRUE(is_iconic(frame->handle()));
}

TEST_F(PlatformTest, BoxesWithoutAnOwnerBelongToTheFrame) {
    EXPECT_EQ(frame_window(), frame->handle());
    message_box(nullptr, "Info", "Orbweaver", MB_OK);
    // A handle that belongs to no window is treated like a null owner: both boxes end up on the
    // frame's central widget.
    message_box(fake_window(12345), "Info", "Orbweaver", MB_OK);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, frame->centralWidget());
    EXPECT_EQ(boxes[1].owner, frame->centralWidget());
}

TEST(SingleInstanceTest, ASecondStartHandsItsProjectToTheFirst) {
    // A fresh random name keeps the test clear of a running program and of other test runs.
    const QString name =
        QStringLiteral("orbweaver-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first;
    ASSERT_TRUE(first.claim(name, QString()));
    QSignalSpy spy(&first, &SingleInstance::activation_requested);
    SingleInstance second;
    EXPECT_FALSE(second.claim(name, QStringLiteral("/tmp/TANK.fp")));
    // The path reaches the first instance through the event loop, so the test waits up to two
    // seconds. It must stop here on failure, since the next line indexes the recorded signal.
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("/tmp/TANK.fp"));
    // With the user id in the name, two users on one machine do not take each other for the first
    // instance.
    EXPECT_TRUE(single_instance_name().contains(QString::number(getuid())));
}

}  // namespace
