#pragma once
// Printing's entry in the registry of window kinds: the print command
// ("&Drucken...") with its dialog and job.

struct WindowKinds;

void printing_register(WindowKinds& kinds);
