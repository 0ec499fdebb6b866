#pragma once
// The fixed C text of the generated controller: the helper functions the
// generated steps call (each emitted only when used) and the optional main
// of the CSV check. "@p" stands for the prefix, "@P" for its upper case,
// "@S" for the full scale grade, "@H" for its half and "@D" for it as a
// double; c_source.cpp fills them in.

namespace c_source_text {

// The helpers, by their index in kHelpers.
enum Helper {
    kMul,
    kFromReal,
    kPow,
    kAverage,
    kProduct,
    kSum,
    kGamma,
    kGradeAt,
    kRound,
    kCog,
    kHeight,
    kHelperCount
};

extern const char* const kHelpers[kHelperCount];

// The main of the CSV check: the table of the project's variables comes
// before it (@p_names, @p_kinds, @p_outputs, @p_output_count). Without
// arguments it answers CSV on standard input as eval --csv - --index does;
// with --check FILE it runs the rows of a test-vector file (the inputs and
// the simulator's output indices, as export-c --vectors writes it) and ends
// with status 1 at the first row whose outputs differ.
extern const char* const kMain;

}  // namespace c_source_text
