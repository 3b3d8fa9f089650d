#pragma once
// Hands out the tokens of a formula's right-hand side, reading on over further lines of the
// formula file when the current line is used up.

#include "files/ParseContext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

// 'o' operator, '(' opening bracket, ')' closing bracket, ';' end of formula, 'n' name or number.
using TokenKind = char;

struct Token {
    std::string Text; // empty at the end of the file, and then Kind means nothing
    TokenKind Kind = 'n';

    bool Empty() const { return Text.empty(); }
};

// The five operators, the six brackets, the semicolon and the blank.
inline constexpr std::string_view TokenDelimiters = "+-*/^(){}[]; ";

// Leaves the position (1-based, in/out with the line) on the token's first character; the
// caller moves it past the token.
Token NextToken(ParseContext& context, std::string& line, int16_t& position);

} // namespace zorv
