#pragma once
// Process-wide state of the workbench shell.

#include "widgets/char_units.h"

// 1 while the simulator runs: set by UM_SIM_STARTED, cleared by
// UM_SIM_STOPPED and the command "S&top". Closing the frame is refused
// while it is set.
extern int sim_running;

// The version the windows were written against (major * 256 + minor);
// above 777 means the features of 3.1 and later are there, which they are.
constexpr int windows_version = 0x030A;
