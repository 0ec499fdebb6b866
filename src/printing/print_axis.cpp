#include "printing/print_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

AxisTicks axis_ticks(double lower, double upper, int most) {
    AxisTicks ticks;
    most = std::max(2, most);
    if (!std::isfinite(lower) || !std::isfinite(upper) || !(upper > lower)) {
        return ticks;
    }
    const double rough = (upper - lower) / (most - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10.0 * power;
    for (const double f : {1.0, 2.0, 5.0}) {
        if (f * power >= rough * (1.0 - 1e-9)) {
            step = f * power;
            break;
        }
    }
    ticks.step = step;
    // A bound within a millionth of a step of a tick counts as on it.
    const double slack = step * 1e-6;
    for (double k = std::ceil((lower - slack) / step);; k += 1.0) {
        const double v = k * step;
        if (v > upper + slack || ticks.values.size() > static_cast<std::size_t>(most)) {
            break;
        }
        ticks.values.push_back(std::abs(v) < slack ? 0.0 : v);
    }
    return ticks;
}

std::string axis_tick_label(double value, double step) {
    int decimals = 0;
    if (step > 0.0 && std::isfinite(step)) {
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 9);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // "-0" and "-0.0" are 0.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') {
        s.erase(0, 1);
    }
    return s;
}
