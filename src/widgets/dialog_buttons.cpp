#include "widgets/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "widgets/control_id.h"

QHBoxLayout* ok_cancel_row(QDialog* dialog, QPushButton** ok) {
    auto* ok_button = new QPushButton(QStringLiteral("OK"), dialog);
    set_control_id(ok_button, 1);
    ok_button->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    set_control_id(cancel, 2);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_button);
    row->addWidget(cancel);
    QObject::connect(ok_button, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (ok) {
        *ok = ok_button;
    }
    return row;
}
