#include "shell/menus.h"

#include <QAction>
#include <QMenu>
#include <cstring>

#include "shell/frame.h"
#include "shell/window_kinds.h"

namespace {

PopupDef file_popup() {
    return {"&Datei",
            {{CMD_NEW, "&Neues Projekt"},
             {CMD_OPEN, "Ö&ffnen..."},
             {CMD_SAVE, "&Speichern"},
             {CMD_SAVE_AS, "Speichern &unter..."},
             {0, nullptr},
             {CMD_C_SOURCE, "&C-Quelltext..."},
             {0, nullptr},
             {CMD_PRINT, "&Drucken..."},
             {0, nullptr},
             {CMD_EXIT, "&Beenden"}}};
}

PopupDef simulator_popup() {
    return {"&Simulator",
            {{CMD_SIM_START, "&Start"},
             {CMD_SIM_STOP, "S&top"},
             {0, nullptr},
             {CMD_RECORDER, "&Datenschreiber"},
             {CMD_GENERATOR, "Daten&generator"}}};
}

PopupDef options_popup(int command, const char* text) {
    return {"&Optionen", {{command, text}}};
}

PopupDef window_popup() {
    return {"&Fenster",
            {{CMD_CASCADE, "Über&lappend"},
             {CMD_TILE, "&Nebeneinander"},
             {CMD_ARRANGE, "&Symbole anorden"}}};
}

PopupDef help_popup() {
    return {"&Hilfe", {{CMD_ABOUT, "Info übe&r ORB..."}}};
}

std::vector<MenuItemDef> operator_items() {
    return {{CMD_DRAW_AND, "&Und"},
            {CMD_DRAW_OR, "&Oder"},
            {CMD_DRAW_AVERAGE, "&Durchschnitt"},
            {CMD_DRAW_PRODUCT, "&Produkt"},
            {CMD_DRAW_SUM, "&Summe"},
            {CMD_DRAW_GAMMA, "&Gamma"},
            {CMD_DRAW_WEIGHTING, "&Gewichtung"}};
}

// Datei, Simulator, Optionen (80), Fenster, Hilfe, with one extra popup
// after Datei when given.
MenuDef standard_menu(MenuKind kind, const char* name, const PopupDef* extra) {
    // The three indexes start as placeholders and are set below as each popup is added.
    MenuDef def{kind, name, {file_popup()}, 0, 0, 0};
    if (extra) {
        def.popups.push_back(*extra);
    }
    // Each index is the list size just before its popup is pushed, so an extra popup shifts them
    // all by one. Without one, Simulator is 1, Optionen 2 and Fenster 3; with one they are 2, 3
    // and 4.
    def.simulator_popup = static_cast<int>(def.popups.size());
    def.popups.push_back(simulator_popup());
    def.options_popup = static_cast<int>(def.popups.size());
    def.popups.push_back(options_popup(CMD_DLLS, "&DLL Verwaltung"));
    def.window_popup = static_cast<int>(def.popups.size());
    def.popups.push_back(window_popup());
    def.popups.push_back(help_popup());
    return def;
}

std::vector<MenuDef> build_definitions() {
    std::vector<MenuDef> defs;
    // The frame's own menu: no simulator and no options; the window list
    // goes into "&Datei".
    defs.push_back({MenuKind::Init,
                    "ORBInit",
                    {{"&Datei",
                      {{CMD_NEW, "&Neues Projekt"},
                       {CMD_OPEN, "Ö&ffnen..."},
                       {0, nullptr},
                       {CMD_PRINT, "&Drucken..."},
                       {0, nullptr},
                       {CMD_EXIT, "&Beenden"}}},
                     help_popup()},
                    0,
                    -1,
                    -1});

    const PopupDef net_draw{"&Zeichnen",
                            {{CMD_DRAW_VARIABLE, "&Variable"},
                             {CMD_DRAW_RULE_SET, "&Regelmenge"},
                             {CMD_DRAW_CONNECTION, "&Verbindung"}}};
    defs.push_back(standard_menu(MenuKind::RuleNet, "ORBRuleNet", &net_draw));

    PopupDef plan_draw{"&Zeichnen", operator_items()};
    plan_draw.items.push_back({CMD_DRAW_CONNECTION, "&Verbindung"});
    plan_draw.items.push_back({0, nullptr});
    plan_draw.items.push_back({CMD_DRAW_PLACE, "Pla&zieren"});
    defs.push_back(standard_menu(MenuKind::Rule, "ORBRule", &plan_draw));

    const PopupDef matrix_draw{"&Zeichnen", operator_items()};
    defs.push_back(standard_menu(MenuKind::RuleMat, "ORBRuleMat", &matrix_draw));

    MenuDef text = standard_menu(MenuKind::RuleText, "ORBRuleText", nullptr);
    text.popups[text.options_popup] = options_popup(CMD_FONT, "&Schriftart");
    defs.push_back(text);

    const PopupDef attributes{"&Attribute",
                              {{CMD_NEW_MEMBER, "&Neues Attribut..."},
                               {CMD_EDIT_MEMBER, "&Bearbeiten..."},
                               {0, nullptr},
                               {CMD_SORT_MEMBERS, "Attribute &sortieren"}}};
    defs.push_back(standard_menu(MenuKind::LingVar, "ORBLingVar", &attributes));

    defs.push_back(standard_menu(MenuKind::RuleTable, "ORBRuleTable", nullptr));
    defs.push_back(standard_menu(MenuKind::TimeSim, "ORBTimeSim", nullptr));
    defs.push_back(standard_menu(MenuKind::SimScope, "ORBSimScope", nullptr));
    return defs;
}

// A popup a registered item asks for in the menus of a project (those with
// a simulator popup), right after the popup it names, when the menu has
// none of its title.
void add_registered_popup(MenuSet& set, const MenuEntry& entry) {
    const QString title = QString::fromUtf8(entry.popup);
    if (!entry.popup_after || !set.simulator_popup) {
        return;
    }
    for (QMenu* popup : set.popups) {
        if (popup->title() == title) {
            return;
        }
    }
    for (qsizetype i = 0; i < set.popups.size(); ++i) {
        if (set.popups[i]->title() == QString::fromUtf8(entry.popup_after)) {
            auto* popup = new QMenu(title, set.popups[i]->parentWidget());
            set.popups.insert(i + 1, popup);
            return;
        }
    }
}

// The items registered commands bring beyond the table, into every popup
// of the title they name.
void add_registered_items(MenuSet& set, CommandActions& actions) {
    for (const auto& [command, kind] : window_kinds().commands) {
        for (const MenuEntry& entry : kind.menu) {
            if (entry.menu && std::strcmp(entry.menu, set.def->name) != 0) {
                continue;
            }
            add_registered_popup(set, entry);
            for (QMenu* popup : set.popups) {
                if (popup->title() != QString::fromUtf8(entry.popup)) {
                    continue;
                }
                QAction* action = actions.action(command, entry.label);
                const QList<QAction*> items = popup->actions();
                if (entry.position >= 0 && entry.position < items.size()) {
                    popup->insertAction(items[entry.position], action);
                } else {
                    popup->addAction(action);
                }
            }
        }
    }
}

}  // namespace

const std::vector<MenuDef>& menu_definitions() {
    // The list lives until the program ends, which lets each MenuSet keep a plain pointer to its
    // definition.
    static const std::vector<MenuDef> defs = build_definitions();
    return defs;
}

const MenuDef& menu_definition(MenuKind kind) {
    return menu_definitions()[static_cast<std::size_t>(kind)];
}

QAction* CommandActions::action(int command, const char* text) {
    QAction*& slot = actions_[command];
    if (!slot) {
        QString label = QString::fromUtf8(text);
        if (const QKeySequence keys = command_shortcut(command); !keys.isEmpty()) {
            label += QStringLiteral("\t") + shortcut_text(keys);
        }
        slot = new QAction(label, owner_);
        slot->setData(command);
        QObject::connect(slot, &QAction::triggered, owner_, [this, command] {
            if (run_) {
                run_(command);
            }
        });
    }
    return slot;
}

QAction* CommandActions::find(int command) const {
    // Uses find instead of the index operator, which would add a null entry for an unknown
    // command.
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

std::unique_ptr<MenuSet> menu_build(const MenuDef& def, QWidget* parent, CommandActions& actions) {
    auto set = std::make_unique<MenuSet>();
    set->def = &def;
    for (const auto& p : def.popups) {
        auto* popup = new QMenu(QString::fromUtf8(p.title), parent);
        for (const auto& item : p.items) {
            if (item.command == 0) {
                popup->addSeparator();
            } else {
                popup->addAction(actions.action(item.command, item.text));
            }
        }
        set->popups.push_back(popup);
    }
    set->window_popup = set->popups.value(def.window_popup);
    set->simulator_popup =
        def.simulator_popup >= 0 ? set->popups.value(def.simulator_popup) : nullptr;
    set->options_popup = def.options_popup >= 0 ? set->popups.value(def.options_popup) : nullptr;
    add_registered_items(*set, actions);
    return set;
}

int action_command(const QAction* action) {
    if (!action || action->isSeparator()) {
        return 0;
    }
    bool ok = false;
    // An action without a number in its data makes toInt clear ok and so counts as command 0, the
    // same as a separator.
    const int command = action->data().toInt(&ok);
    return ok ? command : 0;
}

QAction* menu_find_command(const QMenu* popup, int command) {
    if (!popup) {
        return nullptr;
    }
    for (QAction* a : popup->actions()) {
        // Separators answer 0, so a search for command 0 would return the first separator rather
        // than null.
        if (action_command(a) == command) {
            return a;
        }
    }
    return nullptr;
}

void menu_check_command(QMenu* popup, int command, bool checked) {
    if (QAction* a = menu_find_command(popup, command)) {
        // A check mark shows only on a checkable action. Removing the mark leaves the action
        // checkable, and Qt toggles such an action whenever the user picks it, so the mark has to
        // be set again from the real state.
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void check_tool_item(MenuKind menu, int command, bool checked) {
    Frame* frame = main_frame();
    if (!frame) {
        return;
    }
    for (QMenu* popup : frame->menu(menu)->popups) {
        menu_check_command(popup, command, checked);
    }
}

const std::vector<ShortcutDef>& shortcut_table() {
    static const std::vector<ShortcutDef> table = {
        {QKeySequence(Qt::SHIFT | Qt::Key_F4), CMD_TILE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F5), CMD_CASCADE},
        {QKeySequence(Qt::Key_F12), CMD_SAVE_AS},
        {QKeySequence(Qt::SHIFT | Qt::Key_F12), CMD_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), CMD_PRINT},
    };
    return table;
}

std::vector<ShortcutDef> command_shortcuts() {
    std::vector<ShortcutDef> all = shortcut_table();
    for (const auto& [command, kind] : window_kinds().commands) {
        if (!kind.shortcut.isEmpty()) {
            all.push_back({kind.shortcut, command});
        }
    }
    return all;
}

QKeySequence command_shortcut(int command) {
    for (const ShortcutDef& s : command_shortcuts()) {
        if (s.command == command) {
            return s.keys;
        }
    }
    return {};
}

QString shortcut_text(const QKeySequence& keys) {
    if (keys.isEmpty()) {
        return {};
    }
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ControlModifier) {
        text += QStringLiteral("STRG+");
    }
    if (modifiers & Qt::AltModifier) {
        text += QStringLiteral("ALT+");
    }
    if (modifiers & Qt::ShiftModifier) {
        text += QStringLiteral("UMSCHALT+");
    }
    return text + QKeySequence(combination.key()).toString(QKeySequence::PortableText);
}
