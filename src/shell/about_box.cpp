#include "shell/about_box.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/message_box.h"
#include "widgets/control_id.h"
#include "widgets/dialog_size.h"

#ifndef ORB_VERSION
// Applies only when the build defines no ORB_VERSION of its own. Such a definition must be a
// string literal, since it is joined to "Version " by literal concatenation.
#define ORB_VERSION "0.1.0"
#endif

const char* about_version_line() {
    return "Version " ORB_VERSION;
}

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QString::fromUtf8(kAppTitle));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8(kAppTitle), this);
    set_control_id(title, 101);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    auto* version = new QLabel(QString::fromUtf8(about_version_line()), this);
    set_control_id(version, 102);
    version->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, 1);
    ok->setDefault(true);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    fit_dialog(this);
}

void about_box(QWidget* owner) {
    AboutBox box(owner);
    box.exec();
}
