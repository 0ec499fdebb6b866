#include "shell/help_window.h"

#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "shell/menus.h"

namespace {

QPointer<HelpWindow> the_help;

}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("ORBHelp"));
    setWindowTitle(QStringLiteral("Orbweaver – Hilfe"));
    browser_ = new QTextBrowser(this);
    browser_->setSearchPaths({QStringLiteral(":/help")});
    browser_->setOpenExternalLinks(false);
    auto* home = new QPushButton(QStringLiteral("&Inhalt"), this);
    auto* back = new QPushButton(QStringLiteral("&Zurück"), this);
    connect(home, &QPushButton::clicked, this, [this] { show_page(QStringLiteral("index.html")); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    back->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(home);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(560, 480);
}

void HelpWindow::show_page(const QString& page) {
    browser_->setSource(QUrl(page));
    show();
    raise();
    activateWindow();
}

QString help_page_for(MenuKind kind) {
    switch (kind) {
        case MenuKind::RuleNet:
            return QStringLiteral("fenster.html#regelnetz");
        case MenuKind::LingVar:
            return QStringLiteral("fenster.html#variable");
        case MenuKind::RuleText:
            return QStringLiteral("regeln.html");
        case MenuKind::Rule:
        case MenuKind::RuleMat:
        case MenuKind::RuleTable:
            return QStringLiteral("fenster.html#regelmenge");
        case MenuKind::TimeSim:
        case MenuKind::SimScope:
            return QStringLiteral("fenster.html#simulation");
        case MenuKind::Init:
            break;
    }
    return QStringLiteral("index.html");
}

HelpWindow* show_help(QWidget* owner, const QString& page) {
    if (!the_help) {
        the_help = new HelpWindow(owner ? owner->window() : nullptr);
    }
    the_help->show_page(page);
    return the_help;
}
