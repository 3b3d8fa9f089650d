/*
 * Holds the one table of log messages and gives access to it in two encodings. The rows are UTF-8
 * literals fixed at compile time; MessageText hands out a Windows-1251 copy for the log, while
 * ParseMessageRows and MessageRowOf expose the rows themselves for diagnostics and documentation.
 * Lookups use the enum value directly as the array index, so the order of the rows must follow
 * ParseMessage, which a compile-time check enforces.
 */
#include "files/ParseMessages.h"

#include "files/Cp1251.h"

#include <array>
#include <span>
#include <string_view>

namespace zorv {

namespace {

// The leading blanks belong to the texts; the English readings are what the diagnostics
// and the help's table say, so both come from here.
constexpr ParseMessageRow Messages[] = {
    {ParseMessage::EndOfFileInFormula, "ОШИБКА: конец файла встречен раньше конца формулы",
     "the file ends before the formula does: its \";\" is missing", true},
    {ParseMessage::ExpressionError, "^^^ОШИБКА в выражении",
     "error in the expression: an operator where a term is due, two signs in a row, or the end of "
     "the file",
     true},
    {ParseMessage::SuperfluousBracket, "^^^ОШИБКА: лишняя скобка",
     "a closing bracket without an opening one", true},
    {ParseMessage::OperatorExpected, "^^^ОШИБКА: ожидается знак операции",
     "an operator is expected between two terms", true},
    {ParseMessage::BadIdentifier, "^^^ОШИБКА: некорректный идентификатор",
     "neither a number nor a name: a name begins with a Latin letter and holds up to 11 Latin "
     "letters and digits",
     true},
    {ParseMessage::IdentifierRuleBegin, " идентификатор начинается с лат.буквы и содержит до ",
     "an identifier begins with a Latin letter and holds up to", false},
    {ParseMessage::RuleEnd, " символов (лат.букв и цифр)", "characters (Latin letters and digits)",
     false},
    {ParseMessage::LeftBracketExpected, "^^^ОШИБКА: ожидается левая скобка",
     "a function name must be followed by its argument in brackets", true},
    {ParseMessage::ClosingBracketsMissing, "^^^ОШИБКА: недостает закрывающих скобок",
     "closing brackets are missing before the \";\"", true},
    {ParseMessage::EmptyExpression, "^^^ОШИБКА: пустое (под)выражение",
     "an empty (sub)expression: nothing between the brackets, or between \"=\" and \";\"", true},
    {ParseMessage::TermExpected, "^^^ОШИБКА: ожидается терм",
     "a term is expected: the expression ends with an operator or a sign", true},
    {ParseMessage::TooManyOperands, "^^^ОШИБКА: слишком много операндов (более 100)",
     "too many operands at one bracket level (more than 100)", true},
    {ParseMessage::TooManyOperators, "^^^ОШИБКА: слишком много знаков операций (более 100)",
     "too many operators at one bracket level (more than 100)", true},
    {ParseMessage::FormulaTooLong, "^^^ОШИБКА: слишком длинная формула (более 1000 элементов)",
     "the formula is too long (more than 1000 code items)", true},
    {ParseMessage::NestingTooDeep, "^^^ОШИБКА: слишком глубокая вложенность скобок (более 100)",
     "brackets nested too deep (more than 100 levels)", true},
    {ParseMessage::TooManyIdentifiers, "^^^ОШИБКА: слишком много идентификаторов (более 16000)",
     "too many names in the file (more than 16000)", true},
    {ParseMessage::BadHeader, "   ^^^ОШИБКА: формула не начинается с dX/dt=, где X - идентификатор",
     "the formula does not begin with dX/dt=, where X is a name", true},
    {ParseMessage::BadTimeVariable, "   ^^^ОШИБКА: переменная времени должна иметь имя t либо n",
     "the time variable must be named t or n, with no blank before the \"=\"", true},
    {ParseMessage::BadVariableName, "    ^^^ОШИБКА: некорректное имя переменной",
     "an incorrect variable name: a name begins with a Latin letter and holds up to 11 Latin "
     "letters and digits",
     true},
    {ParseMessage::VariableRuleBegin, "       переменная начинается с лат.буквы и содержит до ",
     "a variable begins with a Latin letter and holds up to", false},
    {ParseMessage::RepeatedFormula, "    ^^^ОШИБКА: повторная формула для переменной ",
     "a second formula for the variable", true},
    {ParseMessage::TooManyVariables, "    ^^^ОШИБКА: слишком много идентификаторов (более 16000)",
     "too many names in the file (more than 16000)", true},
    {ParseMessage::RestNotAnalysed, "   ---Остальная часть формулы не анализируется (до \";\")",
     "the rest of the formula, up to its \";\", is not read", false},
    {ParseMessage::LineNotAnalysed, "   ---не анализируется", "not read", false},
    {ParseMessage::NoFormulaRead, "ОШИБКА: не прочитано ни одной формулы!",
     "not a single formula was read", true},
};

// Taken from the table itself, so the converted array in MessageText grows with it and needs no
// separate count.
constexpr std::size_t MessageCount = std::size(Messages);

// True when each row stands at the index equal to its enum value. BadIdentifier, for example, is
// the fifth enumerator, has the value 4 and must be Messages[4]. A message put into the middle of
// the enum therefore needs its row at the same place in the table, as all later values shift by
// one.
constexpr bool RowsInEnumOrder() {
    for (std::size_t i = 0; i < MessageCount; ++i)
        if (static_cast<std::size_t>(Messages[i].Message) != i)
            return false;
    return true;
}
// Without this order MessageText and MessageRowOf would give the text of another message, with
// nothing at run time to show it.
static_assert(RowsInEnumOrder(), "one row per message, in the order of ParseMessage");

} // namespace

// Gives a reference into an array that lives until the program ends, so callers may keep it and no
// text is converted or copied per call. The message must be a declared enumerator, since its value
// is the index.
const std::string& MessageText(ParseMessage message) {
    // Converted on the first call and only read afterwards. The language runs the initialisation
    // of a local static once, even when several threads make that first call together.
    static const auto texts = [] {
        std::array<std::string, MessageCount> converted;
        // Uses the same index as the table, so the row order checked above holds for the converted
        // texts too.
        for (std::size_t i = 0; i < MessageCount; ++i)
            converted[i] = Utf8ToCp1251(Messages[i].Utf8);
        return converted;
    }();
    return texts[static_cast<std::size_t>(message)];
}

// A view of the static table, not a copy: it stays valid for the whole run, as do the string views
// in its rows, which point at literals.
std::span<const ParseMessageRow> ParseMessageRows() {
    return Messages;
}

// The row in UTF-8 with its English reading, found by index without a search. The same
// precondition holds as for MessageText.
const ParseMessageRow& MessageRowOf(ParseMessage message) {
    return Messages[static_cast<std::size_t>(message)];
}

} // namespace zorv
