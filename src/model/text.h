#pragma once
// Fixed-size text fields. Limits count characters, not bytes: a field of N
// characters holds 4 * N + 1 bytes so that any N characters of UTF-8 fit.

#include <cstddef>
#include <string_view>

constexpr std::size_t text_field_bytes(std::size_t chars) {
    return 4 * chars + 1;
}

// Copies src into dst (dst_bytes bytes), at most max_chars characters and
// never a partial UTF-8 sequence; dst is always NUL-terminated. A null src
// gives the empty text.
void text_copy(char* dst, std::size_t dst_bytes, const char* src, std::size_t max_chars);

// Number of characters (UTF-8 sequences) of a NUL-terminated text; 0 for null.
std::size_t text_chars(const char* text);

// Copies into a field array with its own size as the byte limit.
template <std::size_t N>
inline void text_set(char (&field)[N], const char* src, std::size_t max_chars) {
    text_copy(field, N, src, max_chars);
}

// A number typed into a text field, read as atof reads it in the "C"
// locale, whatever locale the program runs in, but for the decimal
// separator, which may be a point or a comma ("0,5" is 0.5, as a German
// user types it): leading blanks, a sign, the longest decimal number that
// follows (".5" and "5." included), the rest ignored; 0.0 when no number
// starts the text. A value too large for a double gives +-HUGE_VAL, one too
// small 0.0. "inf" and "nan" are no numbers.
double text_to_real(std::string_view text);

// The same number for a field that must hold one: true and `*value` when
// the whole text (blanks around it allowed) is a finite number; false, and
// `*value` untouched, for anything else ("abc", "1.5x", "", "1e999").
bool text_read_real(std::string_view text, double* value);
