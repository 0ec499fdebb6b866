#pragma once
// The menus of every window kind, built from one table. A window asks for
// its menu by name ("ORBInit", "ORBRuleNet", ...); every action carries its
// command number. Menu texts keep their "&" mnemonics, and an accelerator
// is written after a "\t" in the text as the menus have always shown it
// ("&Speichern\tUMSCHALT+F12"); the keys themselves are the frame's
// accelerator table, so they work whichever menu is installed.

#include <QKeySequence>
#include <QList>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

// Frame commands.
constexpr int CMD_NEW = 10;
constexpr int CMD_OPEN = 11;
constexpr int CMD_SAVE = 12;
constexpr int CMD_SAVE_AS = 13;
constexpr int CMD_C_SOURCE = 14;
constexpr int CMD_EXIT = 16;
constexpr int CMD_TILE = 20;
constexpr int CMD_CASCADE = 21;
constexpr int CMD_ARRANGE = 22;
constexpr int CMD_SIM_START = 60;
constexpr int CMD_SIM_STOP = 61;
constexpr int CMD_RECORDER = 62;
constexpr int CMD_GENERATOR = 64;
constexpr int CMD_ABOUT = 70;
constexpr int CMD_DLLS = 80;
constexpr int CMD_FONT = 82;
// The window list of the "&Fenster" popup: command 100 + the child's place.
constexpr int CMD_FIRST_CHILD = 100;

// One item: command 0 is a separator.
struct MenuItemDef {
    int command;
    const char* text;
};

struct PopupDef {
    const char* title;
    std::vector<MenuItemDef> items;
};

struct MenuDef {
    const char* name;
    std::vector<PopupDef> popups;
    int window_popup;     // the popup that lists the MDI children
    int simulator_popup;  // "&Simulator", -1 when the menu has none
    int options_popup;    // "&Optionen", -1 when the menu has none
};

// Every menu of the system, ORBInit first.
const std::vector<MenuDef>& menu_definitions();
// The menu of that name, or null.
const MenuDef* menu_definition(const char* name);

// Commands that stay greyed until their features exist.
bool menu_command_greyed(int command);

// A built menu: its popups in order and the three popups taken from it.
struct MenuSet {
    const MenuDef* def;
    QList<QMenu*> popups;
    QMenu* window_popup;
    QMenu* simulator_popup;  // null when the menu has none
    QMenu* options_popup;    // null when the menu has none
};

// Builds a menu with `parent` as the owner of its popups. The simulator
// popup gets the tool-window items (tool_append_menu).
std::unique_ptr<MenuSet> menu_build(const MenuDef& def, QWidget* parent);

// The command number an action carries, 0 for a separator or a foreign
// action.
int action_command(const QAction* action);
// The first action of a popup with that command, or null.
QAction* menu_find_command(const QMenu* popup, int command);
// Puts or removes the check mark of a command's item in a popup.
void menu_check_command(QMenu* popup, int command, bool checked);

// The accelerator table "FuzzyAccel".
struct AccelDef {
    QKeySequence keys;
    int command;
};
const std::vector<AccelDef>& accelerator_table();
