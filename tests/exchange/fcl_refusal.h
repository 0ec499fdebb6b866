#pragma once
// FCL texts that must be refused, and the one check of a refusal, shared by
// the parser, the import and the command-line tests. Header only.

#include <gtest/gtest.h>

#include <string>

#include "exchange/fcl_ast.h"

struct FclRefusal {
    const char* name;
    std::string text;  // the whole FCL text
    int line;          // where the refusal points, 1-based
    int column;
    const char* message;  // a part of the message
};

// "FILE:LINE:COLUMN: message", as a diagnostic is printed.
inline std::string fcl_diag_text(const FclDiag& d, const std::string& file = "") {
    return file + ":" + std::to_string(d.pos.line) + ":" + std::to_string(d.pos.column) + ": " +
           d.message;
}

// Whether `printed` holds the refusal of `c` in `file`: its place followed,
// on the same line, by its message.
inline ::testing::AssertionResult shows_refusal(const FclRefusal& c, const std::string& printed,
                                                const std::string& file = "") {
    const std::string place =
        file + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    const std::size_t at = printed.find(place);
    if (at == std::string::npos) {
        return ::testing::AssertionFailure() << "no \"" << place << "\" in: " << printed;
    }
    const std::size_t from = at + place.size();
    const std::string rest = printed.substr(from, printed.find('\n', from) - from);
    if (rest.find(c.message) == std::string::npos) {
        return ::testing::AssertionFailure() << "\"" << c.message << "\" not in: " << rest;
    }
    return ::testing::AssertionSuccess();
}
