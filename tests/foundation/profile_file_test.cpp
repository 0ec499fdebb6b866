// The settings file's lines: values verbatim, unknown lines kept.

#include "foundation/profile_file.h"

#include <gtest/gtest.h>

namespace {

const char* const kHandWritten =
    "; written by hand\r\n"
    "[orb]\r\n"
    "Window = 10 20 300 400 0 \r\n"
    "\r\n"
    "[DLLs]\r\n"
    "NumDLLs=3\r\n"
    "DLL0=C:\\ORB\\CHAN.DLL\r\n"
    "dll1=/opt/a;b, c.so\r\n"
    "DLL2=\"  quoted.so \"\r\n"
    "DLL3='x'\r\n"
    "DLL4=\"half\r\n"
    "Empty=\r\n"
    "=no key\r\n"
    "[Other]\r\n"
    "DLL0=not this one\r\n";

// An absent key or section gives nullopt, whereas a key with nothing after the "=" gives an empty
// string, so callers can tell the two apart. A lone opening quote is kept as part of the value.
TEST(ProfileFile, ValuesComeBackAsTheProfileFunctionsGiveThem) {
    const ProfileFile f = profile_parse(kHandWritten);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"ORB", "Window", "10 20 300 400 0"},   // names without case, blanks trimmed
        {"DLLs", "DLL0", "C:\\ORB\\CHAN.DLL"},  // no escapes
        {"DLLs", "DLL1", "/opt/a;b, c.so"},     // ";" and "," are characters
        {"DLLs", "DLL2", "  quoted.so "},       // one pair of enclosing quotes goes
        {"DLLs", "DLL3", "x"},
        {"DLLs", "DLL4", "\"half"},
        {"DLLs", "Empty", ""},
        {"DLLs", "DLL5", std::nullopt},
        {"Other", "DLL0", "not this one"},
        {"None", "DLL0", std::nullopt},
        {"", "; written by hand", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profile_get(f, c.section, c.key), c.value) << c.section << "/" << c.key;
    }
}

TEST(ProfileFile, ChangesTouchOnlyTheirLines) {
    ProfileFile f = profile_parse(kHandWritten);
    profile_set(&f, "ORB", "Window", "1 2 3 4 1");
    // The whole section goes, including its keyless line. The next set creates it anew at the end,
    // which is why [DLLs] follows [Other] in the expected text.
    profile_remove_section(&f, "dlls");
    profile_set(&f, "DLLs", "NumDLLs", "2");
    profile_set(&f, "DLLs", "DLL0", "C:\\ORB\\CHAN.DLL");
    // Reading trims blanks and strips one pair of quotes, so values with outer blanks or quotes of
    // their own are written inside an extra pair.
    profile_set(&f, "DLLs", "DLL1", " spaced ");
    profile_set(&f, "Other", "New", "\"q\"");
    // The value is cut at the line break; otherwise "two" would become a line of its own.
    profile_set(&f, "Other", "Cut", "one\ntwo");
    // Lines are written with "\n" even though the input had "\r\n".
    EXPECT_EQ(profile_text(f),
              "; written by hand\n"
              "[orb]\n"
              "Window=1 2 3 4 1\n"
              "\n"
              "[Other]\n"
              "DLL0=not this one\n"
              "New=\"\"q\"\"\n"
              "Cut=one\n"
              "[DLLs]\n"
              "NumDLLs=2\n"
              "DLL0=C:\\ORB\\CHAN.DLL\n"
              "DLL1=\" spaced \"\n");
    // What was set reads back as it was given.
    const ProfileFile back = profile_parse(profile_text(f));
    EXPECT_EQ(profile_get(back, "DLLs", "DLL1"), " spaced ");
    EXPECT_EQ(profile_get(back, "Other", "New"), "\"q\"");
}

TEST(ProfileFile, ANewKeyGoesToTheEndOfItsSectionBeforeTheBlankLines) {
    ProfileFile f = profile_parse("[A]\nx=1\n\n[B]\ny=2\n");
    // The name matches [A] without regard to case, and the existing header keeps its spelling.
    profile_set(&f, "a", "z", "3");
    EXPECT_EQ(profile_text(f), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
    ProfileFile empty = profile_parse("");
    // With no section to extend, the header is written first, without a leading blank line.
    profile_set(&empty, "ORB", "Window", "0 0 1 1 0");
    EXPECT_EQ(profile_text(empty), "[ORB]\nWindow=0 0 1 1 0\n");
}

// A section's keys read in one pass are what profile_get gives, key by key.
TEST(ProfileFile, ASectionReadAtOnceGivesWhatEachKeyGives) {
    const ProfileFile f = profile_parse(std::string(kHandWritten) + "[dlls]\nDLL0=later\nLate=1\n");
    for (const char* section : {"DLLs", "ORB", "Other", "None"}) {
        const ProfileSection all = profile_section(f, section);
        for (const char* key : {"NumDLLs", "DLL0", "dll1", "DLL2", "DLL3", "DLL4", "DLL5", "Empty",
                                "", "Late", "Window", " DLL0"}) {
            EXPECT_EQ(profile_section_get(all, key), profile_get(f, section, key))
                << section << "/" << key;
        }
    }
}

// A byte order mark before the first section hides nothing and is written
// back; a CR inside a line is part of the value, read and written as it
// stands, and a value with a CR at its end comes back with it.
TEST(ProfileFile, AByteOrderMarkAndStrayCarriageReturnsChangeNothing) {
    ProfileFile f = profile_parse("\xEF\xBB\xBF[DLLs]\r\nNumDLLs=1\r\nDLL0=/a/b\rDLL1=/c\r\n");
    EXPECT_EQ(f.lines.front(), "[DLLs]");
    EXPECT_EQ(profile_get(f, "DLLs", "NumDLLs"), "1");
    EXPECT_EQ(profile_get(f, "DLLs", "DLL0"), "/a/b\rDLL1=/c");
    EXPECT_EQ(profile_get(f, "DLLs", "DLL1"), std::nullopt);
    EXPECT_EQ(profile_text(f), "\xEF\xBB\xBF[DLLs]\nNumDLLs=1\nDLL0=/a/b\rDLL1=/c\n");
    for (const std::string value : {"/a/b\rDLL1=/c", "x\r", "\r", "\r\r y \r"}) {
        SCOPED_TRACE(value);
        profile_set(&f, "DLLs", "DLL0", value);
        EXPECT_EQ(profile_get(profile_parse(profile_text(f)), "DLLs", "DLL0"), value);
        ProfileFile replaced = f;
        profile_replace_section(&replaced, "DLLs", {{"DLL0", value}});
        EXPECT_EQ(profile_get(profile_parse(profile_text(replaced)), "DLLs", "DLL0"), value);
    }
    // A line the program never changes that ends in a CR keeps it.
    for (const std::string text : {"[DLLs]\r\r\nDLL0=/a\r\r\n\r\r\n", "k=v\r\r\n\r\n"}) {
        SCOPED_TRACE(text);
        const ProfileFile read = profile_parse(text);
        EXPECT_EQ(profile_parse(profile_text(read)).lines, read.lines);
    }
    // Without a mark none is written.
    EXPECT_EQ(profile_text(profile_parse("[A]\nx=1\n")), "[A]\nx=1\n");
}

// Replacing a section writes what removing it and setting its keys wrote.
TEST(ProfileFile, AReplacedSectionIsWrittenAsItsKeysWouldBeSet) {
    ProfileFile set = profile_parse(kHandWritten);
    ProfileFile replaced = set;
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"NumDLLs", "3"}, {"DLL0", " spaced "}, {"DLL1", "\"q\""}, {"DLL2", "one\ntwo"}};
    profile_remove_section(&set, "dlls");
    for (const auto& [key, value] : entries) {
        profile_set(&set, "DLLs", key, value);
    }
    profile_replace_section(&replaced, "DLLs", entries);
    EXPECT_EQ(profile_text(replaced), profile_text(set));
}

}  // namespace
