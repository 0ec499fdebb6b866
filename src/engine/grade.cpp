#include "engine/grade.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "foundation/errors.h"

Grade grade_mul(Grade a, Grade b, Grade S) {
    if (S == 0) {
        return 0;
    }
    const std::uint32_t q = (std::uint32_t{a} * std::uint32_t{b} + S / 2u) / S;
    return static_cast<Grade>(q & 0xFFFFu);
}

namespace {

// (x/S)^e scaled back, before it becomes a grade; false when it cannot be
// formed.
bool scaled_power(Grade x, double e, Grade S, double* base, double* r) {
    *base = static_cast<double>(x) / static_cast<double>(S);
    *r = std::pow(*base, e) * static_cast<double>(S);
    // The largest double is how an overflowing power used to report itself;
    // an infinity means the same here.
    return !(*r == DBL_MAX || *r == -DBL_MAX || std::isnan(*r) || std::isinf(*r));
}

}  // namespace

Grade grade_pow(Grade x, double e, Grade S) {
    double base = 0.0;
    double r = 0.0;
    if (!scaled_power(x, e, S, &base, &r)) {
        char text[128];
        std::snprintf(text, sizeof text, "Fehler beim Berechnen von %lf ^ %lf", base, e);
        error_box_main(kErrText, text);
        r = 0.0;
    }
    return grade_from_real(r, S);
}

Grade grade_pow_quiet(Grade x, double e, Grade S, bool* failed) {
    double base = 0.0;
    double r = 0.0;
    if (!scaled_power(x, e, S, &base, &r)) {
        *failed = true;
        r = 0.0;
    }
    return grade_from_real(r, S);
}

Grade grade_from_real(double r, Grade S) {
    if (!(r > 0.0)) {  // also not a number
        return 0;
    }
    if (r >= static_cast<double>(S)) {
        return S;
    }
    return static_cast<Grade>(r);
}

std::uint16_t grid_index_round(double v, std::uint16_t resolution) {
    if (resolution == 0) {
        return 0;
    }
    // ⌊t⌋ > 0 exactly when t ≥ 1, ⌊t⌋ ≥ last (a whole number) exactly when
    // t ≥ last, and in between truncation is the floor: the same result
    // without a call to floor() in every defuzzification.
    const double last = static_cast<double>(resolution - 1);
    const double t = v + 0.5;
    if (!(t >= 1.0)) {  // also not a number
        return 0;
    }
    if (t >= last) {
        return static_cast<std::uint16_t>(resolution - 1);
    }
    return static_cast<std::uint16_t>(t);
}

std::uint16_t u16_round(double v) {
    const double r = std::floor(v + 0.5);
    if (!(r > 0.0)) {
        return 0;
    }
    if (r >= 65535.0) {
        return 65535;
    }
    return static_cast<std::uint16_t>(r);
}
