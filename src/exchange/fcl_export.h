#pragma once
// FCL export: one FUNCTION_BLOCK in the standard's syntax, read back by the
// importer to the same grid and by the common dialects.
//
// Variables read by rule sets (and unconnected ones) become VAR_INPUT with a
// FUZZIFY block, variables written become VAR_OUTPUT with a DEFUZZIFY block;
// each has its RANGE and its attributes as point lists in real units (bare
// numbers for singletons) with just enough digits to snap back to the same
// grid indices and grades. Each rule set becomes a RULEBLOCK with numbered
// rules: one rule per node that concludes attributes, with WITH for a
// weighting. The words of the rules are written in lower case (FCL keywords
// have no case, and fuzzylite reads rule words only so), and several
// conclusions are joined by "and", not by the standard's ",": fuzzylite,
// which reads the rest of this text (RANGE in FUZZIFY, ACCU in DEFUZZIFY),
// leaves a rule with "," unloaded and its outputs undefined; the importer
// reads both. An OPTION block keeps every variable's resolution
// and the number of grades (fuzzylite refuses that block, the rest it
// reads). No DEFAULT is written: NC is what the engine does, and fuzzylite
// reads no "NC".
//
// Refused, with a message naming what and where: an intermediate variable,
// an average or gamma operator, a rule set mixing AND and product (or OR and
// sum), a weighting inside a condition, an operator without inputs, an input
// with singletons, singletons of reduced height under a maximum method, and
// names that are no FCL identifiers and cannot be made one without clashing.

#include <string>
#include <vector>

struct Project;

// Writes `project` as FCL into `*text`. False with `*error` set when FCL
// cannot express it. `*warnings` receives names that had to be changed
// (characters an identifier cannot hold, keywords).
bool fcl_export(const Project* project, std::string* text, std::string* error,
                std::vector<std::string>* warnings);
