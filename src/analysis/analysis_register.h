#pragma once
// The analysis windows' commands in "&Simulator": "&Prüfen" (the checking
// window) and "&Kennfeld" (the control surface).

struct WindowKinds;

void analysis_register(WindowKinds& kinds);
