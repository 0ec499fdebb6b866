#include "shell/qt_platform.h"

#include <QApplication>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>

#include "platform/message_box.h"
#include "shell/orb_window.h"
#include "widgets/dialog_size.h"

MsgResult QtPlatform::send_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) {
    return OrbWindow::deliver(window, msg, wparam, lparam);
}

// True means queued, not handled. The parameters are copied as they are, so whatever they point to
// must still exist when the event loop runs the call.
bool QtPlatform::post_message(Window window, std::uint32_t msg, WParam wparam, LParam lparam) {
    if (!OrbWindow::from_handle(window)) {
        return false;
    }
    // The handle, not the pointer, travels: deliver() looks it up again.
    QMetaObject::invokeMethod(
        qApp, [=] { OrbWindow::deliver(window, msg, wparam, lparam); }, Qt::QueuedConnection);
    return true;
}

QWidget* platform_widget(Window window) {
    if (OrbWindow* w = OrbWindow::from_handle(window)) {
        return w;
    }
    if (OrbWindow* frame = OrbWindow::from_handle(frame_window())) {
        return frame;
    }
    return nullptr;
}

QMessageBox* make_message_box(QWidget* owner, const QString& text, const QString& caption,
                              std::uint32_t style) {
    auto* box = new QMessageBox(owner ? owner->window() : nullptr);
    box->setWindowTitle(caption);
    box->setText(text);
    switch (style & MB_ICONMASK) {
        case MB_ICONSTOP:
            box->setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box->setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box->setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            box->setIcon(QMessageBox::NoIcon);
            break;
    }
    QList<QMessageBox::StandardButton> buttons;
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {QMessageBox::Ok, QMessageBox::Cancel};
            break;
        case MB_YESNOCANCEL:
            buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
            break;
        case MB_YESNO:
            buttons = {QMessageBox::Yes, QMessageBox::No};
            break;
        default:
            buttons = {QMessageBox::Ok};
            break;
    }
    for (auto b : buttons) {
        box->addButton(b);
    }
    const bool second = (style & MB_DEFMASK) == MB_DEFBUTTON2 && buttons.size() > 1;
    box->setDefaultButton(buttons[second ? 1 : 0]);
    if (buttons.contains(QMessageBox::Cancel)) {
        box->setEscapeButton(QMessageBox::Cancel);
    }
    // The box sizes itself from its text and allows its caption far less
    // room than a title bar takes: a row across its grid keeps the caption
    // whole. (Changing the box's text or icon later makes a new grid.)
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(caption_width(box), 0, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    return box;
}

namespace {

int answer_of(int button, std::uint32_t style) {
    switch (button) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        // Reached when exec() returns something other than the four buttons offered here.
        default:
            return message_box_default_answer(style);
    }
}

}  // namespace

int QtPlatform::message_box(Window owner, const std::string& text, const std::string& caption,
                            std::uint32_t style) {
    QWidget* parent = platform_widget(owner);
    const QString qtext = QString::fromStdString(text);
    const QString qcaption = QString::fromStdString(caption);
    // Tested before a box is built, so a scripted run creates no widget. The answer is returned as
    // given, without going through answer_of().
    if (answerer) {
        return answerer({parent, qtext, qcaption, style});
    }
    QMessageBox* box = make_message_box(parent, qtext, qcaption, style);
    // exec() runs an event loop of its own, so messages posted earlier can be delivered while the
    // box is open.
    const int button = box->exec();
    delete box;
    return answer_of(button, style);
}

Window QtPlatform::get_focus() {
    // The focus is often on a control inside a window, so the search climbs from there to the
    // nearest OrbWindow.
    OrbWindow* w = OrbWindow::enclosing(QApplication::focusWidget());
    return w ? w->handle() : nullptr;
}

void QtPlatform::set_focus(Window window) {
    if (OrbWindow* w = OrbWindow::from_handle(window)) {
        w->setFocus(Qt::OtherFocusReason);
    }
}

bool QtPlatform::is_iconic(Window window) {
    OrbWindow* w = OrbWindow::from_handle(window);
    if (!w) {
        return false;
    }
    // An MDI child is minimized through its sub-window; for other windows the top-level window
    // decides.
    if (QMdiSubWindow* sub = w->mdi_frame()) {
        return sub->isMinimized();
    }
    return w->window()->isMinimized();
}

void QtPlatform::message_beep() {
    ++beeps;
    if (!answerer) {
        QApplication::beep();
    }
}
