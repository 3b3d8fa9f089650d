#pragma once
// The parse log: the echo of every line read from the formula file, with the messages about
// it right below. Every log line ends with LF. With a sink, every error message written is
// also reported as a finding at the place its marker points to.

#include "files/Diagnostics.h"
#include "files/ParseMessages.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zorv {

class ParseLog {
public:
    explicit ParseLog(std::ostream& stream, Diagnostics* sink = nullptr)
        : Stream(&stream), Sink(sink) {}

    // "12: " and the trimmed line.
    void EchoLine(int32_t lineNumber, std::string_view line);
    // Position + 3 blanks, then the message: with a two-digit line number the first "^"
    // stands right under the character at the position.
    void ErrorMarker(int16_t position, ParseMessage message);
    // The same log line, with a finding that reads as reading instead of the message's own
    // English: where the reader can tell what the commonest cause of the message is.
    void ErrorMarker(int16_t position, ParseMessage message, std::string reading);
    // The two lines of an incorrect identifier: the marker and the identifier rule under it.
    void IdentifierMarker(int16_t position);
    // A message on its own line, as it stands.
    void Line(ParseMessage message);
    // A message followed on the same line by more text (a name).
    void Line(ParseMessage message, std::string_view tail);
    // Blanks, then a message.
    void IndentedLine(int blanks, ParseMessage message);
    // The incorrect-variable-name message and the variable rule under it.
    void VariableNameLines();

    // The characters trimmed off the start of the line echoed last: a finding's column counts
    // them, so that it points into the line as the file holds it.
    void SetLineIndent(int indent) { LineIndent = indent; }

    void Flush() { Stream->flush(); }
    // Nothing more is written: after a failed read of the formula file no message of the
    // reader would be true of the file, so the log ends with the echo of the last line read.
    void End() {
        Stream->flush();
        Stream = &Discard;
        Sink = nullptr;
    }

private:
    void Write(int blanks, ParseMessage message, std::string_view tail = {});
    void Report(int blanks, ParseMessage message, std::string_view tail);
    void Blanks(int count);
    void WriteRule(ParseMessage begin);

    std::ostream* Stream;
    std::ostream Discard{nullptr}; // without a buffer every write is dropped
    Diagnostics* Sink;
    int32_t EchoedLine = 0;
    int LineIndent = 0;
    int32_t LinesWritten = 0;
    std::string Reading; // for the next finding, when not empty
};

} // namespace zorv
