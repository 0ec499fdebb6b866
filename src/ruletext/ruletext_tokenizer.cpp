#include "ruletext/ruletext_tokenizer.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Keyword {
    const char* word;
    Token token;
};

constexpr Keyword kKeywords[] = {
    {"wenn", Token::RuleStart},
    {"if", Token::RuleStart},
    {"dann", Token::ConclusionStart},
    {"then", Token::ConclusionStart},
    {"(", Token::Open},
    {")", Token::Close},
    {"und", Token::And},
    {"and", Token::And},
    {"oder", Token::Or},
    {"or", Token::Or},
    {"ist", Token::Is},
    {"is", Token::Is},
    {"*", Token::Times},
    {"plus", Token::Plus},
    {"mal", Token::Mal},
    {"times", Token::Mal},
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Byte length of the letter at p, 0 when there is none.
std::size_t letter_length(const char* p) {
    const auto c = static_cast<unsigned char>(p[0]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
        return 1;
    }
    if (c == 0xC3) {
        // Ä Ö Ü ä ö ü ß
        switch (static_cast<unsigned char>(p[1])) {
            case 0x84:
            case 0x96:
            case 0x9C:
            case 0xA4:
            case 0xB6:
            case 0xBC:
            case 0x9F:
                return 2;
            default:
                break;
        }
    }
    return 0;
}

// Byte length of the word at p (p is not at the end of the text).
std::size_t word_length(const char* p) {
    std::size_t length = letter_length(p);
    if (length == 0) {
        return 1;
    }
    for (;;) {
        if (is_digit(p[length])) {
            ++length;
        } else if (const std::size_t letter = letter_length(p + length)) {
            length += letter;
        } else {
            return length;
        }
    }
}

bool keyword_matches(const char* word, std::size_t length, const char* keyword) {
    if (std::strlen(keyword) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != keyword[i]) {
            return false;
        }
    }
    return true;
}

const Keyword* find_keyword(const char* word, std::size_t length) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword_matches(word, length, keyword.word)) {
            return &keyword;
        }
    }
    return nullptr;
}

void skip_space(const char*& p) {
    while (is_space(*p)) {
        ++p;
    }
}

}  // namespace

bool Tokenizer::fail() {
    token_ = Token::Error;
    return false;
}

bool Tokenizer::read_number() {
    // One character more than a number may have, to see whether it goes on.
    char work[kRuleNumberMax + 2] = {};
    std::size_t copied = 0;
    while (copied < kRuleNumberMax + 1 && pos_[copied] != '\0') {
        work[copied] = pos_[copied];
        ++copied;
    }
    char* end = work;
    number_ = std::strtod(work, &end);
    const auto used = static_cast<std::size_t>(end - work);
    if (used > kRuleNumberMax) {
        return fail();
    }
    // A sign without digits uses nothing; the parser then meets the same
    // number token again where it wants "*" and refuses.
    pos_ += used;
    token_ = Token::Number;
    return true;
}

bool Tokenizer::next() {
    name_.clear();
    skip_space(pos_);
    start_ = pos_;
    if (*pos_ == '\0') {
        token_ = Token::End;
        return true;
    }
    if (is_digit(*pos_) || *pos_ == '+' || *pos_ == '-') {
        return read_number();
    }
    for (;;) {
        if (*pos_ == '\0') {
            // Valid text never ends in a name.
            return fail();
        }
        const std::size_t length = word_length(pos_);
        if (const Keyword* keyword = find_keyword(pos_, length)) {
            if (name_.empty()) {
                token_ = keyword->token;
                pos_ += length;
            }
            // else: the name ends here, the keyword is read next time.
            return true;
        }
        if (letter_length(pos_) == 0) {
            return fail();
        }
        const std::size_t grown = name_.size() + (name_.empty() ? 0 : 1) + length;
        if (grown > kRuleNameMax) {
            return fail();
        }
        if (!name_.empty()) {
            name_ += ' ';
        }
        name_.append(pos_, length);
        token_ = Token::Name;
        pos_ += length;
        skip_space(pos_);
    }
}
