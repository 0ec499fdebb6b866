#pragma once
// Every menu command number of the workbench. The numbers are those of the
// menus and of WM_COMMAND between the windows; they never change.

#include "widgets/tool_commands.h"

// "&Datei"
constexpr int CMD_NEW = 10;
constexpr int CMD_OPEN = 11;
constexpr int CMD_SAVE = 12;
constexpr int CMD_SAVE_AS = 13;
constexpr int CMD_C_SOURCE = 14;
constexpr int CMD_PRINT = 15;
constexpr int CMD_EXIT = 16;
constexpr int CMD_IMPORT = 17;  // "&Importieren..." (shell/exchange_commands.h)
constexpr int CMD_EXPORT = 18;  // "&Exportieren..."

// "&Fenster"
constexpr int CMD_TILE = 20;
constexpr int CMD_CASCADE = 21;
constexpr int CMD_ARRANGE = 22;

// "&Bearbeiten" (shell/edit_commands.h): undo, redo and redo's other key
constexpr int CMD_UNDO = 24;
constexpr int CMD_REDO = 25;
constexpr int CMD_REDO_SHIFT = 26;

// "&Attribute" of the variable window
constexpr int CMD_NEW_MEMBER = 30;
constexpr int CMD_EDIT_MEMBER = 31;
constexpr int CMD_SORT_MEMBERS = 32;
constexpr int CMD_MEMBER_POINTS = 33;  // "&Punkte..." (vareditor/points_dialog.h)

// "&Zeichnen": the drawing tools 40 ... 50 (widgets/tool_commands.h)

// "&Simulator"
constexpr int CMD_SIM_START = 60;
constexpr int CMD_SIM_STOP = 61;
constexpr int CMD_RECORDER = 62;
constexpr int CMD_RECORDER_PIXEL = 63;  // "&1 Pixel je Schritt" (src/simwindows)
constexpr int CMD_GENERATOR = 64;
constexpr int CMD_RECORDER_WHOLE = 65;  // "&Ganzer Lauf" (src/simwindows)
constexpr int CMD_CHECK = 66;           // "&Prüfen" (src/analysis)
constexpr int CMD_SURFACE = 67;         // "&Kennfeld" (src/analysis)
constexpr int CMD_ACTIVITY = 68;        // "&Regelaktivität" (src/analysis)
constexpr int CMD_SHOW_ACTIVITY = 69;   // "Aktivität &zeigen" (src/ruleeditors)

// "&Hilfe"
constexpr int CMD_ABOUT = 70;
constexpr int CMD_HELP = 71;          // "&Inhalt"
constexpr int CMD_HELP_CONTEXT = 72;  // F1: the page of the active window

// "&Optionen"
constexpr int CMD_DLLS = 80;
constexpr int CMD_FONT = 82;

// The window list of "&Fenster": 100 + the child's place.
constexpr int CMD_FIRST_CHILD = 100;
