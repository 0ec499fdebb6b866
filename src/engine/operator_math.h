#pragma once
// The arithmetic of the seven operators over any sequence of input grades,
// shared by the node walk (grades of FuzzyOp inputs) and the compiled plan
// (grades in a flat table), so both give the same bits.
//
// `It` is a forward iterator whose operator* yields a Grade.

#include <cstdint>

#include "engine/grade.h"

namespace opmath {

template <typename It>
Grade and_of(It i, It end, Grade S) {
    Grade a = S;
    for (; i != end; ++i) {
        const Grade x = *i;
        if (x < a) {
            a = x;
        }
    }
    return a;
}

template <typename It>
Grade or_of(It i, It end) {
    Grade a = 0;
    for (; i != end; ++i) {
        const Grade x = *i;
        if (a < x) {
            a = x;
        }
    }
    return a;
}

// One input x: x × factor + 0.5, truncated and kept within 0 … S.
inline Grade weighted(Grade x, double factor, Grade S) {
    return grade_from_real(static_cast<double>(x) * factor + 0.5, S);
}

template <typename It>
Grade average_of(It i, It end) {
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    for (; i != end; ++i) {
        sum += *i;
        ++count;
    }
    if (count >= 2) {
        sum /= count;
    }
    return static_cast<Grade>(sum & 0xFFFFu);
}

template <typename It>
Grade product_of(It i, It end, Grade S) {
    Grade a = S;
    for (; i != end; ++i) {
        a = grade_mul(*i, a, S);
    }
    return a;
}

template <typename It>
Grade sum_of(It i, It end, Grade S) {
    Grade a = 0;
    for (; i != end; ++i) {
        const Grade x = *i;
        a = static_cast<Grade>(a + x - grade_mul(x, a, S));
    }
    return a;
}

// Walks the inputs twice. `pow` forms the powers as grade_pow does; the
// walk's shows its failure message.
template <typename It, typename Pow>
Grade gamma_of(It begin, It end, double gamma, Grade S, Pow pow) {
    Grade r = S;
    if (gamma != 1.0) {
        r = pow(product_of(begin, end, S), 1.0 - gamma, S);
    }
    if (gamma != 0.0) {
        Grade c = S;
        for (It i = begin; i != end; ++i) {
            const Grade complement = static_cast<Grade>(S - *i);
            c = grade_mul(pow(complement, gamma, S), c, S);
        }
        r = grade_mul(r, static_cast<Grade>(S - c), S);
    }
    return r;
}

template <typename It>
Grade gamma_of(It begin, It end, double gamma, Grade S) {
    return gamma_of(begin, end, gamma, S, grade_pow);
}

}  // namespace opmath
