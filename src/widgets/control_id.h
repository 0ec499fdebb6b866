#pragma once
// Controls of the dialogs and windows are named "id<N>" after their control
// id, so the windows and the tests find them by number.

#include <QString>
#include <QWidget>

inline QString control_name(int id) {
    return QStringLiteral("id%1").arg(id);
}

inline void set_control_id(QWidget* control, int id) {
    control->setObjectName(control_name(id));
}

// The child of `parent` with that control id, or null.
template <typename T = QWidget>
T* find_control(const QObject* parent, int id) {
    return parent->findChild<T*>(control_name(id));
}
