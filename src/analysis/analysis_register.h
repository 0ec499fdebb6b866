#pragma once
// The checking window's command: "&Prüfen" in "&Simulator".

struct WindowKinds;

void analysis_register(WindowKinds& kinds);
