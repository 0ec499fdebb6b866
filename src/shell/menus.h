#pragma once
// The menus of every window kind, built from one table. A window names its
// menu by kind (MenuKind::LingVar is the menu "ORBLingVar"); every command
// has one QAction, shared by every menu that shows it, which carries its
// command number. Menu texts keep their "&" mnemonics; a command with a
// shortcut (the system's table, or its registration) shows it after a "\t"
// as the menus have always written it ("&Speichern\tUMSCHALT+F12"), and the
// frame makes the keys work whichever menu is installed, from the same
// table.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QWidget;

#include "shell/commands.h"

// One item: command 0 is a separator.
struct MenuItemDef {
    int command;
    const char* text;
};

struct PopupDef {
    const char* title;
    std::vector<MenuItemDef> items;
};

// The menus: ORBInit (the frame's own), ORBRuleNet, ORBRule, ORBRuleMat,
// ORBRuleText, ORBLingVar, ORBRuleTable, ORBTimeSim, ORBSimScope.
enum class MenuKind {
    Init,
    RuleNet,
    Rule,
    RuleMat,
    RuleText,
    LingVar,
    RuleTable,
    TimeSim,
    SimScope
};

struct MenuDef {
    MenuKind kind;
    const char* name;  // the menu's resource name, "ORBInit" ...
    std::vector<PopupDef> popups;
    int window_popup;     // the popup that lists the MDI children
    int simulator_popup;  // "&Simulator", -1 when the menu has none
    int options_popup;    // "&Optionen", -1 when the menu has none
};

// Every menu of the system, in the order of MenuKind.
const std::vector<MenuDef>& menu_definitions();
const MenuDef& menu_definition(MenuKind kind);

// The one action of every command, made on first use with the command's
// menu text and number; owned by `owner`. A triggered action calls
// `run` with its command once, however many menus show it.
class CommandActions {
  public:
    CommandActions(QObject* owner, std::function<void(int)> run)
        : owner_(owner), run_(std::move(run)) {}
    QAction* action(int command, const char* text);
    // The action of a command, or null when no menu has used it yet.
    QAction* find(int command) const;
    const std::map<int, QAction*>& all() const { return actions_; }

  private:
    QObject* owner_;
    std::function<void(int)> run_;
    std::map<int, QAction*> actions_;
};

// A built menu: its popups in order and the three popups taken from it.
struct MenuSet {
    const MenuDef* def;
    QList<QMenu*> popups;
    QMenu* window_popup;
    QMenu* simulator_popup;  // null when the menu has none
    QMenu* options_popup;    // null when the menu has none
};

// Builds a menu with `parent` as the owner of its popups, taking the items'
// actions from `actions`; the items registered commands bring
// (window_kinds.h, CommandKind::menu) go into the popups they name.
std::unique_ptr<MenuSet> menu_build(const MenuDef& def, QWidget* parent, CommandActions& actions);

// The command number an action carries, 0 for a separator or a foreign
// action.
int action_command(const QAction* action);
// The first action of a popup with that command, or null.
QAction* menu_find_command(const QMenu* popup, int command);
// Puts or removes the check mark of a command's item in a popup.
void menu_check_command(QMenu* popup, int command, bool checked);
// Puts or takes away the check mark of a tool's item in the frame's menu of
// that kind (the item's action is shared by every menu that shows the
// command). Nothing without a frame.
void check_tool_item(MenuKind menu, int command, bool checked);

// The shortcuts of the system's commands (the accelerator table
// "FuzzyAccel").
struct ShortcutDef {
    QKeySequence keys;
    int command;
};
const std::vector<ShortcutDef>& shortcut_table();
// Those and the shortcuts registered commands bring.
std::vector<ShortcutDef> command_shortcuts();
// The shortcut of a command, empty when it has none.
QKeySequence command_shortcut(int command);
// A shortcut as the menus write it: "UMSCHALT+F12", "STRG+P".
QString shortcut_text(const QKeySequence& keys);
