#pragma once
// The tokenizer of the rule text language. Keywords are found in any letter
// case (A-Z), German or English: "wenn"/"if", "dann"/"then", "und"/"and",
// "oder"/"or", "ist"/"is", "plus", "mal"/"times", and "(", ")", "*".
// Words that are no keywords, separated by any white space (line breaks
// included), form one name with single blanks between them. Letters are
// A-Z, a-z, "_" and the UTF-8 umlauts and "ß"; a word starts with a letter
// and runs on over letters and digits. Numbers start with a digit, "+" or
// "-" and are read by strtod.

#include <cstddef>
#include <cstdint>
#include <string>

enum class Token : std::int8_t {
    End = 0,
    RuleStart = 1,        // wenn, if
    ConclusionStart = 2,  // dann, then
    Open = 3,             // (
    Close = 4,            // )
    And = 5,              // und, and
    Or = 6,               // oder, or
    Is = 7,               // ist, is
    Times = 8,            // *
    Number = 9,
    Name = 10,
    Plus = 11,  // plus
    Mal = 12,   // mal, times
    Error = -2,
};

// The longest name, in bytes; no variable or attribute name comes near it.
constexpr std::size_t kRuleNameMax = 255;
// The longest number, in characters.
constexpr std::size_t kRuleNumberMax = 79;

class Tokenizer {
  public:
    // `text` is NUL-terminated and must outlive the tokenizer.
    explicit Tokenizer(const char* text) : text_(text), pos_(text), start_(text) {}

    // Reads the next token. False on a character error (an unknown
    // character, a text that ends inside a name, a name or number that is
    // too long); the token is then Error.
    bool next();

    Token token() const { return token_; }
    double number() const { return number_; }
    const std::string& name() const { return name_; }
    // Offset of the current token's first character in the text.
    std::size_t token_offset() const { return static_cast<std::size_t>(start_ - text_); }

  private:
    bool fail();
    bool read_number();

    const char* text_;
    const char* pos_;
    const char* start_;
    Token token_ = Token::End;
    double number_ = 0.0;
    std::string name_;
};
