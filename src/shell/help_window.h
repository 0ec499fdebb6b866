#pragma once
// "&Inhalt" of "&Hilfe": the help pages shipped with the program (qrc:/help)
// in a text browser of their own, one window for the whole program. F1
// opens the page of the active window.

#include <QString>
#include <QWidget>

class QTextBrowser;
enum class MenuKind;

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* owner);
    QTextBrowser* browser() const { return browser_; }
    // Shows `page` ("fenster.html#variable") and brings the window up.
    void show_page(const QString& page);

  private:
    QTextBrowser* browser_;
};

// The page about the windows with that menu: the rule net, a variable, a
// rule set view, the simulation windows; the contents otherwise.
QString help_page_for(MenuKind kind);

// Opens the help window (made on first use, owned by `owner`'s window) on
// `page`; returns it.
HelpWindow* show_help(QWidget* owner, const QString& page);
