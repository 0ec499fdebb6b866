#include "model/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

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

// The power of ten of the first significant digit of a decimal number
// ("120" 2, "0.05" -2, "3e-7" -7); only asked of numbers beyond a double.
long decimal_magnitude(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool minus = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
            digits.remove_prefix(1);
        }
        // An exponent beyond a long is beyond any mantissa too.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec !=
            std::errc()) {
            exponent = 1000000;
        }
        exponent = minus ? -exponent : exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) {
        return 0;
    }
    const long lead =
        first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
    return lead + exponent;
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

namespace {

bool is_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The number at the start of `text` (after blanks): a sign, digits with at
// most one decimal separator ("." or ",") and at least one digit, and an
// exponent. False when no number starts the text; `*end` is the index just
// past the number.
bool scan_real(std::string_view text, double* value, std::size_t* end) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        ++digits;
    }
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
            ++k;
        }
        if (k < text.size() && is_digit(text[k])) {
            for (i = k; i < text.size() && is_digit(text[i]); ++i) {
            }
        }
    }
    *end = i;
    // from_chars takes no sign of its own here and no leading ".": read a
    // "0" in front of the digits instead, and the comma as a point.
    std::string number = "0";
    number.append(text.substr(start, i - start));
    for (char& c : number) {
        if (c == ',') {
            c = '.';
        }
    }
    const char* begin = number.data();
    const auto [stop, ec] =
        std::from_chars(begin, begin + number.size(), *value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        *value =
            decimal_magnitude(std::string_view(begin, static_cast<std::size_t>(stop - begin))) < 0
                ? 0.0
                : HUGE_VAL;
    } else if (ec != std::errc()) {
        return false;
    }
    if (negative) {
        *value = -*value;
    }
    return true;
}

}  // namespace

double text_to_real(std::string_view text) {
    double value = 0.0;
    std::size_t end = 0;
    return scan_real(text, &value, &end) ? value : 0.0;
}

bool text_read_real(std::string_view text, double* value) {
    double read = 0.0;
    std::size_t end = 0;
    if (!scan_real(text, &read, &end) || !std::isfinite(read)) {
        return false;
    }
    for (; end < text.size(); ++end) {
        if (!is_blank(text[end])) {
            return false;
        }
    }
    *value = read;
    return true;
}
