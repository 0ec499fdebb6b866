#pragma once
// C source generation: the whole project as one C99 file and
// its header, computing what simulation_step computes, bit for bit.
//
// The generated file holds the membership points as const tables, the
// evaluation order fixed at generation time, the operators, fuzzification,
// activation and defuzzification with the engine's integer and double
// arithmetic in the engine's order, and a state struct for what a step keeps
// (every attribute grade and every crisp value as a grid index). Its API,
// all names behind a prefix p (upper case P for the constants):
//
//   p_state               index[P_VARIABLES]: grid indices, project order;
//                         grade[P_GRADES]: attribute grades, variables in
//                         project order, attributes in list order
//   P_V_<var>, P_G_<var>  a variable's place in index[], its first grade
//   p_init(&s)            the values the project held when generated
//   p_step(&s)            one step; 0 where the simulator's step fails
//   p_set_index / p_index, p_set_value / p_value   grid indices and reals
//
// Compiled with -DORBWEAVER_C_MAIN it has a main that reads CSV on standard
// input and writes what `orbweaver-cli eval PROJECT --csv - --index` writes.
// Names of the project reach the C text only in strings (every character
// but letters, digits, blanks and a few harmless signs as octal escapes),
// in comments (the same characters and letters beyond ASCII, all else as
// '_') and as identifiers reduced to letters, digits and single underscores
// (made unique), so that no name can change what the text does.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_status.h"
#include "platform/window.h"

struct Project;

// A message of the error table with its arguments: the variable's name, and
// for code 37 the attribute's.
struct CSourceMessage {
    std::int16_t code = 0;
    std::string variable;
    std::string member;
};

struct CSource {
    std::string source;
    std::string header;
    // Code 37: output attributes no rule concludes (they stay 0).
    std::vector<CSourceMessage> warnings;
};

// A prefix is a letter followed by letters, digits and single underscores,
// not ending in one, at most 31 characters.
bool c_source_prefix_valid(const std::string& prefix);

// The prefix made from a file's base name: lower case, other characters as
// single underscores, "c" in front of a leading digit; "fuzzy" when nothing
// is left.
std::string c_source_prefix_for(const std::string& path);

// The header beside a source file: its extension (".c", ".C" or any other)
// replaced by ".h" (".H" after ".C"), or ".h" appended when there is none
// or when it is ".h" already.
std::string c_source_header_path(const std::string& source_path);

// Generates the source and header of `project` with `prefix` (valid) and
// the project's current grade_levels. The source includes the header by
// the base name of `header` (by default prefix.h); both carry one
// generation, and the source does not compile beside a header of another
// run. A name an #include cannot hold (a quote, a backslash, an apostrophe,
// ...) gives a source that repeats the declarations instead. False with
// `*error` set (38 a variable of unknown kind, 39 a rule-set output of
// unknown output kind, 40 an output variable with an unknown curve type);
// nothing is made then.
bool c_source_generate(const Project* project, const std::string& prefix, CSource* out,
                       CSourceMessage* error, const std::string& header = std::string());

// Writes `out.source` to `path` and `out.header` beside it, each replaced
// whole by the safe writer. The header is written before the source is
// renamed into place, so a failure leaves the old source (only a failing
// final rename of the source would leave the new header beside it). On a
// failure `*failed` is the file that could not be written.
FileStatus c_source_write(const std::string& path, const CSource& out, std::string* failed);

// "&C-Quelltext...": generates for `path` (the prefix from its name) and
// writes the source there and the header beside it. Errors are shown with
// `owner` in the context "Fehler beim Erzeugen des C-Quelltextes:\n\n": 38,
// 39, 40 from the generation (nothing written), 35 when a file cannot be
// opened for writing, 36 when writing fails; after writing, the first code
// 37 as a warning. True when both files were written.
bool c_source_export(const Project* project, const std::string& path, Window owner);
