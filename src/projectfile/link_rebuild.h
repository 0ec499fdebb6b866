#pragma once
// The derived links of a project read from a file: what the model keeps
// twice (an attribute node's inputs, every node's outputs) is not stored,
// so the reader makes it again from the stored half.

struct Project;

// For every attribute M of a variable and every rule set R that writes the
// variable (as often as the variable names R): the sources of M in R become
// inputs of M's node in R when missing; then every node of R becomes an
// output of each of its inputs when missing; then the input and output
// lists of R's nodes are sorted stably by (row, col). False when R has no
// node for M or a list cannot grow (memory); the lists are then partly made
// and the caller frees the project. The operators' inputs and the
// attributes' sources must be read already.
bool link_rebuild(Project* project);
