#pragma once
// Process-wide state of the workbench shell.

// The application font's average character width and height in pixels,
// measured once by the frame; every window lays its controls out in these
// units.
extern int char_width;
extern int char_height;

// 1 while the simulator runs: set by UM_SIM_STARTED, cleared by
// UM_SIM_STOPPED and the command "S&top". Closing the frame is refused
// while it is set.
extern int sim_running;

// The version the windows were written against (major * 256 + minor);
// above 777 means the features of 3.1 and later are there, which they are.
constexpr int windows_version = 0x030A;
