// The place of a byte offset in a rule text: line and column, in bytes and
// in characters.

#include <gtest/gtest.h>

#include <string>

#include "ruletext/ruletext_place.h"

namespace {

TEST(RuleTextPlace, NamesLineAndColumn) {
    struct Case {
        const char* text;
        std::size_t offset;
        int line;
        std::size_t column;
        std::size_t character;
    };
    const Case cases[] = {
        {"WENN", 0, 1, 1, 1},
        {"WENN (A IST a)", 6, 1, 7, 7},
        {"a\nb\nWENN x", 9, 3, 6, 6},
        {"a\n", 2, 2, 1, 1},            // the end of the text after a line break
        {"(Größe IST x", 9, 1, 10, 8},  // two letters of two bytes each
        {"\xC3\xA4\n\xC3\xA4x", 5, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RuleTextPlace place = ruletext_place(c.text, c.offset);
        EXPECT_EQ(place.line, c.line);
        EXPECT_EQ(place.column, c.column);
        EXPECT_EQ(place.character, c.character);
    }
}

TEST(RuleTextPlace, NoPlaceWithoutAnOffsetInTheText) {
    EXPECT_EQ(ruletext_place("abc", std::string::npos).line, 0);
    EXPECT_EQ(ruletext_place("abc", 4).line, 0);
    EXPECT_EQ(ruletext_place("abc", 3).line, 1);
}

}  // namespace
