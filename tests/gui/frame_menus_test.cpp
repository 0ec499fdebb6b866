// The menus of every window kind: popups, texts, command numbers, greyed
// items, the tool items of the simulator popup, and the accelerators.

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "frame_fixture.h"
#include "shell/menus.h"

namespace {

// One popup as "title|cmd text|cmd text|-|..." ("-" a separator).
using MenuText = std::vector<std::string>;

// Compares the menus the frame builds with tables of expected text, one row for each menu kind.
// describe() flattens a popup into a single string of command numbers, texts and separators, so
// titles, order and numbering are all checked by one comparison. The strings here are shared
// between rows because several kinds show the same popups. The other tests look at the frame's
// start state, at the keys that issue commands and at checking an item by its number.
const std::string kFile =
    "&Datei|10 &Neues Projekt|11 Ö&ffnen...|12 &Speichern\tUMSCHALT+F12|"
    "13 Speichern &unter...\tF12|-|14 &C-Quelltext...|-|15 &Drucken...\tSTRG+P|-|16 &Beenden";
const std::string kSim = "&Simulator|60 &Start|61 S&top|-|62 &Datenschreiber|64 Daten&generator";
const std::string kDll = "&Optionen|80 &DLL Verwaltung";
const std::string kWin =
    "&Fenster|21 Über&lappend\tUMSCHALT+F5|20 &Nebeneinander\tUMSCHALT+F4|22 &Symbole anorden";
const std::string kHelp = "&Hilfe|70 Info übe&r ORB...";
// Has no separator at the end, so the rule menu can append its two extra entries to it.
const std::string kOps =
    "&Zeichnen|43 &Und|44 &Oder|45 &Durchschnitt|46 &Produkt|47 &Summe|48 &Gamma|49 &Gewichtung";

// The two indexes count from 0 within popups. A simulator_popup of -1 says the menu has none; the
// window popup of the Init row is its file popup, index 0.
struct MenuCase {
    MenuKind kind;
    MenuText popups;
    int window_popup;
    int simulator_popup;
};

const std::vector<MenuCase> kMenus = {
    {MenuKind::Init,
     {"&Datei|10 &Neues Projekt|11 Ö&ffnen...|-|15 &Drucken...\tSTRG+P|-|16 &Beenden", kHelp},
     0,
     -1},
    {MenuKind::RuleNet,
     {kFile, "&Zeichnen|40 &Variable|41 &Regelmenge|42 &Verbindung", kSim, kDll, kWin, kHelp},
     4,
     2},
    {MenuKind::Rule,
     {kFile, kOps + "|42 &Verbindung|-|50 Pla&zieren", kSim, kDll, kWin, kHelp},
     4,
     2},
    {MenuKind::RuleMat, {kFile, kOps, kSim, kDll, kWin, kHelp}, 4, 2},
    {MenuKind::RuleText, {kFile, kSim, "&Optionen|82 &Schriftart", kWin, kHelp}, 3, 1},
    {MenuKind::LingVar,
     {kFile, "&Attribute|30 &Neues Attribut...|31 &Bearbeiten...|-|32 Attribute &sortieren", kSim,
      kDll, kWin, kHelp},
     4,
     2},
    {MenuKind::RuleTable, {kFile, kSim, kDll, kWin, kHelp}, 3, 1},
    {MenuKind::TimeSim, {kFile, kSim, kDll, kWin, kHelp}, 3, 1},
    {MenuKind::SimScope, {kFile, kSim, kDll, kWin, kHelp}, 3, 1},
};

// The commands expected to be enabled while no other window is registered. Others, such as 14 and
// 15, must be greyed then.
const std::set<int> kFrameCommands = {10, 11, 12, 13, 16, 20, 21, 22, 70};

std::string describe(const QMenu* popup) {
    std::string text = popup->title().toStdString();
    for (const QAction* a : popup->actions()) {
        text += "|";
        if (a->isSeparator()) {
            text += "-";
        } else {
            // The text keeps its "&" and the part after the tab, so mnemonics and the displayed
            // shortcuts are compared too.
            text += std::to_string(action_command(a)) + " " + a->text().toStdString();
        }
    }
    return text;
}

class MenuTest : public FrameFixture {};

TEST_F(MenuTest, EveryMenuHasItsPopupsTextsAndCommands) {
    // A menu kind added without a row in the table fails here instead of going untested.
    ASSERT_EQ(menu_definitions().size(), kMenus.size());
    for (const auto& expected : kMenus) {
        SCOPED_TRACE(menu_definition(expected.kind).name);
        MenuSet* set = frame->menu(expected.kind);
        ASSERT_NE(set, nullptr);
        MenuText actual;
        for (const QMenu* popup : set->popups) {
            actual.push_back(describe(popup));
        }
        EXPECT_EQ(actual, expected.popups);
        // Compares pointers: it must be the very popup shown in the menu, not another with the
        // same entries.
        EXPECT_EQ(set->window_popup, set->popups[expected.window_popup]);
        if (expected.simulator_popup < 0) {
            EXPECT_EQ(set->simulator_popup, nullptr);
        } else {
            EXPECT_EQ(set->simulator_popup, set->popups[expected.simulator_popup]);
        }
        // With nothing registered only the frame's own commands work.
        for (const QMenu* popup : set->popups) {
            for (const QAction* a : popup->actions()) {
                // Actions with command 0 are passed over, as they have no number to look up.
                if (const int cmd = action_command(a)) {
                    EXPECT_EQ(a->isEnabled(), kFrameCommands.count(cmd) == 1) << cmd;
                }
            }
        }
        // The menu bar shows exactly these popups once installed.
        frame->install_menu(expected.kind);
        QStringList bar;
        for (const QAction* a : frame->menuBar()->actions()) {
            bar << a->text();
        }
        QStringList titles;
        for (const QMenu* popup : set->popups) {
            titles << popup->title();
        }
        // The bar is compared as an ordered list, so a popup left over from the menu installed on
        // the pass before would fail as well.
        EXPECT_EQ(bar, titles);
    }
}

TEST_F(MenuTest, FrameStartsWithItsOwnMenu) {
    EXPECT_EQ(frame->installed_menu(), MenuKind::Init);
    // "[*]" is Qt's placeholder for the modified mark; windowTitle() returns it unexpanded.
    // Without it the title could not show the modified state.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver[*]"));
    EXPECT_FALSE(frame->isWindowModified());
}

// The icon is a resource of the shell's library, which reaches the program
// only when the shell asks for it.
TEST_F(MenuTest, FrameCarriesTheProgramIcon) {
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_FALSE(frame->windowIcon().availableSizes().isEmpty());
}

TEST_F(MenuTest, AcceleratorsIssueTheirCommands) {
    frame->show();
    QApplication::setActiveWindow(frame.get());
    // Shortcuts fire only in the active window, so the keys must wait until the frame is one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;
    };
    const Key keys[] = {
        {Qt::Key_F4, Qt::ShiftModifier, 20},  {Qt::Key_F5, Qt::ShiftModifier, 21},
        {Qt::Key_F12, Qt::NoModifier, 13},    {Qt::Key_F12, Qt::ShiftModifier, 12},
        {Qt::Key_P, Qt::ControlModifier, 15},
    };
    // Under every menu, since the keys belong to the frame.
    for (MenuKind menu : {MenuKind::Init, MenuKind::LingVar}) {
        frame->install_menu(menu);
        for (const Key& k : keys) {
            // A new spy for each key, so a count of one means that this key issued one command,
            // neither none nor two.
            QSignalSpy spy(frame.get(), &Frame::command_issued);
            // Sent to the MDI area, not to the frame, to show that the keys work from a child
            // widget.
            QTest::keyClick(static_cast<QWidget*>(frame->mdi_client()), k.key, k.modifiers);
            ASSERT_EQ(spy.count(), 1) << menu_definition(menu).name << " " << k.command;
            EXPECT_EQ(spy[0][0].toInt(), k.command);
        }
    }
}

TEST_F(MenuTest, ShortcutsAreWrittenAsTheMenusShowThemFromTheOneTable) {
    const struct {
        QKeySequence keys;
        const char* text;
    } cases[] = {
        {QKeySequence(Qt::SHIFT | Qt::Key_F12), "UMSCHALT+F12"},
        {QKeySequence(Qt::Key_F12), "F12"},
        {QKeySequence(Qt::CTRL | Qt::Key_P), "STRG+P"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), "STRG+UMSCHALT+A"},
        {QKeySequence(Qt::ALT | Qt::Key_F4), "ALT+F4"},
        {QKeySequence(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortcut_text(c.keys), QString::fromUtf8(c.text)) << c.text;
    }
    // Every item of every menu shows exactly its command's shortcut, so
    // the keys and the texts cannot drift apart.
    int shown = 0;
    for (const MenuDef& def : menu_definitions()) {
        for (QMenu* popup : frame->menu(def.kind)->popups) {
            for (QAction* a : popup->actions()) {
                const int cmd = action_command(a);
                if (cmd == 0 || cmd >= CMD_FIRST_CHILD) {
                    continue;
                }
                const QString text = a->text();
                const QString keys = text.contains('\t') ? text.section('\t', 1) : QString();
                EXPECT_EQ(keys, shortcut_text(command_shortcut(cmd))) << def.name << " " << cmd;
                shown += keys.isEmpty() ? 0 : 1;
            }
        }
    }
    EXPECT_GT(shown, 0);
}

TEST_F(MenuTest, ChecksAnItemByCommand) {
    QMenu* sim = frame->menu(MenuKind::Rule)->simulator_popup;
    menu_check_command(sim, 64, true);
    EXPECT_TRUE(menu_find_command(sim, 64)->isChecked());
    // A neighbour in the same popup has to stay unchecked: the call touches only the item with the
    // given number.
    EXPECT_FALSE(menu_find_command(sim, 62)->isChecked());
    menu_check_command(sim, 64, false);
    EXPECT_FALSE(menu_find_command(sim, 64)->isChecked());
    // A number the popup does not contain gives null, so callers must test the result before using
    // it.
    EXPECT_EQ(menu_find_command(sim, 99), nullptr);
}

}  // namespace
