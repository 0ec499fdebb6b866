// "&Hilfe": "&Inhalt" opens the help window on its contents, F1 on the page
// of the active window; every page links back and every link resolves.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>

#include "frame_fixture.h"
#include "shell/commands.h"
#include "shell/help_window.h"
#include "shell/mdi.h"
#include "shell/menus.h"
#include "shell/shell_register.h"
#include "shell/window_kinds.h"

namespace {

class HelpTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        shell_register(kinds.kinds());
        frame->update_command_states();
        frame->resize(800, 600);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    HelpWindow* help() const { return frame->findChild<HelpWindow*>(); }

    ScopedWindowKinds kinds;
    std::vector<std::string> log;
};

TEST_F(HelpTest, ContentsFromTheMenuAndTheActiveWindowsPageByF1) {
    // A menu built after the registration (the start menu came before).
    QMenu* popup = frame->menu(MenuKind::LingVar)->popups.back();
    ASSERT_EQ(popup->title(), QStringLiteral("&Hilfe"));
    QAction* item = menu_find_command(popup, CMD_HELP);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Inhalt"));
    item->trigger();
    ASSERT_NE(help(), nullptr);
    EXPECT_TRUE(help()->isVisible());
    EXPECT_EQ(help()->windowTitle(), QStringLiteral("Orbweaver – Hilfe"));
    EXPECT_EQ(help()->browser()->source().toString(), QStringLiteral("index.html"));
    EXPECT_TRUE(help()->browser()->toPlainText().contains(QStringLiteral("Die Regelsprache")));
    help()->hide();

    struct Case {
        MenuKind menu;
        const char* page;
    };
    const Case cases[] = {
        {MenuKind::RuleNet, "fenster.html#regelnetz"},
        {MenuKind::LingVar, "fenster.html#variable"},
        {MenuKind::RuleText, "regeln.html"},
        {MenuKind::RuleMat, "fenster.html#regelmenge"},
        {MenuKind::TimeSim, "fenster.html#simulation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        auto* w = new LogWindow("w", &log, c.menu);
        mdi_create(frame->mdi_client(), w, QStringLiteral("w"), QSize(200, 150));
        frame->mdi_client()->setActiveSubWindow(w->mdi_frame());
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), Qt::Key_F1);
        ASSERT_NE(help(), nullptr);
        EXPECT_EQ(help()->browser()->source().toString(), QString::fromUtf8(c.page));
        mdi_destroy(w->handle());
    }
}

TEST_F(HelpTest, EveryPageIsThereAndLinksBack) {
    for (const char* page :
         {"index.html", "fenster.html", "regeln.html", "cli.html", "dateien.html"}) {
        SCOPED_TRACE(page);
        HelpWindow* h = show_help(frame.get(), QString::fromUtf8(page));
        EXPECT_FALSE(h->browser()->toPlainText().trimmed().isEmpty());
        if (std::string(page) != "index.html") {
            EXPECT_TRUE(h->browser()->toHtml().contains(QStringLiteral("index.html")));
        }
    }
}

}  // namespace
