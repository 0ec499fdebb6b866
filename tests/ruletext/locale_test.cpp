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

// Switches LC_NUMERIC to German. Where the system has no such locale, it
// is built into `dir` (localedef, from the "locales" sources) and found
// through LOCPATH. False when neither works.
bool use_german_numbers(const std::filesystem::path& dir) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        return true;
    }
    const std::string build =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        return false;
    }
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// A folder of this process's own, removed with it.
struct PrivateFolder {
    PrivateFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "orb-locale-XXXXXX").string();
        if (mkdtemp(name.data())) {
            path = name;
        }
    }
    ~PrivateFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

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
