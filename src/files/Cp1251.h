#pragma once
// The parse log is Windows-1251 text, while its Russian texts are kept in the source as UTF-8.

#include <string>
#include <string_view>

namespace zorv {

// Converts UTF-8 text to Windows-1251: ASCII stays as it is, the Russian letters (with Ё and ё)
// become their single bytes, and any other character becomes "?".
std::string Utf8ToCp1251(std::string_view utf8);

// The Unicode character of a Windows-1251 byte; 0x98, which the code page leaves unassigned,
// gives U+0098.
char16_t Cp1251ToUnicode(unsigned char byte);

// Appends the UTF-8 form of a code point below U+10000.
void AppendUtf8(char16_t codePoint, std::string& utf8);

} // namespace zorv
