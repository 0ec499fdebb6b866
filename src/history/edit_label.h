#pragma once
// The name of an edit that announced nothing but the modified mark, found
// by comparing the project before it with the project after it: the texts
// of the project dialog, a variable's defuzzification or data source, the
// place of a symbol in the rule net.

#include <string>

struct Project;

// `before` is a copy of the state before the edit, owned by the caller: the
// fields of the one kind that differs are taken over into it from `after`,
// and the name holds only when the two projects then write the same bytes.
// Empty when they differ in none of these kinds, in several, or in
// anything else as well.
std::string edit_label_between(Project* before, const Project* after);
