#pragma once
// The messages of the parse log, each with its leading blanks.

#include <cstdint>
#include <string>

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

} // namespace zorv
