#include "exchange/fcl_lexer.h"

#include <cctype>
#include <charconv>
#include <system_error>

namespace {

// "_" counts as a letter here, so it can start an identifier and also makes a number such as "12_"
// malformed.
bool is_ascii_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::size_t fcl_utf8_length(std::string_view text, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (d & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return n;
}

namespace {

class Lexer {
  public:
    Lexer(std::string_view text, std::vector<FclToken>* tokens, FclDiag* error)
        : text_(text), tokens_(tokens), error_(error) {}

    bool run() {
        // Editors on Windows put a byte-order mark in front; it is no text.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            // The index is set directly instead of through advance(), so the first real character
            // still stands at column 1.
            i_ = 3;
        }
        while (true) {
            if (!skip_space_and_comments()) {
                return false;
            }
            if (i_ >= text_.size()) {
                FclToken end;
                end.pos = pos();
                tokens_->push_back(end);
                return true;
            }
            if (!token()) {
                return false;
            }
        }
    }

  private:
    FclPos pos() const { return {line_, column_}; }

    // Only "\n" starts a new line; a "\r" before it merely counts as a column. Columns are counted
    // in bytes and start at 1. Stops at the end of the text, so a too large n does no harm.
    void advance(std::size_t n = 1) {
        for (std::size_t k = 0; k < n && i_ < text_.size(); ++k) {
            if (text_[i_] == '\n') {
                ++line_;
                column_ = 1;
            } else {
                ++column_;
            }
            ++i_;
        }
    }

    // Yields a zero character past the end. A zero byte inside the text looks the same, so loops
    // test i_ against the size and not the peeked character.
    char peek(std::size_t ahead = 0) const {
        return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0';
    }

    bool fail(FclPos at, std::string message) {
        error_->pos = at;
        error_->message = std::move(message);
        return false;
    }

    bool skip_space_and_comments() {
        while (i_ < text_.size()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                while (i_ < text_.size() && peek() != '\n') {
                    advance();
                }
            } else if ((c == '(' && peek(1) == '*') || (c == '/' && peek(1) == '*')) {
                const FclPos start = pos();
                const char close = c == '(' ? ')' : '/';
                // Both opening characters are passed before the search, so the star of "(*)"
                // cannot also serve as the closing one.
                advance(2);
                while (true) {
                    if (i_ >= text_.size()) {
                        return fail(start, "comment not closed");
                    }
                    if (peek() == '*' && peek(1) == close) {
                        advance(2);
                        break;
                    }
                    advance();
                }
            } else {
                break;
            }
        }
        return true;
    }

    // Copies the token text before advance() moves i_, and takes the position from the caller.
    void push(FclTok kind, std::size_t length, FclPos at) {
        FclToken t;
        t.kind = kind;
        t.text = std::string(text_.substr(i_, length));
        t.pos = at;
        tokens_->push_back(std::move(t));
        advance(length);
    }

    // Expects i_ on a character that is neither blank nor the start of a comment, as
    // skip_space_and_comments() leaves it. Bytes from 0x80 go to identifier(), which checks them
    // as UTF-8.
    bool token() {
        const FclPos at = pos();
        const unsigned char c = static_cast<unsigned char>(peek());
        if (is_ascii_letter(c) || c >= 0x80) {
            return identifier(at);
        }
        // A dot starts a number only when a digit follows, as in ".5". In "0..100" the dot after
        // the 0 is followed by another dot and becomes a dotdot token below.
        if (is_digit(c) || (c == '.' && is_digit(static_cast<unsigned char>(peek(1))))) {
            return number(at);
        }
        switch (c) {
            case ':':
                push(peek(1) == '=' ? FclTok::assign : FclTok::colon, peek(1) == '=' ? 2 : 1, at);
                return true;
            case ';':
                push(FclTok::semicolon, 1, at);
                return true;
            case ',':
                push(FclTok::comma, 1, at);
                return true;
            case '(':
                push(FclTok::lparen, 1, at);
                return true;
            case ')':
                push(FclTok::rparen, 1, at);
                return true;
            case '-':
                push(FclTok::minus, 1, at);
                return true;
            case '+':
                push(FclTok::plus, 1, at);
                return true;
            case '|':
                push(FclTok::bar, 1, at);
                return true;
            case '.':
                if (peek(1) == '.') {
                    push(FclTok::dotdot, 2, at);
                    return true;
                }
                break;
            default:
                break;
        }
        FclToken t;
        t.kind = FclTok::invalid;
        // Only bytes below 0x80 get here, so the quoted character is plain ASCII; control
        // characters are described instead of being put into the message.
        t.text = c < 0x20 || c == 0x7F
                     ? std::string("unexpected control character")
                     : std::string("unexpected character '") + static_cast<char>(c) + "'";
        t.pos = at;
        tokens_->push_back(std::move(t));
        advance();
        return true;
    }

    bool identifier(FclPos at) {
        std::size_t j = i_;
        while (j < text_.size()) {
            const unsigned char d = static_cast<unsigned char>(text_[j]);
            if (is_ascii_letter(d) || is_digit(d)) {
                ++j;
            } else if (d >= 0x80) {
                const std::size_t n = fcl_utf8_length(text_, j);
                if (n == 0) {
                    FclPos bad = at;
                    bad.column += static_cast<int>(j - i_);
                    return fail(bad, "text is not UTF-8");
                }
                j += n;
            } else {
                break;
            }
        }
        FclToken t;
        t.kind = FclTok::ident;
        t.text = std::string(text_.substr(i_, j - i_));
        t.pos = at;
        tokens_->push_back(std::move(t));
        // Identifiers hold no line breaks: columns advance by bytes.
        column_ += static_cast<int>(j - i_);
        i_ = j;
        return true;
    }

    bool number(FclPos at) {
        std::size_t j = i_;
        while (j < text_.size() && is_digit(static_cast<unsigned char>(text_[j]))) {
            ++j;
        }
        // "0..100" is a range, not the number "0." followed by ".100".
        if (j < text_.size() && text_[j] == '.' && !(j + 1 < text_.size() && text_[j + 1] == '.')) {
            ++j;
            while (j < text_.size() && is_digit(static_cast<unsigned char>(text_[j]))) {
                ++j;
            }
        }
        // The exponent is taken only when a digit follows the letter and its optional sign. For
        // "2e+" j stays on the "e", and the letter test below refuses the text as malformed.
        if (j < text_.size() && (text_[j] == 'e' || text_[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) {
                ++k;
            }
            if (k < text_.size() && is_digit(static_cast<unsigned char>(text_[k]))) {
                while (k < text_.size() && is_digit(static_cast<unsigned char>(text_[k]))) {
                    ++k;
                }
                j = k;
            }
        }
        if (j < text_.size() && (is_ascii_letter(static_cast<unsigned char>(text_[j])))) {
            return fail(at, "malformed number '" + std::string(text_.substr(i_, j - i_ + 1)) + "'");
        }
        FclToken t;
        t.kind = FclTok::number;
        t.text = std::string(text_.substr(i_, j - i_));
        t.pos = at;
        // from_chars does not take a leading ".": read "0" in front of it.
        const std::string digits = t.text[0] == '.' ? "0" + t.text : t.text;
        // from_chars ignores the locale, so the decimal point is a dot everywhere. A value such as
        // 1e999 fits no double and ends in the error below.
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), t.value);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
            return fail(at, "number '" + t.text + "' out of range");
        }
        tokens_->push_back(std::move(t));
        column_ += static_cast<int>(j - i_);
        i_ = j;
        return true;
    }

    // A view only: the caller's text has to outlive the lexer. The tokens hold their own copies.
    std::string_view text_;
    std::vector<FclToken>* tokens_;
    FclDiag* error_;
    std::size_t i_ = 0;
    int line_ = 1;
    int column_ = 1;
};

}  // namespace

// The list is cleared first, so a vector can be reused. After a failure it still holds the tokens
// before the fault, without an end token.
bool fcl_lex(std::string_view text, std::vector<FclToken>* tokens, FclDiag* error) {
    tokens->clear();
    Lexer lexer(text, tokens, error);
    return lexer.run();
}

bool fcl_is_keyword(const FclToken& token, const char* keyword) {
    if (token.kind != FclTok::ident) {
        return false;
    }
    std::size_t k = 0;
    for (; keyword[k] != '\0'; ++k) {
        // Only the token is converted to upper case, which is why the keyword has to be given in
        // upper case.
        if (k >= token.text.size() ||
            std::toupper(static_cast<unsigned char>(token.text[k])) != keyword[k]) {
            return false;
        }
    }
    // The lengths must agree as well: "RANGER" matches all of "RANGE" but has one character left,
    // so it is no keyword.
    return k == token.text.size();
}
