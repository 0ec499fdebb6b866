// Rule text keeps its decimal point when the process runs in a locale that
// writes numbers with a comma (the workbench takes the user's locale).

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "rule_fixture.h"
#include "ruletext/ruletext_apply.h"

namespace {

// Switches LC_NUMERIC to German; builds the locale into a temporary folder
// when the system has none. False when neither works.
bool use_german_numbers() {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        return true;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "orb-ruletext-locale";
    std::filesystem::create_directories(dir);
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        return true;  // built by an earlier run
    }
    const std::string build =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        return false;
    }
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(RuleFixture, NumbersKeepTheirPointInAGermanLocale) {
    input("A", {"a"});
    output("Z", {"z"});
    rule(node("Z", "z"), weight(0.25, node("A", "a")));
    const std::string rules = dump();
    if (!use_german_numbers()) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no German locale to be had";
    }
    const std::string text = generate();
    const std::int16_t applied = ruletext_apply(rule_set, text.c_str());
    // Both calls hand the thread its own locale back.
    char after[16];
    std::snprintf(after, sizeof after, "%.1f", 0.5);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_STREQ(after, "0,5");
    unsetenv("LOCPATH");
    EXPECT_EQ(text, "WENN (A IST a)\r\n\tDANN 0.250000 * (Z IST z)\r\n\r\n");
    EXPECT_NE(applied, 0);
    EXPECT_EQ(dump(), rules);
}

}  // namespace
