// "&Prüfen": the findings of the open project in their window; a double
// click or Return on one opens what it is about, and a line left over from
// another project only brings the list up to date.

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "analysis/analysis_register.h"
#include "analysis/check_window.h"
#include "frame_fixture.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/project_file.h"
#include "ruleeditors/ruleeditors_register.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "vareditor/vareditor_register.h"

namespace {

class CheckWindowTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        vareditor_register(kinds.kinds());
        ruleeditors_register(kinds.kinds());
        analysis_register(kinds.kinds());
        frame->show();
    }

    // The window the menu item opens.
    CheckWindow* open_from_menu() {
        // The rule net's menu, as a project shows it (built with the
        // commands registered above).
        frame->install_menu(MenuKind::RuleNet);
        QAction* item = nullptr;
        for (const QAction* popup : frame->menuBar()->actions()) {
            if (popup->menu() && popup->text() == QStringLiteral("&Simulator")) {
                item = menu_find_command(popup->menu(), CMD_CHECK);
            }
        }
        EXPECT_NE(item, nullptr);
        if (!item) {
            return nullptr;
        }
        EXPECT_EQ(item->text(), QStringLiteral("&Prüfen"));
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        return open_check_window();
    }

    // A project whose rule 2 repeats rule 1.
    QString write_repeated_rule() {
        const QString path = tmp.filePath(QStringLiteral("doppelt.fp"));
        Project* p = project_create();
        project_new(p, "", "", "");
        Variable* a = builder::variable(p, "A", {}, 11, 0.0, 10.0);
        Member* lo = builder::member(a, "lo", {{0, 255}, {10, 0}});
        Variable* z = builder::variable(p, "Z", {}, 11, 0.0, 10.0);
        Member* zz = builder::member(z, "z", {{0, 0}, {10, 255}});
        RuleSet* r = builder::rule_set(p, "R", {a}, {z});
        builder::rule(r, OP_AND, {lo}, zz);
        builder::rule(r, OP_AND, {lo}, zz);
        builder::set_kinds(p);
        EXPECT_EQ(project_write(p, path.toLocal8Bit().constData()), 1);
        project_free(p);
        return path;
    }

    static void double_click(QListWidget* list, int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    ScopedWindowKinds kinds;
    QTemporaryDir tmp;
};

TEST_F(CheckWindowTest, ADoubleClickOnAnAttributeOpensItsVariable) {
    ASSERT_TRUE(frame->open_project_file(QStringLiteral(ORB_SOURCE_DIR "/examples/03-heating.fp")));
    CheckWindow* w = open_from_menu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Prüfen"));
    EXPECT_EQ(w->lines(), QStringList{QStringLiteral(
                              "Das Attribut \"outside mild\" wird von keiner Regel benutzt.")});
    Variable* outside = variable_find(frame->project()->variables, "outside");
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->window, nullptr);
    double_click(w->list(), 0);
    EXPECT_NE(outside->window, nullptr);
    // The menu again brings the same window back.
    EXPECT_EQ(open_check_window(), w);
}

TEST_F(CheckWindowTest, ReturnOnARuleOpensItsRuleSet) {
    ASSERT_TRUE(frame->open_project_file(write_repeated_rule()));
    CheckWindow* w = open_from_menu();
    ASSERT_NE(w, nullptr);
    const QStringList lines = w->lines();
    const int row = static_cast<int>(lines.indexOf(QStringLiteral(
        "Regel 2 der Regelmenge \"R\" wiederholt Regel 1: gleiche Bedingungen, gleiche Folgerung "
        "\"Z z\".")));
    ASSERT_GE(row, 0) << lines.join('\n').toStdString();
    RuleSet* r = static_cast<RuleSet*>(objlist_first(frame->project()->rule_sets));
    EXPECT_EQ(r->window, nullptr);
    w->list()->setFocus();
    w->list()->setCurrentRow(row);
    QTest::keyClick(w->list(), Qt::Key_Return);
    EXPECT_NE(r->window, nullptr);
}

TEST_F(CheckWindowTest, ALineOfAnotherProjectOnlyBringsTheListUpToDate) {
    ASSERT_TRUE(frame->open_project_file(write_repeated_rule()));
    CheckWindow* w = open_from_menu();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->lines().isEmpty());
    ASSERT_TRUE(frame->open_project_file(QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank.fp")));
    // The window outlives its project: a line of the old one is checked
    // against the new project before anything is opened.
    ASSERT_EQ(OrbWindow::from_handle(w->handle()), w);
    ASSERT_FALSE(w->lines().isEmpty());
    double_click(w->list(), 0);
    EXPECT_TRUE(w->lines().isEmpty());
    EXPECT_EQ(w->findChild<QLabel*>()->text(), QStringLiteral("Keine Befunde."));
    for (const RuleSet* r : objlist_items<RuleSet>(frame->project()->rule_sets)) {
        EXPECT_EQ(r->window, nullptr);
    }
}

}  // namespace
