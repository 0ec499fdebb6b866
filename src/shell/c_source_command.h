#pragma once
// "&C-Quelltext..." (command 14): the file dialog in its C-source mode,
// offering the project's name in the project's folder, then the generated
// controller written there with its header beside it.

class Frame;
struct WindowKinds;

// Runs the command on the frame's project: 1 when the files were written,
// 0 without a project, on Cancel and after an error (shown by the
// generation).
int c_source_command(Frame* frame);

// Fills `commands[14]` of the registry.
void c_source_command_register(WindowKinds& kinds);
