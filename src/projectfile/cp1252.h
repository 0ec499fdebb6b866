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

// True when a text field can store the character c and give it back
// unchanged: every code point below 0x100 except NUL and the 27 C1 controls
// Windows-1252 puts printable characters in place of, plus those 27
// characters. The five undefined bytes count as their own control
// characters, as in the decoder, so that text read from a file survives an
// edit and a save. What text fields accept as typed or pasted.
bool cp1252_can_store(char32_t c);

// Encodes UTF-8 text into a fixed field of `size` bytes: at most size - 1
// characters, the rest NUL. A character Windows-1252 cannot hold (and any
// byte that is no valid UTF-8) is written as '?'.
void cp1252_encode_field(const char* text, std::uint8_t* field, std::size_t size);
