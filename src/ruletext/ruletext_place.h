#pragma once
// Where in a rule text a byte offset lies, as the messages about a refused
// text name it: the line and the column, both counted from 1.

#include <cstddef>
#include <string_view>

struct RuleTextPlace {
    int line = 0;               // 0: no place (no offset, or past the text)
    std::size_t column = 0;     // in bytes
    std::size_t character = 0;  // in characters (UTF-8 sequences)
};

// The place of `offset` in `text`; std::string_view::npos gives no place.
RuleTextPlace ruletext_place(std::string_view text, std::size_t offset);
