#pragma once
// Windows-1252, the character set of the text fields in project files, and
// UTF-8, the core's text: one byte per character on disk, up to three bytes
// in memory.

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes a fixed field of `size` bytes: the bytes up to the first NUL, at
// most size - 1 of them (a field without NUL still leaves room for one). The
// five bytes Windows-1252 leaves undefined become the control characters of
// the same number, so that they come back unchanged on writing.
std::string cp1252_decode_field(const std::uint8_t* field, std::size_t size);

// True when a text field can store c and give it back unchanged: the
// characters of Windows-1252 but NUL, and the control characters U+0081,
// U+008D, U+008F, U+0090 and U+009D, which stand for the five bytes it leaves
// undefined (as in the decoder), so that text read from a file survives an
// edit and a save. Text fields accept only these, typed or pasted.
bool cp1252_can_store(char32_t c);

// Encodes UTF-8 text into a fixed field of `size` bytes: at most size - 1
// characters, the rest NUL. A character Windows-1252 cannot hold (and any
// byte that is no valid UTF-8) is written as '?'.
void cp1252_encode_field(const char* text, std::uint8_t* field, std::size_t size);
