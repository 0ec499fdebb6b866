#pragma once
// Tokens of FCL text. Comments "(* *)", "/* */" and "//" are skipped.
// Identifiers are letters, digits and "_" (bytes of UTF-8 sequences count as
// letters); keywords are identifiers too, compared without letter case by the
// parser.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/fcl_ast.h"

enum class FclTok {
    end,        // after the last token
    ident,      // text
    number,     // value (unsigned; a sign is its own token)
    assign,     // :=
    colon,      // :
    semicolon,  // ;
    comma,      // ,
    lparen,     // (
    rparen,     // )
    dotdot,     // ..
    minus,      // -
    plus,       // +
    bar,        // | (fuzzylite's "DEFAULT := nan | NC")
    invalid,    // a character that starts no token; text is the complaint
};

struct FclToken {
    FclTok kind = FclTok::end;
    std::string text;  // as written
    double value = 0.0;
    FclPos pos;
};

// Splits `text` into tokens, the last one of kind end. A character that
// starts no token becomes an invalid token, so that the parser can first
// name a construct it refuses anyway (fuzzylite's "Function sin(x)/x").
// False with `*error` set for an unterminated comment, a number out of range
// or a byte sequence that is not UTF-8.
bool fcl_lex(std::string_view text, std::vector<FclToken>* tokens, FclDiag* error);

// Length of the UTF-8 sequence starting at text[i] (a byte of 0x80 or
// above), or 0 when it is none.
std::size_t fcl_utf8_length(std::string_view text, std::size_t i);

// Whether the identifier equals `keyword` (upper case ASCII) ignoring case.
bool fcl_is_keyword(const FclToken& token, const char* keyword);
