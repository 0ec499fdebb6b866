#include "exchange/fcl_norms.h"

#include <algorithm>
#include <cmath>

double fcl_norm(FclNorm norm, double a, double b) {
    switch (norm) {
        case FclNorm::min:
            return std::min(a, b);
        case FclNorm::prod:
            return a * b;
        case FclNorm::einstein_prod:
            return a * b / (2.0 - (a + b - a * b));
        case FclNorm::hamacher_prod:
            return a + b == 0.0 ? 0.0 : a * b / (a + b - a * b);
        case FclNorm::bounded_diff:
            return std::max(0.0, a + b - 1.0);
        case FclNorm::max:
            return std::max(a, b);
        case FclNorm::asum:
            return a + b - a * b;
        case FclNorm::einstein_sum:
            return (a + b) / (1.0 + a * b);
        case FclNorm::hamacher_sum:
            return a * b == 1.0 ? 1.0 : (a + b - 2.0 * a * b) / (1.0 - a * b);
        case FclNorm::bounded_sum:
            return std::min(1.0, a + b);
        case FclNorm::unbounded_sum:
            return a + b;
    }
    return 0.0;
}

double fcl_norm_gap(FclNorm used, FclNorm meant) {
    double worst = 0.0;
    for (int i = 0; i <= 100; ++i) {
        for (int j = 0; j <= 100; ++j) {
            const double a = i / 100.0;
            const double b = j / 100.0;
            worst = std::max(worst, std::abs(fcl_norm(used, a, b) - fcl_norm(meant, a, b)));
        }
    }
    return std::min(worst, 1.0);
}
