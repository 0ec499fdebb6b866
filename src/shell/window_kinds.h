#pragma once
// The one registry of window kinds. Every window and dialog that plugs into
// the shell is registered here, and the shell and the other windows open
// them only through it, so no folder needs to know which editor exists.
//
// The program fills the registry once at start, before the tools are
// initialised and the frame is built (app/main.cpp: one register call per
// GUI folder). A test installs a registry of its own with ScopedWindowKinds and
// gets the previous one back when the scope ends.
//
// Commands: a menu command is enabled exactly when something handles it —
// the frame itself, an entry of `commands` (a tool once its init
// succeeded), or the active MDI child (OrbWindow::handles_command). What is
// not registered stays greyed.
//
// A new kind of window, tool or dialog registers in its own folder's
// register function; neither the frame nor the menus change for it.

#include <array>
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

#include <QKeySequence>
#include <QString>

#include "platform/window.h"

class OrbWindow;
class QMdiArea;
class QWidget;
struct Project;
struct RuleSet;
struct Variable;

// A tool window (the data recorder 62, the data generator 64, ...): opened
// with the project's windows and closed with them, shown and hidden by its
// command. The window answers UM_TOOL_SHOW and UM_TOOL_ISVISIBLE, checks its
// item on UM_SIMMENU_INIT, hears the project's changes as the private
// messages of the tools (model/change_hub.h) and may subscribe to more; the
// shell closes it with OrbWindow::destroy.
struct ToolKind {
    // At start; false leaves the tool absent. Null counts as success.
    std::function<bool()> init;
    // At shutdown, after the window is closed. May be null.
    std::function<void()> exit;
    // A new window for the project, already placed in the MDI area; null on
    // failure. A tool without `open` is not registered.
    std::function<OrbWindow*(QMdiArea* client, Project* project)> open;

    explicit operator bool() const { return static_cast<bool>(open); }
};

// A menu item a command brings beyond the system's menus (menus.h): it goes
// into every popup with that title, at `position` among the popup's items
// (-1: at the end). The label keeps its "&" mnemonic; the menus add the
// text of the command's shortcut.
struct MenuEntry {
    const char* popup;
    const char* label;
    int position = -1;
    // In the menus of a project without a popup of that title: the popup
    // is made, right after the one titled so. Null: the item goes only
    // into popups the menu has.
    const char* popup_after = nullptr;
    // Only in the menu of that name ("ORBTimeSim": while a recorder is the
    // active window); null: in every menu.
    const char* menu = nullptr;
};

// Everything one command brings, registered under its number: what it runs,
// or the tool window it shows and hides, its menu items and shortcut
// beyond the system's, and its check mark.
struct CommandKind {
    using Run = std::function<MsgResult(QWidget* owner, Project* project)>;

    CommandKind() = default;
    // A command from a function of the frame and its project, or of nothing.
    template <typename F>
    requires std::is_invocable_v<F&, QWidget*, Project*> || std::is_invocable_v<F&> CommandKind(
        F f) {  // NOLINT: a plain function is a command
        if constexpr (std::is_invocable_v<F&, QWidget*, Project*>) {
            run = std::move(f);
        } else {
            run = [f = std::move(f)](QWidget*, Project*) mutable -> MsgResult { return f(); };
        }
    }

    // Runs the command for the frame (the owner of its dialogs) and the
    // frame's project; the result is the command's answer. Null for a tool.
    Run run;
    // The tool window the command shows and hides; its item is enabled
    // once the tool's init succeeded.
    ToolKind tool;
    std::vector<MenuEntry> menu;
    // Works whichever menu is installed; its text follows the label.
    QKeySequence shortcut;
    // The item's check mark, asked whenever a popup opens; null: none (a
    // tool's window checks its item itself).
    std::function<bool()> checked;
    // Whether the command can run now, asked with the items' states (a
    // popup opens, the active window changes); null: always.
    std::function<bool()> enabled;
    // The item's text as it is now ("&Rückgängig: Punkt verschieben"),
    // asked at the same times; null: the label of its entries.
    std::function<QString()> label;
};

// The number of rule-set views: edit_mode 1 network plan, 2 matrix, 3 text,
// 4 table.
constexpr int kRuleSetViewCount = 4;

struct WindowKinds {
    // The rule-net window of a project ("Regelmengenübersicht"), an MDI
    // child of `client`; null on failure. Unset: a project has no rule net.
    std::function<OrbWindow*(QMdiArea* client, Project* project)> rule_net;

    // The window of one variable, an MDI child of `client`; null on failure.
    // The window clears the variable's `window` when it is destroyed.
    std::function<OrbWindow*(QMdiArea* client, Project* project, Variable* variable)>
        variable_window;

    // The view of a rule set for each edit_mode (index edit_mode - 1); the
    // window clears the rule set's `window` when it is destroyed.
    std::array<std::function<OrbWindow*(QMdiArea* client, Project* project, RuleSet* rule_set)>,
               kRuleSetViewCount>
        rule_set_views;

    // The variable dialog of the rule net's gestures: a new variable of the
    // project (null on cancel; appended to the project's variables on OK),
    // an edit of one, and the edit of a copy just made ("Variable
    // kopieren", which needs a new name). True on OK.
    std::function<Variable*(QWidget* owner, Project* project)> new_variable;
    std::function<bool(QWidget* owner, Project* project, Variable* variable)> edit_variable;
    std::function<bool(QWidget* owner, Project* project, Variable* variable)> copy_variable;

    // The rule-set dialog "RULESET" of the rule net's gestures: a new rule
    // set ("Neue Regelmenge"; appended to the project's rule sets on OK,
    // null on cancel) and the edit of one ("Regelmenge bearbeiten"; true on
    // OK, the name and edit_mode may have changed).
    std::function<RuleSet*(QWidget* owner, Project* project)> new_ruleset_dialog;
    std::function<bool(QWidget* owner, Project* project, RuleSet* rule_set)> edit_ruleset_dialog;

    // The data source of one variable ("Datenquelle..."); 1 on OK.
    std::function<int(QWidget* owner, Variable* variable)> data_source_dialog;

    // The commands every feature brings (C source 14, print 15, simulator
    // start 60 and stop 61, the tools 62 and 64, the channel libraries 80,
    // ...), by number. The frame knows none of them: it runs, enables,
    // checks and lists what is registered here.
    std::map<int, CommandKind> commands;

    // The registered tools' commands, in order.
    std::vector<int> tool_commands() const;
    // The command's registration, or null.
    const CommandKind* command(int command) const;
};

// The installed registry (an empty one until something is installed).
WindowKinds& window_kinds();

// Installs a registry for the life of the scope and restores the previous
// one afterwards. The scope owns its registry.
class ScopedWindowKinds {
  public:
    explicit ScopedWindowKinds(WindowKinds kinds = {});
    ~ScopedWindowKinds();
    ScopedWindowKinds(const ScopedWindowKinds&) = delete;
    ScopedWindowKinds& operator=(const ScopedWindowKinds&) = delete;

    WindowKinds& kinds() { return kinds_; }

  private:
    WindowKinds kinds_;
    WindowKinds* previous_;
};

// Opens the window of a variable of the frame's project through the
// registry and stores its handle in the variable's `window`; a variable
// whose window is open gets it shown normally and brought to the front.
// False when no kind is registered, there is no frame, or creation failed.
bool open_variable_window(Variable* variable);

// The same for a rule set: the view of its edit_mode.
bool open_ruleset_window(RuleSet* rule_set);

// "Regelmenge: <name>", the MDI title of every rule-set view; the rule net
// sets it again after a rename.
QString ruleset_window_title(const RuleSet* rule_set);
