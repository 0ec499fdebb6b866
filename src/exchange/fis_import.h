#pragma once
// .fis import: builds a project from the text of a .fis file, through the
// function block of the FCL import (fcl_import.h), whose grid, shapes,
// names, rule building and placement it shares.
//
// Mapped as the engine computes it: trimf, trapmf, linsmf, linzmf and
// fuzzylite's rampmf, rectmf and discretemf as polylines; AndMethod min or
// prod, OrMethod max or probor (the sum operator is the algebraic sum);
// ImpMethod min, AggMethod max, DefuzzMethod centroid, som, lom (the
// maximum height, left or right); rule weights as weightings. Outputs of
// 'constant' terms (and 'linear' ones whose input coefficients are all 0)
// are singletons under the centre of gravity, which over singletons is the
// weighted average of a Sugeno system. The weighted average counts every
// rule on its own: a term concluded by several rules stands as one
// singleton per rule (named term_2, term_3 ...), noted as a warning. NOT of
// an input's term (a negative number) reads the complement, a new
// attribute not_term.
//
// Approximated and reported (refused when strict): the curved forms, the
// hedges of fuzzylite's rule numbers (.05 somewhat, .2 very, .3 extremely,
// .4 very very, .01 seldom) on inputs as hedged curves and on outputs left
// out, ImpMethod prod (and Einstein or Hamacher products) as min, AggMethod
// sum, probor and the other sums as max, DefuzzMethod mom as som, the
// Einstein, Hamacher and bounded operators as prod and probor, names
// longer than 15 characters.
//
// Refused with the position: Type other than mamdani, sugeno or fuzzylite's
// hybrid; 'linear' outputs with input coefficients, 'function' terms and
// Sugeno outputs of membership functions (Tsukamoto); DefuzzMethod
// bisector and wtsum; NOT and 'any' on outputs; counts (NumInputs,
// NumOutputs, NumMFs) that do not match the sections, and rule numbers
// beyond the terms.

#include <string_view>

#include "exchange/fcl_import.h"
#include "exchange/fis_ast.h"

// Builds the project from `text` into the empty `project`. False with
// `*error` at the first fault (the project is then empty again).
bool fis_import(std::string_view text, const FclImportOptions& options, Project* project,
                FclDiag* error, FclImportReport* report);

// The function block a parsed system stands for; approximations noted in
// `block->approximations`, unless `strict`, where they are refused.
bool fis_to_block(const FisSystem& system, bool strict, FclFunctionBlock* block, FclDiag* error);
