#pragma once
// The grade scale of the engine: scaled product and power of grades, and the
// safe conversions of reals to grades and grid indices.

#include <cstdint>

#include "model/variable.h"

// a·b/S rounded to the nearest integer: (a·b + ⌊S/2⌋) ÷ S in unsigned 32-bit
// arithmetic, the low 16 bits of the quotient. For a, b ≤ S the result lies
// in 0 … S. A scale S = 0 holds nothing but 0, so the result is 0.
Grade grade_mul(Grade a, Grade b, Grade S);

// (x/S)^e on the scale S, truncated toward zero. When the power cannot be
// formed (not a number, infinite or the largest double) the message
// "Fehler beim Berechnen von %lf ^ %lf" (base, e) is shown as error code 2
// and the result is 0.
Grade grade_pow(Grade x, double e, Grade S);

// The same power without the message: *failed tells that it was not formed
// (and the result is 0).
Grade grade_pow_quiet(Grade x, double e, Grade S, bool* failed);

// A real as a grade, truncated toward zero and clamped into 0 … S; not a
// number gives 0.
Grade grade_from_real(double r, Grade S);

// ⌊v + 0.5⌋ as a grid index of a variable with `resolution` points, clamped
// into 0 … resolution − 1 (0 for a resolution of 0); not a number gives 0.
std::uint16_t grid_index_round(double v, std::uint16_t resolution);

// ⌊v + 0.5⌋ clamped into 0 … 65535; for positions that only need to stay
// representable (crossings of a clipped curve). Not a number gives 0.
std::uint16_t u16_round(double v);
