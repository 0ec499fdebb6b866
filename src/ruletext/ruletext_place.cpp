#include "ruletext/ruletext_place.h"

RuleTextPlace ruletext_place(std::string_view text, std::size_t offset) {
    RuleTextPlace place;
    if (offset == std::string_view::npos || offset > text.size()) {
        return place;
    }
    place.line = 1;
    std::size_t line_start = 0;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++place.line;
            line_start = i + 1;
            characters = 0;
        } else if ((byte & 0xC0) != 0x80) {
            // Continuation bytes belong to the character they follow.
            ++characters;
        }
    }
    place.column = offset - line_start + 1;
    place.character = characters + 1;
    return place;
}
