#pragma once
// Tokens of a .fis file. The format is made of lines, so line ends are
// tokens. "%" and "#" start a comment to the end of the line (outside
// quotes); a comment is a token too, for the settings this system writes
// into comments ("% Resolution=201"), which other readers skip.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/fcl_ast.h"

enum class FisTok {
    end,       // after the last token
    newline,   // a line end
    ident,     // text: a key, a section name or a word (nan, inf)
    number,    // value, with its sign
    string,    // text: between single quotes ('' stands for one quote)
    lbracket,  // [
    rbracket,  // ]
    equals,    // =
    comma,     // ,
    colon,     // :
    lparen,    // (
    rparen,    // )
    comment,   // text: after the "%" or "#", without it
    invalid,   // a character that starts no token; text is the complaint
};

struct FisToken {
    FisTok kind = FisTok::end;
    std::string text;
    double value = 0.0;
    FclPos pos;
};

// Splits `text` into tokens, the last one of kind end. False with `*error`
// for a string not closed on its line, a number out of range or a byte
// sequence that is not UTF-8.
bool fis_lex(std::string_view text, std::vector<FisToken>* tokens, FclDiag* error);
