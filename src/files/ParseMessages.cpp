/*
 * Holds the log's messages as a UTF-8 table and hands them out as Windows-1251 strings. The enum
 * value of a message is its index in both the table and the converted array, so a lookup needs no
 * search. A compile-time check ties the order of the rows to the enum, and the first call of
 * MessageText converts the whole table; later calls only index the result.
 */
#include "files/ParseMessages.h"

#include "files/Cp1251.h"

#include <array>
#include <string_view>

namespace zorv {

namespace {

// The text is a view of a string literal, which lives as long as the program.
struct MessageRow {
    ParseMessage Message;
    std::string_view Utf8;
};

// The leading blanks belong to the texts.
constexpr MessageRow Messages[] = {
    {ParseMessage::EndOfFileInFormula, "ОШИБКА: конец файла встречен раньше конца формулы"},
    {ParseMessage::ExpressionError, "^^^ОШИБКА в выражении"},
    {ParseMessage::SuperfluousBracket, "^^^ОШИБКА: лишняя скобка"},
    {ParseMessage::OperatorExpected, "^^^ОШИБКА: ожидается знак операции"},
    {ParseMessage::BadIdentifier, "^^^ОШИБКА: некорректный идентификатор"},
    {ParseMessage::IdentifierRuleBegin, " идентификатор начинается с лат.буквы и содержит до "},
    {ParseMessage::RuleEnd, " символов (лат.букв и цифр)"},
    {ParseMessage::LeftBracketExpected, "^^^ОШИБКА: ожидается левая скобка"},
    {ParseMessage::ClosingBracketsMissing, "^^^ОШИБКА: недостает закрывающих скобок"},
    {ParseMessage::EmptyExpression, "^^^ОШИБКА: пустое (под)выражение"},
    {ParseMessage::TermExpected, "^^^ОШИБКА: ожидается терм"},
    {ParseMessage::TooManyOperands, "^^^ОШИБКА: слишком много операндов (более 100)"},
    {ParseMessage::TooManyOperators, "^^^ОШИБКА: слишком много знаков операций (более 100)"},
    {ParseMessage::FormulaTooLong, "^^^ОШИБКА: слишком длинная формула (более 1000 элементов)"},
    {ParseMessage::NestingTooDeep, "^^^ОШИБКА: слишком глубокая вложенность скобок (более 100)"},
    {ParseMessage::TooManyIdentifiers, "^^^ОШИБКА: слишком много идентификаторов (более 16000)"},
    {ParseMessage::BadHeader,
     "   ^^^ОШИБКА: формула не начинается с dX/dt=, где X - идентификатор"},
    {ParseMessage::BadTimeVariable, "   ^^^ОШИБКА: переменная времени должна иметь имя t либо n"},
    {ParseMessage::BadVariableName, "    ^^^ОШИБКА: некорректное имя переменной"},
    {ParseMessage::VariableRuleBegin, "       переменная начинается с лат.буквы и содержит до "},
    {ParseMessage::RepeatedFormula, "    ^^^ОШИБКА: повторная формула для переменной "},
    {ParseMessage::TooManyVariables, "    ^^^ОШИБКА: слишком много идентификаторов (более 16000)"},
    {ParseMessage::RestNotAnalysed, "   ---Остальная часть формулы не анализируется (до \";\")"},
    {ParseMessage::LineNotAnalysed, "   ---не анализируется"},
    {ParseMessage::NoFormulaRead, "ОШИБКА: не прочитано ни одной формулы!"},
};

// This counts rows, not enumerators, so an enumerator added at the end needs its row added with
// it.
constexpr std::size_t MessageCount = std::size(Messages);

constexpr bool RowsInEnumOrder() {
    // With the rows of BadIdentifier (4) and IdentifierRuleBegin (5) swapped, the loop finds value
    // 5 at i = 4 and the build stops.
    for (std::size_t i = 0; i < MessageCount; ++i)
        if (static_cast<std::size_t>(Messages[i].Message) != i)
            return false;
    return true;
}
static_assert(RowsInEnumOrder(), "one row per message, in the order of ParseMessage");

} // namespace

const std::string& MessageText(ParseMessage message) {
    // A local static is built once, even when several threads make the first call together, and
    // the references handed out stay valid until it is destroyed at program exit.
    static const auto texts = [] {
        std::array<std::string, MessageCount> converted;
        for (std::size_t i = 0; i < MessageCount; ++i)
            converted[i] = Utf8ToCp1251(Messages[i].Utf8);
        return converted;
    }();
    return texts[static_cast<std::size_t>(message)];
}

} // namespace zorv
