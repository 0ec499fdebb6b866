// Numbers typed into text fields, read as atof reads them in the "C"
// locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "model/text.h"

namespace {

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
        {"2,5", 2.5},
        {"-0,75e1", -7.5},
        {"1,5,5", 1.5},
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

// A field that must hold a number: the whole text is one, with a point or
// a comma, or it is refused (and the value left alone).
TEST(TextReadReal, TakesOnlyAWholeFiniteNumber) {
    const struct {
        const char* text;
        double value;
    } numbers[] = {
        {"0,5", 0.5}, {"9,5", 9.5}, {" -1.25 ", -1.25}, {"5.", 5.0}, {",5", 0.5}, {"1e3", 1000.0},
    };
    for (const auto& c : numbers) {
        double v = -99.0;
        EXPECT_TRUE(text_read_real(c.text, &v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    for (const char* text :
         {"", " ", "abc", "1.5x", "1,5,0", "1.5.0", "inf", "nan", "1e999", "0x10", ",", "-"}) {
        double v = -99.0;
        EXPECT_FALSE(text_read_real(text, &v)) << text;
        EXPECT_EQ(v, -99.0) << text;
    }
}

// A locale with a decimal comma changes nothing.
TEST(TextToReal, IgnoresTheLocale) {
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no German locale";
    }
    EXPECT_EQ(text_to_real("0.75"), 0.75);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
