#pragma once
// The messages of the parse log, each with its leading blanks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zorv {

enum class ParseMessage : uint8_t {
    // Own line, written by the lexer.
    EndOfFileInFormula,
    // Marker lines of the expression compiler.
    ExpressionError,
    SuperfluousBracket,
    OperatorExpected,
    BadIdentifier,
    IdentifierRuleBegin, // then MaxIdentifierLength, then RuleEnd
    RuleEnd,
    LeftBracketExpected,
    ClosingBracketsMissing,
    EmptyExpression,
    TermExpected,
    TooManyOperands,
    TooManyOperators,
    FormulaTooLong,
    NestingTooDeep,
    TooManyIdentifiers,
    // Own lines of the formula file parser.
    BadHeader,
    BadTimeVariable,
    BadVariableName,
    VariableRuleBegin, // then MaxIdentifierLength, then RuleEnd
    RepeatedFormula,   // followed by the variable's name
    TooManyVariables,
    RestNotAnalysed,
    LineNotAnalysed,
    NoFormulaRead,
};

// The text as it is written to the log: Windows-1251 bytes.
const std::string& MessageText(ParseMessage message);

struct ParseMessageRow {
    ParseMessage Message;
    std::string_view Utf8;    // the log's text, with its leading blanks, in UTF-8
    std::string_view English; // what it means
    bool IsError;             // a finding of its own; else a part or a consequence of one
};

// Every message in the order of ParseMessage.
std::span<const ParseMessageRow> ParseMessageRows();
const ParseMessageRow& MessageRowOf(ParseMessage message);

} // namespace zorv
