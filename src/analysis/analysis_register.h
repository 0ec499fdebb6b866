#pragma once
// The analysis windows' commands in "&Simulator": "&Prüfen" (the checking
// window), "&Kennfeld" (the control surface) and "&Regelaktivität" (the
// rules' firing grades).

struct WindowKinds;

void analysis_register(WindowKinds& kinds);
