#pragma once
// FCL import: builds a project through the model operations from the text of
// one function block.
//
// Each variable gets its range (RANGE, else the span of its terms), the
// resolution of the OPTION block or the default, and one attribute per term,
// snapped to the grid (fcl_grid.h). Outputs whose terms are bare numbers are
// singletons. Each RULEBLOCK becomes a rule set reading and writing the
// variables its rules name: per rule one operator node (AND: MIN -> AND,
// PROD -> product; OR: MAX -> OR, ASUM -> sum) feeding every conclusion, a
// weighting node for WITH, a direct attribute edge for a single condition.
// Every rule set is placed automatically and opens as the matrix where the
// matrix can show it, else as the network plan; the rule net is laid out
// from left to right. The result carries no dates, so the same text always
// gives the same project.

#include <cstdint>
#include <string_view>
#include <vector>

#include "exchange/fcl_ast.h"
#include "exchange/fcl_shapes.h"

struct Project;

struct FclImportOptions {
    // The grid of variables the text gives none for (2 .. 32767).
    std::uint16_t resolution = 256;
    // The most points a curved form becomes (2 or more).
    int curve_points = kFclCurvePoints;
    // Refuse whatever the model can only approximate, as the first import
    // of FCL did.
    bool strict = false;
};

// What an import accepted but does not follow (warnings) and what it
// approximated: curved forms with their largest deviation, hedges, names
// longer than 15 characters (shortened uniquely, the full name in the
// project's description), and what the parse noted.
struct FclImportReport {
    std::vector<FclDiag> warnings;
    std::vector<FclApproximation> approximations;
};

// Builds the project from `text` into `project`, which must be empty (no
// info, no variables, no rule sets). `resolution` is the grid of variables
// the text gives none for (2 .. 32767). True on success, with the
// warnings (accepted constructs the engine does not follow) in `*warnings`.
// False with `*error` at the first fault; the project is then empty again
// (KillProject).
bool fcl_import(std::string_view text, std::uint16_t resolution, Project* project, FclDiag* error,
                std::vector<FclDiag>* warnings);

// The same from a parsed function block.
bool fcl_build_project(const FclFunctionBlock& block, std::uint16_t resolution, Project* project,
                       FclDiag* error, std::vector<FclDiag>* warnings);

// Both with options: unless strict, curved terms become polylines on their
// variable's grid, a hedged reference to an input's term reads a new
// attribute made of the hedged curve ("x IS NOT a" the attribute not_a),
// hedges of conclusions are left out, and long names are shortened; each is
// reported. A strict import is the one above.
bool fcl_import(std::string_view text, const FclImportOptions& options, Project* project,
                FclDiag* error, FclImportReport* report);
bool fcl_build_project(const FclFunctionBlock& block, const FclImportOptions& options,
                       Project* project, FclDiag* error, FclImportReport* report);
