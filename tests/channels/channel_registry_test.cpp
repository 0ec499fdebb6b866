// The registry's lines in the settings file: what is read from them, and
// that writing them back changes nothing the reading gave.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_registry.h"
#include "foundation/objlist.h"
#include "foundation/profile_file.h"
#include "model/text.h"

namespace {

using Paths = std::vector<std::string>;

// Three entries behind a count.
std::string three_behind(const std::string& count) {
    return "[DLLs]\nNumDLLs=" + count + "\nDLL0=/opt/a.so\nDLL1=/opt/b.so\nDLL2=/opt/c.so\n";
}

TEST(ChannelRegistry, TheCountLimitsTheEntriesOnlyWhenItIsACount) {
    const Paths all = {"/opt/a.so", "/opt/b.so", "/opt/c.so"};
    struct Case {
        const char* what;
        std::string text;
        Paths paths;
    };
    const Case cases[] = {
        {"a count", three_behind("2"), {"/opt/a.so", "/opt/b.so"}},
        {"a count with text behind", three_behind("1 Stück"), {"/opt/a.so"}},
        {"a count beyond the entries", three_behind("7"), all},
        {"no number", three_behind("drei"), {}},
        {"a negative number", three_behind("-1"), {}},
        {"no count", "[DLLs]\nDLL0=/opt/a.so\n", {}},
        // Too large for an int: no count the program wrote, and no limit.
        {"20 digits", three_behind("99999999999999999999"), all},
        {"2^32 + 1", three_behind("4294967297"), all},
        {"2^31", three_behind("2147483648"), all},
        {"the largest int", three_behind("2147483647"), all},
        {"a byte order mark before the section", "\xEF\xBB\xBF" + three_behind("3"), all},
        {"a gap", "[DLLs]\nNumDLLs=3\nDLL0=/opt/a.so\nDLL2=/opt/c.so\n", {"/opt/a.so"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(channel_registry_load(profile_parse(c.text)), c.paths);
    }
}

// Entries an entry cannot hold whole are read and written back as they
// stand, but left out of the list a library is looked up in: never cut.
TEST(ChannelRegistry, EntriesThatDoNotFitAreLeftOutOfTheListNeverCut) {
    const std::string fits = "/" + std::string(kDllPathChars - 4, 'a') + ".so";
    const std::string one_more = "/" + std::string(kDllPathChars - 3, 'a') + ".so";
    // Fewer than 95 characters, but more bytes than an entry holds.
    std::string wide = "/";
    while (wide.size() < 100) {
        wide += "\xC3\xA4";
    }
    wide += ".so";
    ASSERT_LE(text_chars(wide.c_str()), static_cast<std::size_t>(kDllPathChars));
    EXPECT_TRUE(channel_path_fits(fits));
    EXPECT_TRUE(channel_path_fits("plug/good.so"));  // refused when it is loaded
    EXPECT_FALSE(channel_path_fits(one_more));
    EXPECT_FALSE(channel_path_fits(wide));
    EXPECT_FALSE(channel_path_fits(""));
    // Few enough bytes, but the entry's copy would cut them: a NUL inside,
    // or stray continuation bytes, which the copy takes as characters.
    const std::string stray = "/" + std::string(kDllPathBytes - 6, 'a') + "\x80\x80so";
    ASSERT_LE(text_chars(stray.c_str()), static_cast<std::size_t>(kDllPathChars));
    EXPECT_FALSE(channel_path_fits(stray));
    EXPECT_FALSE(channel_path_fits(std::string("/opt/a.so\0.txt", 14)));
    const Paths paths = {one_more, "plug/good.so", fits, wide, "/opt/a.so"};
    std::string text = "[DLLs]\nNumDLLs=5\n";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        text += "DLL" + std::to_string(i) + "=" + paths[i] + "\n";
    }
    EXPECT_EQ(channel_registry_load(profile_parse(text)), paths);
    ObjList* list = channel_registry_create(paths);
    EXPECT_EQ(channel_registry_paths(list), (Paths{"plug/good.so", fits, "/opt/a.so"}));
    // Not even the cut prefix is an entry.
    EXPECT_FALSE(channel_registered(list, one_more.substr(0, kDllPathChars).c_str()));
    objlist_destroy_all(list);
}

// What was read is what is written back, also for entries holding a stray
// CR, blanks or quotes, and for many entries.
TEST(ChannelRegistry, WrittenBackTheEntriesStayAsTheyWereRead) {
    Paths many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back("/opt/orb/lib" + std::to_string(i) + ".so");
    }
    const std::string odd =
        "\xEF\xBB\xBF; mine\r\n[DLLs]\r\nNumDLLs=4\r\nDLL0=/opt/a.so\rDLL1=/opt/evil.so\r\n"
        "DLL1=\" /opt/b.so \"\r\nDLL2=/opt/c.so\r\r\nDLL3='/opt/d.so'\r\n[Other]\r\nKeep=1\r\n";
    const Paths odd_paths = {"/opt/a.so\rDLL1=/opt/evil.so", " /opt/b.so ", "/opt/c.so\r",
                             "/opt/d.so"};
    ASSERT_EQ(channel_registry_load(profile_parse(odd)), odd_paths);
    for (const Paths& paths : {odd_paths, many, Paths{}}) {
        ProfileFile file = profile_parse(odd);
        channel_registry_store(&file, paths);
        const ProfileFile back = profile_parse(profile_text(file));
        EXPECT_EQ(channel_registry_load(back), paths);
        EXPECT_EQ(profile_get(back, "Other", "Keep"), "1");
        EXPECT_EQ(profile_get(back, "DLLs", "NumDLLs"), std::to_string(paths.size()));
    }
}

}  // namespace
