#pragma once
// Answers the modal dialogs a test opens: each entry runs on the next modal
// QDialog that comes up, from the event loop the dialog runs (so an entry
// may open a further dialog, which the next entry answers). A dialog left up
// with no entry to answer it is rejected and fails the test, so a test never
// hangs on a dialog it did not expect.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <deque>
#include <functional>

#include "widgets/control_id.h"

class DialogScript {
  public:
    using Entry = std::function<void(QDialog*)>;

    DialogScript() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    ~DialogScript() { EXPECT_TRUE(entries_.empty()) << entries_.size() << " dialogs never came"; }

    void then(Entry entry) { entries_.push_back(std::move(entry)); }

    // Common entries.
    static Entry fill(int id, const QString& text) {
        return [id, text](QDialog* d) { find_control<QLineEdit>(d, id)->setText(text); };
    }
    static Entry click(int id) {
        return [id](QDialog* d) { find_control<QAbstractButton>(d, id)->click(); };
    }
    // Types a name into a field and presses a button.
    static Entry answer(int field, const QString& text, int button) {
        return [field, text, button](QDialog* d) {
            find_control<QLineEdit>(d, field)->setText(text);
            find_control<QAbstractButton>(d, button)->click();
        };
    }

  private:
    void tick() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            idle_ = 0;
            return;
        }
        if (entries_.empty()) {
            if (++idle_ > 50) {
                ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
                dialog->reject();
            }
            return;
        }
        Entry entry = std::move(entries_.front());
        entries_.pop_front();
        // From a posted call, not from the timer: an entry that opens a
        // nested dialog must leave the timer free to answer it.
        timer_.stop();
        QMetaObject::invokeMethod(
            &timer_,
            [this, entry, dialog] {
                timer_.start();
                entry(dialog);
            },
            Qt::QueuedConnection);
    }

    QTimer timer_;
    std::deque<Entry> entries_;
    int idle_ = 0;
};
