#pragma once
// The rule net's entry in the registry of window kinds.

struct WindowKinds;

// Fills `rule_net`.
void rulenet_register(WindowKinds& kinds);
