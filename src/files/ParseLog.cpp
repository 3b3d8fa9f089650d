/*
 * Writes the parse log and, when there is a sink, turns its error messages into findings. Messages
 * pass through Write, which prints the line and hands it to Report; echoes and rule lines go
 * straight to the stream and make no finding. A line must be echoed before its messages, since
 * Report takes the line number from the last echo. LinesWritten counts the log lines of all three
 * kinds, so that a finding can point at its own line in the log.
 */
#include "files/ParseLog.h"

#include "files/Identifier.h"
#include "files/LineSource.h"
#include "files/ParseMessages.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace zorv {

namespace {

// The width of "12: ": markers line up under the echo of a two-digit line number.
constexpr int EchoPrefixWidth = 4;

} // namespace

// Written at once, as a file is echoed whole, line by line.
void ParseLog::EchoLine(int32_t lineNumber, std::string_view line) {
    // Room for the longest int32_t (11 characters), ": ", a line of MaxLineLength and the LF.
    char echo[16 + MaxLineLength];
    char* end = std::to_chars(echo, echo + 12, lineNumber).ptr;
    *end++ = ':';
    *end++ = ' ';
    if (line.size() <= MaxLineLength) {
        end = std::copy(line.begin(), line.end(), end);
        *end++ = '\n';
        Stream->write(echo, end - echo);
    } else {
        // A line too long for the buffer is streamed after its prefix instead.
        Stream->write(echo, end - echo);
        *Stream << line << '\n';
    }
    EchoedLine = lineNumber;
    ++LinesWritten;
}

void ParseLog::ErrorMarker(int16_t position, ParseMessage message) {
    IndentedLine(position + 3, message);
}

void ParseLog::ErrorMarker(int16_t position, ParseMessage message, std::string reading) {
    // Report picks this text up through the member. It is cleared afterwards, or the next error
    // would be reported with it too.
    Reading = std::move(reading);
    ErrorMarker(position, message);
    Reading.clear();
}

// Two log lines but at most one finding, as the rule line does not go through Write.
void ParseLog::IdentifierMarker(int16_t position) {
    ErrorMarker(position, ParseMessage::BadIdentifier);
    Blanks(position + 3);
    WriteRule(ParseMessage::IdentifierRuleBegin);
}

void ParseLog::Line(ParseMessage message) {
    Write(0, message);
}

void ParseLog::Line(ParseMessage message, std::string_view tail) {
    Write(0, message, tail);
}

void ParseLog::IndentedLine(int blanks, ParseMessage message) {
    Write(blanks, message);
}

void ParseLog::VariableNameLines() {
    Line(ParseMessage::BadVariableName);
    WriteRule(ParseMessage::VariableRuleBegin);
}

void ParseLog::Write(int blanks, ParseMessage message, std::string_view tail) {
    Blanks(blanks);
    *Stream << MessageText(message) << tail << '\n';
    // Reported before the count goes up, so the finding carries the zero-based index of the log
    // line just written.
    if (Sink != nullptr)
        Report(blanks, message, tail);
    ++LinesWritten;
}

// The column is where the message's first "^" points in the echo above it; a message
// without one points at no column.
void ParseLog::Report(int blanks, ParseMessage message, std::string_view tail) {
    const ParseMessageRow& row = MessageRowOf(message);
    if (!row.IsError)
        return;
    SourcePoint where{EchoedLine > 0 ? EchoedLine : 1, 0};
    if (const std::size_t caret = row.Utf8.find('^'); caret != std::string_view::npos) {
        // A marker at position 5 has 8 blanks; with "^" first in the message that is 8 + 0 + 1 - 4
        // = 5. An indent of 2 trimmed off the line makes it 7.
        const int column = blanks + static_cast<int>(caret) + 1 - EchoPrefixWidth;
        where.Column = (column > 1 ? column : 1) + LineIndent;
    }
    std::string text = Reading.empty() ? std::string(row.English) : Reading;
    // The finding's copy of the log text drops the blanks that only place the marker.
    std::string logText(row.Utf8.substr(row.Utf8.find_first_not_of(' ')));
    if (!tail.empty()) {
        text += " ";
        text += tail;
        logText += tail;
    }
    Sink->Add({FindingKind::Error, where, std::move(text), std::move(logText), LinesWritten});
}

// A count of zero or less writes nothing; a negative one would turn into a huge size in the cast.
void ParseLog::Blanks(int count) {
    if (count > 0)
        *Stream << std::string(static_cast<std::size_t>(count), ' ');
}

// "... содержит до 11 символов (лат.букв и цифр)"
void ParseLog::WriteRule(ParseMessage begin) {
    *Stream << MessageText(begin) << std::to_string(MaxIdentifierLength)
            << MessageText(ParseMessage::RuleEnd) << '\n';
    ++LinesWritten;
}

} // namespace zorv
