#pragma once
// The command numbers of the drawing tools, in the menu "&Zeichnen" of the
// rule net, the network plan and the rule matrix. The shell's list of
// commands (shell/commands.h) includes them; the pieces that draw a tool's
// sign and cursor need them without the shell.

constexpr int CMD_DRAW_VARIABLE = 40;
constexpr int CMD_DRAW_RULE_SET = 41;
constexpr int CMD_DRAW_CONNECTION = 42;
constexpr int CMD_DRAW_AND = 43;
constexpr int CMD_DRAW_OR = 44;
constexpr int CMD_DRAW_AVERAGE = 45;
constexpr int CMD_DRAW_PRODUCT = 46;
constexpr int CMD_DRAW_SUM = 47;
constexpr int CMD_DRAW_GAMMA = 48;
constexpr int CMD_DRAW_WEIGHTING = 49;
constexpr int CMD_DRAW_PLACE = 50;
