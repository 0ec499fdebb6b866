// Numbers typed into text fields, read as atof reads them in the "C"
// locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/text.h"
#include "support/german_locale.h"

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
    const PrivateFolder locales;
    ASSERT_FALSE(locales.path.empty());
    ASSERT_TRUE(use_german_numbers(locales.path))
        << "no German locale, and localedef cannot build one";
    // The locale is in force: the C library itself writes a comma.
    char written[16];
    std::snprintf(written, sizeof written, "%.2f", 0.75);
    EXPECT_EQ(text_to_real("0.75"), 0.75);
    double v = 0.0;
    EXPECT_TRUE(text_read_real("0.75", &v));
    EXPECT_EQ(v, 0.75);
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
    EXPECT_STREQ(written, "0,75");
}

}  // namespace
