#pragma once
// Plugs the simulation windows into the shell: the data recorder and the
// data generator as the two tools, and the frame commands "&Start" (60,
// opens the generator when needed and starts its run) and "S&top" (61,
// ends the run: the generator's timer stops with it).

struct WindowKinds;

void simwindows_register(WindowKinds& kinds);
