#pragma once
// Layouts computed from the model alone, in pixels of a character cell
// (cw, ch): the automatic placement of a rule set's nodes in the network plan
// ("Pla&zieren") and a first arrangement of the rule net's symbols. The
// editors move the windows; these only write the positions into the records.

#include <cstdint>

struct RuleSet;
struct Project;

// The character cell the files made without a window use.
constexpr int kLayoutCharWidth = 8;
constexpr int kLayoutCharHeight = 16;

// Grid cells of the automatic placement: col = the column (input attributes
// 0, each operator one column right of its deepest operator input, output
// attributes in the column after the last operator's, at least 2), row =
// the row (operators centred between the rows of their inputs). Every
// node's inputs and outputs are sorted by (row, col) afterwards. A null rule
// set is ignored.
void place_node_cells(RuleSet* rule_set);

// The automatic placement: place_node_cells, then every cell becomes the
// pixel position of the node's window (x = cw * 4 in column 0, else
// cw * (9 * col + 21); y = ch * (4 * row + 2) minus half the box height,
// and ch / 4 less for attribute nodes). A node without a window counts with
// the size its window would have (attribute 22 cw x 3 ch, operator 5 cw or,
// for a weighting, 7 cw x 2 ch).
void place_nodes(RuleSet* rule_set, int cw, int ch);

// Places the rule net's symbols by the flow of the rules: input variables in
// the left column, then each rule set one column right of the variables it
// reads, its outputs one column further; each column is stacked from the
// top and centred on the tallest. Variables of no rule set stand with the
// inputs; rule sets caught in a cycle and their outputs stand at the right.
void place_rule_net(Project* project, int cw, int ch);
