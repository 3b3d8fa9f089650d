#include "files/ParseLog.h"

#include "files/Identifier.h"

#include <string>

namespace zorv {

void ParseLog::EchoLine(int32_t lineNumber, std::string_view line) {
    *Stream << std::to_string(lineNumber) << ": " << line << '\n';
}

void ParseLog::ErrorMarker(int16_t position, ParseMessage message) {
    IndentedLine(position + 3, message);
}

void ParseLog::IdentifierMarker(int16_t position) {
    ErrorMarker(position, ParseMessage::BadIdentifier);
    Blanks(position + 3);
    WriteRule(ParseMessage::IdentifierRuleBegin);
}

void ParseLog::Line(ParseMessage message) {
    *Stream << MessageText(message) << '\n';
}

void ParseLog::Line(ParseMessage message, std::string_view tail) {
    *Stream << MessageText(message) << tail << '\n';
}

void ParseLog::IndentedLine(int blanks, ParseMessage message) {
    Blanks(blanks);
    Line(message);
}

void ParseLog::VariableNameLines() {
    Line(ParseMessage::BadVariableName);
    WriteRule(ParseMessage::VariableRuleBegin);
}

void ParseLog::Blanks(int count) {
    if (count > 0)
        *Stream << std::string(static_cast<std::size_t>(count), ' ');
}

// "... содержит до 11 символов (лат.букв и цифр)"
void ParseLog::WriteRule(ParseMessage begin) {
    *Stream << MessageText(begin) << std::to_string(MaxIdentifierLength)
            << MessageText(ParseMessage::RuleEnd) << '\n';
}

} // namespace zorv
