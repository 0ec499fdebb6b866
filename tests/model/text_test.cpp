// Numbers typed into text fields, read as atof reads them in the "C"
// locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "model/text.h"

namespace {

// Reading stops at the first character that cannot continue the number: "2,5" gives 2 and "0x10"
// gives the 0 before the x. Text without a number gives 0, and so do "inf" and "nan". Too large a
// number becomes infinite with its sign kept.
TEST(TextToReal, ReadsTheLeadingNumberLikeAtof) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0.0},
        {"1", 1.0},
        {"0.25", 0.25},
        {" \t+0.5x", 0.5},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1e-1", 0.1},
        {"1.0005", 1.0005},
        {"2,5", 2.0},
        {"", 0.0},
        {"abc", 0.0},
        {".", 0.0},
        {"-", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0x10", 0.0},
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-999", 0.0},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000001",
         0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_to_real(c.text), c.value) << c.text;
    }
}

// A locale with a decimal comma changes nothing.
TEST(TextToReal, IgnoresTheLocale) {
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string that before points
    // to.
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no German locale";
    }
    // Not an assertion, so a failure still reaches the line below. The locale belongs to the whole
    // process and would otherwise leak into later tests.
    EXPECT_EQ(text_to_real("0.75"), 0.75);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
