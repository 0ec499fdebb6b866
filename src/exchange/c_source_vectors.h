#pragma once
// Test vectors for a generated C controller: rows of input values with the
// output grid indices the simulator gives for them, stepped one after the
// other from the project's state (as `eval --csv --index` steps). The
// generated program's `--check FILE` runs the same rows and stops at the
// first that differs, so a target build can show that it computes what
// the simulator computes.

#include <string>

struct Project;

// `rows` rows over the project's inputs: first every attribute's corner
// points (each point's grid value and its neighbours on the grid), the
// bounds and the middle of the range, then values spread over each range
// by a fixed pseudo-random sequence, some of them between grid points.
// The text is CSV: a header of the inputs and the final outputs (project
// order), then per row the inputs as "%.17g" and the outputs as grid
// indices. Steps `project` (the simulator must be initialised). False, with `*error` set, when a
// step fails or a name cannot stand in a CSV header (a comma, a quote or a line break).
bool c_source_vectors(Project* project, int rows, std::string* csv, std::string* error);
