#pragma once
// .fis export: the project as one [System] with its inputs, outputs and
// rules, read back by the .fis import to the same grid and by other tools
// (fuzzylite, MATLAB's readfis for the MATLAB types).
//
// Variables read by rule sets (and unconnected ones without output
// settings) are inputs, variables written are outputs. Attributes are
// written as the type their polyline is: trimf, trapmf (shoulders too,
// with two corners on a bound: fuzzylite has no linsmf and linzmf)
// (with just enough digits to snap back to the same grid indices), full
// height assumed; any other polyline as fuzzylite's discretemf (x y
// pairs), which MATLAB does not read (noted as a warning); singletons as
// 'constant' under the weighted average. Type is mamdani, sugeno (all
// outputs singletons) or fuzzylite's hybrid. AndMethod is min or prod,
// OrMethod max or probor, ImpMethod min, AggMethod max; DefuzzMethod
// centroid, som or lom (wtaver for a Sugeno system). The grid, which the
// format lacks, goes into comments other readers skip: "% Resolution=N"
// in each variable's section, "% GradeLevels=N" in [System] when not 256.
// A singleton concluded by several rules takes the largest of their
// activations here, where other readers add each rule to the weighted
// average: such a project is written with "% SingletonRules=max", which
// this system's import follows (a warning says that others do not).
// Names are written with letters, digits, "_" and "-" only (umlauts as
// ae, oe, ue, ss), so that every reader takes them; changed names are
// warnings, names that would clash are made unique.
//
// Refused, with a message naming what and where: an intermediate variable,
// an average or gamma operator, AND and product (or OR and sum) in one
// project, a condition that is no single operator over attributes of
// different inputs (nested operators, a weighting inside, two attributes of
// one input), an input with singletons, singletons under a maximum method,
// membership outputs with different methods.

#include <string>
#include <vector>

struct Project;

// Writes `project` as .fis into `*text`. False with `*error` set when the
// format cannot express it. `*warnings` receives names that had to be
// changed and terms written as discretemf.
bool fis_export(const Project* project, std::string* text, std::string* error,
                std::vector<std::string>* warnings);
