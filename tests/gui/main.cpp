// The GUI test program: GoogleTest inside one QApplication, offscreen unless
// the caller chose a platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Each test starts with the mouse as a program of its own would, whichever
// test ran before it:
// - no button held: QTest's double click on a widget sends the double-click
//   event with the button down and no release after it, and the button would
//   stay held, for QTest and for the application, in every later test, which
//   then sees its mouse moves as drags, its right clicks with the left button
//   pressed and its edits never finished;
// - the cursor where it was at the start: a test's mouse move to where an
//   earlier test left the cursor would move nothing and send no event.
class ResetTheMouse : public ::testing::EmptyTestEventListener {
  public:
    explicit ResetTheMouse(QPoint start) : start_(start) {}

  private:
    class Sink : public QWidget {
        void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    };

    void OnTestStart(const ::testing::TestInfo&) override {
        Sink sink;
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if ((QApplication::mouseButtons() | QTestPrivate::qtestMouseButtons) & b) {
                QTest::mouseRelease(&sink, b);
            }
        }
        if (QCursor::pos() != start_) {
            QCursor::setPos(start_);
        }
    }

    QPoint start_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Settings of the tests never touch the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetTheMouse(QCursor::pos()));
    return RUN_ALL_TESTS();
}
