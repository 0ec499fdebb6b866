#include "exchange/fis_lexer.h"

#include <charconv>
#include <system_error>

#include "exchange/fcl_lexer.h"

namespace {

bool is_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

class Lexer {
  public:
    Lexer(std::string_view text, std::vector<FisToken>* tokens, FclDiag* error)
        : text_(text), tokens_(tokens), error_(error) {}

    bool run() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            i_ = 3;
        }
        while (i_ < text_.size()) {
            const FclPos at{line_, column_};
            const unsigned char c = static_cast<unsigned char>(text_[i_]);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                advance(1);
            } else if (c == '\n') {
                push(FisTok::newline, "\n", at);
                advance(1);
                ++line_;
                column_ = 1;
            } else if (c == '%' || c == '#') {
                std::size_t j = i_ + 1;
                while (j < text_.size() && text_[j] != '\n') {
                    ++j;
                }
                if (!utf8(i_ + 1, j)) {
                    return false;
                }
                push(FisTok::comment, std::string(text_.substr(i_ + 1, j - i_ - 1)), at);
                advance(j - i_);
            } else if (c == '\'') {
                if (!string(at)) {
                    return false;
                }
            } else if (is_digit(c) || (c == '.' && digit_at(i_ + 1)) ||
                       ((c == '-' || c == '+') && i_ + 1 < text_.size() &&
                        (digit_at(i_ + 1) || (text_[i_ + 1] == '.' && digit_at(i_ + 2))))) {
                if (!number(at)) {
                    return false;
                }
            } else if (is_letter(c)) {
                std::size_t j = i_;
                while (j < text_.size() && (is_letter(static_cast<unsigned char>(text_[j])) ||
                                            is_digit(static_cast<unsigned char>(text_[j])))) {
                    ++j;
                }
                push(FisTok::ident, std::string(text_.substr(i_, j - i_)), at);
                advance(j - i_);
            } else {
                FisTok kind = FisTok::invalid;
                switch (c) {
                    case '[':
                        kind = FisTok::lbracket;
                        break;
                    case ']':
                        kind = FisTok::rbracket;
                        break;
                    case '=':
                        kind = FisTok::equals;
                        break;
                    case ',':
                        kind = FisTok::comma;
                        break;
                    case ':':
                        kind = FisTok::colon;
                        break;
                    case '(':
                        kind = FisTok::lparen;
                        break;
                    case ')':
                        kind = FisTok::rparen;
                        break;
                    default:
                        break;
                }
                if (kind != FisTok::invalid) {
                    push(kind, std::string(1, static_cast<char>(c)), at);
                } else if (c >= 0x80) {
                    const std::size_t n = fcl_utf8_length(text_, i_);
                    if (n == 0) {
                        return fail(at, "text is not UTF-8");
                    }
                    push(FisTok::invalid,
                         "unexpected character '" + std::string(text_.substr(i_, n)) + "'", at);
                    advance(n);
                    continue;
                } else {
                    push(FisTok::invalid,
                         c < 0x20 || c == 0x7F
                             ? std::string("unexpected control character")
                             : std::string("unexpected character '") + static_cast<char>(c) + "'",
                         at);
                }
                advance(1);
            }
        }
        push(FisTok::end, "", {line_, column_});
        return true;
    }

  private:
    bool digit_at(std::size_t j) const {
        return j < text_.size() && is_digit(static_cast<unsigned char>(text_[j]));
    }

    void advance(std::size_t n) {
        i_ += n;
        column_ += static_cast<int>(n);
    }

    bool fail(FclPos at, std::string message) {
        error_->pos = at;
        error_->message = std::move(message);
        return false;
    }

    void push(FisTok kind, std::string text, FclPos at) {
        FisToken t;
        t.kind = kind;
        t.text = std::move(text);
        t.pos = at;
        tokens_->push_back(std::move(t));
    }

    bool utf8(std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to;) {
            if (static_cast<unsigned char>(text_[j]) < 0x80) {
                ++j;
                continue;
            }
            const std::size_t n = fcl_utf8_length(text_, j);
            if (n == 0 || j + n > to) {
                return fail({line_, column_ + static_cast<int>(j - i_)}, "text is not UTF-8");
            }
            j += n;
        }
        return true;
    }

    // 'text' on one line; '' inside stands for one quote.
    bool string(FclPos at) {
        std::string value;
        std::size_t j = i_ + 1;
        while (true) {
            if (j >= text_.size() || text_[j] == '\n') {
                return fail(at, "text not closed: a ' is missing on this line");
            }
            if (text_[j] == '\'') {
                if (j + 1 < text_.size() && text_[j + 1] == '\'') {
                    value += '\'';
                    j += 2;
                    continue;
                }
                break;
            }
            value += text_[j];
            ++j;
        }
        if (!utf8(i_ + 1, j)) {
            return false;
        }
        push(FisTok::string, value, at);
        advance(j + 1 - i_);
        return true;
    }

    bool number(FclPos at) {
        std::size_t j = i_;
        if (text_[j] == '-' || text_[j] == '+') {
            ++j;
        }
        while (j < text_.size() && is_digit(static_cast<unsigned char>(text_[j]))) {
            ++j;
        }
        if (j < text_.size() && text_[j] == '.') {
            ++j;
            while (j < text_.size() && is_digit(static_cast<unsigned char>(text_[j]))) {
                ++j;
            }
        }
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
        const std::string written(text_.substr(i_, j - i_));
        if (j < text_.size() && is_letter(static_cast<unsigned char>(text_[j]))) {
            return fail(at, "malformed number '" + written + text_[j] + "'");
        }
        // from_chars takes neither a "+" nor a bare "." in front.
        std::string digits = written[0] == '+' ? written.substr(1) : written;
        const std::size_t lead = digits[0] == '-' ? 1 : 0;
        if (digits.size() > lead && digits[lead] == '.') {
            digits.insert(lead, "0");
        }
        FisToken t;
        t.kind = FisTok::number;
        t.text = written;
        t.pos = at;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), t.value);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
            return fail(at, "number '" + written + "' out of range or malformed");
        }
        tokens_->push_back(std::move(t));
        advance(j - i_);
        return true;
    }

    std::string_view text_;
    std::vector<FisToken>* tokens_;
    FclDiag* error_;
    std::size_t i_ = 0;
    int line_ = 1;
    int column_ = 1;
};

}  // namespace

bool fis_lex(std::string_view text, std::vector<FisToken>* tokens, FclDiag* error) {
    tokens->clear();
    Lexer lexer(text, tokens, error);
    return lexer.run();
}
