#pragma once
// Model files are Windows-1251 text, yet editors on Linux write UTF-8: a byte order mark at
// the start of a file is passed over, and UTF-8 characters pasted into a line (a minus from a
// PDF, curly quotes, a non-breaking space) are found so that a user can be told what to type.

#include "files/Diagnostics.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Removes a byte order mark from the start of the first line of a file; true when there was
// one.
bool StripByteOrderMark(std::string& line);

// One well-formed UTF-8 sequence of two to four bytes in a line.
struct Utf8Character {
    std::size_t Offset = 0; // 0-based, in bytes
    std::size_t Length = 0;
    char32_t CodePoint = 0;
};
std::vector<Utf8Character> FindUtf8Characters(std::string_view line);

// "U+2212 MINUS SIGN is UTF-8 text, not Windows-1251: write '-'", and the like.
std::string Utf8CharacterText(char32_t codePoint);

// A file's text for a UTF-8 terminal: a well-formed UTF-8 character stays as it is (it was
// pasted as UTF-8, and is told as such), every other byte is read as Windows-1251.
std::string ReadableUtf8(std::string_view fileText);

// The findings of a line as the file holds it: one warning per UTF-8 character, and one at the
// first character not read when the line was cut at MaxLineLength characters.
void ReportLineText(std::string_view line, int32_t lineNumber, bool cut, Diagnostics& sink);
// The warning that the byte order mark at the start of the file was passed over.
void ReportByteOrderMark(Diagnostics& sink);

} // namespace zorv
