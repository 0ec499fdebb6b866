#pragma once
// The value ticks under a printed variable's chart: round numbers (1, 2 or
// 5 times a power of ten apart) between its bounds, as many as the chart
// has room for, and their labels.

#include <string>
#include <vector>

struct AxisTicks {
    double step = 0.0;
    std::vector<double> values;  // ascending, within the bounds
};

// At most `most` ticks (at least 2 asked for) from `lower` to `upper`; no
// ticks for bounds that are not finite or not ascending.
AxisTicks axis_ticks(double lower, double upper, int most);

// A tick's label with as many decimals as the step needs ("0.05", "10",
// "-30"; never "-0").
std::string axis_tick_label(double value, double step);
