#include "model/text.h"

namespace {

// Length of the UTF-8 sequence a lead byte starts; a stray continuation
// byte counts as a character of its own.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0xC0) {
        return 1;
    }
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    return 4;
}

}  // namespace

void text_copy(char* dst, std::size_t dst_bytes, const char* src, std::size_t max_chars) {
    if (!dst || dst_bytes == 0) {
        return;
    }
    std::size_t used = 0;
    std::size_t chars = 0;
    if (src) {
        while (src[used] && chars < max_chars) {
            std::size_t len = sequence_length(static_cast<unsigned char>(src[used]));
            // A sequence cut short by the terminator is taken as it is.
            for (std::size_t i = 1; i < len; ++i) {
                if (!src[used + i]) {
                    len = i;
                    break;
                }
            }
            if (used + len >= dst_bytes) {
                break;
            }
            for (std::size_t i = 0; i < len; ++i) {
                dst[used + i] = src[used + i];
            }
            used += len;
            ++chars;
        }
    }
    dst[used] = '\0';
}

std::size_t text_chars(const char* text) {
    if (!text) {
        return 0;
    }
    std::size_t chars = 0;
    for (const char* p = text; *p; ++p) {
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++chars;
        }
    }
    return chars;
}
