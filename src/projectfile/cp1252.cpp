/*
 * Converts between NUL-padded, fixed-size text fields and UTF-8 strings. Decoding maps each byte
 * to a code point and appends its UTF-8 form; encoding steps through the text one character at a
 * time and finds the byte for each. Both directions use kHigh, so a nonzero byte that is decoded
 * and encoded again comes back the same.
 */
#include "projectfile/cp1252.h"

#include <cstring>

namespace {

// Code points of the bytes 0x80 .. 0x9F; the undefined ones map to
// themselves.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t byte_to_code_point(std::uint8_t b) {
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes are enough, since no decoded byte exceeds U+2122: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The byte that holds c, or -1 when there is none.
int code_point_to_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    // U+0080 .. U+009F must be searched for too: U+0081 is in the table, U+0080 is not.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

// The next character of UTF-8 text at s (not at its end); advances s. An
// invalid sequence gives one '?' and skips one byte.
char32_t next_code_point(const unsigned char*& s) {
    const unsigned char b = *s;
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++s;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        ++s;
        return '?';
    }
    for (int i = 1; i <= extra; ++i) {
        // The terminating NUL is no continuation byte, so a sequence cut off by the end of the
        // text stops here, before s can pass it.
        if ((s[i] & 0xC0) != 0x80) {
            ++s;
            return '?';
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    s += extra + 1;
    return c;
}

}  // namespace

std::string cp1252_decode_field(const std::uint8_t* field, std::size_t size) {
    std::string out;
    // With i + 1 a size of 0 reads nothing, where size - 1 would wrap.
    for (std::size_t i = 0; i + 1 < size && field[i] != 0; ++i) {
        append_utf8(out, byte_to_code_point(field[i]));
    }
    return out;
}

bool cp1252_can_store(char32_t c) {
    return c != 0 && code_point_to_byte(c) >= 0;
}

void cp1252_encode_field(const char* text, std::uint8_t* field, std::size_t size) {
    std::memset(field, 0, size);
    if (!text || size == 0) {
        return;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // The limit counts bytes written, not UTF-8 bytes read, and leaves the last one NUL.
    for (std::size_t i = 0; i + 1 < size && *s; ++i) {
        const int b = code_point_to_byte(next_code_point(s));
        field[i] = static_cast<std::uint8_t>(b < 0 ? '?' : b);
    }
}
