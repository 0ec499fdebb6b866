// The Windows-1252 codec and the one rule of what a text field can store.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "projectfile/cp1252.h"

namespace {

TEST(Cp1252, WhatAFieldCanStore) {
    struct Case {
        char32_t c;
        bool stored;
    };
    const Case cases[] = {
        {0x0000, false},  // ends the field
        {0x0001, true},  {0x000A, true},   {0x007F, true},
        {0x0080, false},  // its byte holds the euro sign
        {0x0081, true},  {0x008D, true},   {0x008F, true},
        {0x0090, true},  {0x009D, true},  // undefined bytes: their own control characters
        {0x009F, false}, {0x00A0, true},   {0x00FF, true},
        {0x0100, false}, {0x20AC, true},   {0x0178, true},
        {0x2122, true},  {0x03C0, false},  {0x2603, false},
        {0xD83D, false}, {0x1F600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<std::uint32_t>(c.c));
        EXPECT_EQ(cp1252_can_store(c.c), c.stored);
    }
}

// Every byte but NUL decodes to a character the rule accepts and encodes
// back to itself, so a field read from a file is written unchanged.
TEST(Cp1252, EveryByteComesBackAndIsStorable) {
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::uint8_t field[2] = {static_cast<std::uint8_t>(b), 0};
        const std::string text = cp1252_decode_field(field, sizeof field);
        std::uint8_t back[2] = {0xFF, 0xFF};
        cp1252_encode_field(text.c_str(), back, sizeof back);
        EXPECT_EQ(back[0], b);
        EXPECT_EQ(back[1], 0);
        // The decoded character, taken from its UTF-8 form.
        const auto* u = reinterpret_cast<const unsigned char*>(text.data());
        char32_t c = u[0];
        if (text.size() == 2) {
            c = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
        } else if (text.size() == 3) {
            c = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
        }
        EXPECT_TRUE(cp1252_can_store(c));
    }
}

}  // namespace
