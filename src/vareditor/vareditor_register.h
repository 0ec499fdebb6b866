#pragma once
// The variable editor's entry in the registry of window kinds: the
// variable window (with its membership-function editor) and its dialogs.

struct WindowKinds;

void vareditor_register(WindowKinds& kinds);
