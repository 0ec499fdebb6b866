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

Grade grade_pow(Grade x, double e, Grade S) {
    const double base = static_cast<double>(x) / static_cast<double>(S);
    const double p = std::pow(base, e);
    double r = p * static_cast<double>(S);
    // The largest double is how an overflowing power used to report itself;
    // an infinity means the same here.
    if (r == DBL_MAX || r == -DBL_MAX || std::isnan(r) || std::isinf(r)) {
        char text[128];
        std::snprintf(text, sizeof text, "Fehler beim Berechnen von %lf ^ %lf", base, e);
        error_box_main(kErrText, text);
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
