#pragma once
// The rule editors' entry in the registry of window kinds: the views of a
// rule set (rule_set_views, by edit_mode) and the rule-set dialog.

struct WindowKinds;

void ruleeditors_register(WindowKinds& kinds);
