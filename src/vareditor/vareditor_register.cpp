#include "vareditor/vareditor_register.h"

#include "shell/window_kinds.h"

void vareditor_register(WindowKinds&) {}
