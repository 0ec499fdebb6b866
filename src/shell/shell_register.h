#pragma once
// The shell's own entries in the registry of window kinds: "&C-Quelltext..."
// (14), "&DLL Verwaltung" (80) and the dialog "Datenquelle" the variable
// dialog opens.

struct WindowKinds;

void shell_register(WindowKinds& kinds);
