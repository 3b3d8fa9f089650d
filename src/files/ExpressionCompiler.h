#pragma once
// Compiles the right-hand side of a formula into code items in postfix order.

#include "files/ParseContext.h"
#include "model/CodeList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Operands, and operators, one bracket level may hold.
inline constexpr int MaxLevelOperands = 100;
inline constexpr int MaxLevelOperators = 100;

// Compiles up to the terminator (";" for a whole right-hand side, ")" for a bracketed group or
// a function argument), reading on over further lines. Position 0 means: right after the
// first "=" of the line. On success the position stands after the terminator. On an error the
// marker line is written to the log and nothing comes back; every identifier met on the way
// stays entered in the symbol table.
std::optional<CodeList> CompileExpression(ParseContext& context, std::string& line,
                                          int16_t& position, char terminator);

} // namespace zorv
