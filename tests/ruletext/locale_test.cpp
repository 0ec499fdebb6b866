// Rule text keeps its decimal point when the process runs in a locale that
// writes numbers with a comma (the workbench takes the user's locale).

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "rule_fixture.h"
#include "ruletext/ruletext_apply.h"
#include "support/german_locale.h"

namespace {

TEST_F(RuleFixture, NumbersKeepTheirPointInAGermanLocale) {
    input("A", {"a"});
    output("Z", {"z"});
    rule(node("Z", "z"), weight(0.25, node("A", "a")));
    const std::string rules = dump();
    const PrivateFolder locales;
    ASSERT_FALSE(locales.path.empty());
    ASSERT_TRUE(use_german_numbers(locales.path))
        << "de_DE.UTF-8 could not be built: scripts/deps.sh installs the locale sources";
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
