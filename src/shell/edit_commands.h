#pragma once
// "&Bearbeiten": "&Rückgängig\tSTRG+Z" (24) and "&Wiederherstellen\tSTRG+Y"
// (25, also Strg+Umschalt+Z as 26) on the frame's undo history
// (edit_history.h); each item names what it takes back or brings again and
// is greyed when there is nothing.

struct WindowKinds;

void edit_commands_register(WindowKinds& kinds);
