#pragma once
// The FCL parser: text -> syntax tree of one function block. It reads the
// standard's syntax and the forms of the common dialects (jFuzzyLogic,
// fuzzylite): RANGE after a declaration or in FUZZIFY/DEFUZZIFY, operators
// with or without spaces around ":", rules with or without the closing ";",
// conclusions joined by "," or AND, a RULEBLOCK without a name. It refuses,
// with the position, what this system cannot do: NOT, hedges, forms that are
// not piecewise linear, defuzzification other than COG/COGS/LM/RM,
// operators other than AND MIN/PROD, OR MAX/ASUM, ACT MIN, ACCU MAX.
//
// An OPTION block may give a variable's grid ("RESOLUTION name := N;") and
// the number of grades ("GRADE_LEVELS := N;"); other options are skipped.
//
// Names are checked here as far as the declarations go (FUZZIFY of an
// undeclared variable, duplicate names); the rules' references are checked
// by the importer.

#include <string_view>

#include "exchange/fcl_ast.h"

// Parses `text` into `*block`. False with `*error` set at the first fault;
// `*block` is then incomplete.
bool fcl_parse(std::string_view text, FclFunctionBlock* block, FclDiag* error);

// The same, and unless `strict` also what the engine can only approximate,
// each noted in `block->approximations` (or left to the importer, which
// measures it): curved forms (the term is `curved`), hedges and NOT before a
// term, ACT other than MIN, ACCU sums, METHOD MM (as LM), and the Einstein
// and Hamacher products and sums and the bounded ones in place of PROD and
// ASUM. A strict parse refuses them as fcl_parse does.
bool fcl_parse(std::string_view text, bool strict, FclFunctionBlock* block, FclDiag* error);
