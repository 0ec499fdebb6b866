#pragma once
// The .fis parser: text -> FisSystem. It reads the sections [System],
// [InputN], [OutputN] and [Rules] in any order, "key=value" lines with or
// without spaces around "=", strings in single quotes, parameter lists in
// brackets separated by spaces or commas, and rule lines "i1 ... in,
// o1 ... om (w) : c" (the "," may be missing). A 'function' membership
// function keeps its text unread. The comments "% Resolution=N" in a
// variable's section and "% GradeLevels=N" in [System] carry this system's
// grid; other comments are skipped.
//
// Faults of the syntax are refused here with their position: an unknown
// section, a key twice, a number where a string belongs, a rule line that
// does not end in "(w) : c". What the values mean is checked by the
// importer.

#include <string_view>

#include "exchange/fis_ast.h"

// Parses `text` into `*system`. False with `*error` set at the first fault;
// `*system` is then incomplete.
bool fis_parse(std::string_view text, FisSystem* system, FclDiag* error);
