/*
 * Recognises UTF-8 characters inside text that is meant to be Windows-1251, and either reports
 * them or keeps them while the rest is converted. SequenceAt decides what counts as a character;
 * FindUtf8Characters and ReadableUtf8 both step through the text with it, moving on one byte where
 * it finds none. ReportLineText turns the characters found in a line into warnings, worded by
 * Utf8CharacterText. The byte order mark has to be stripped before a line is searched, or it would
 * be found as the character U+FEFF.
 */
#include "files/TextEncoding.h"

#include "files/Cp1251.h"
#include "files/LineSource.h"

#include <cstdio>

namespace zorv {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence at text[i] (lead byte at least 0x80), or 0.
// Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
std::size_t SequenceAt(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte sequences need no
    // overlong check below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is no character.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(c))
            return 0;
        // Each continuation byte adds six bits. For the minus sign E2 88 92 the lead leaves 2,
        // then 0x88, then 0x2212. After a failure codePoint may hold a partial value, which the
        // callers ignore.
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // A lead of 0xF4 can still carry values up to 0x13FFFF, so the upper limit is checked on the
    // finished value.
    if (overlong || surrogate || codePoint > 0x10FFFF)
        return 0;
    return length;
}

struct KnownCharacter {
    char32_t CodePoint;
    std::string_view Name;
    std::string_view Fix;
};

// The characters that text pasted from documents and word processors brings along.
constexpr KnownCharacter KnownCharacters[] = {
    {0x00A0, "NO-BREAK SPACE", "write a blank"},
    {0x00AD, "SOFT HYPHEN", "delete it"},
    {0x00B2, "SUPERSCRIPT TWO", "write ^2"},
    {0x00B3, "SUPERSCRIPT THREE", "write ^3"},
    {0x00B7, "MIDDLE DOT", "write '*'"},
    {0x00D7, "MULTIPLICATION SIGN", "write '*'"},
    {0x00F7, "DIVISION SIGN", "write '/'"},
    {0x2009, "THIN SPACE", "write a blank"},
    {0x200B, "ZERO WIDTH SPACE", "delete it"},
    {0x2010, "HYPHEN", "write '-'"},
    {0x2012, "FIGURE DASH", "write '-'"},
    {0x2013, "EN DASH", "write '-'"},
    {0x2014, "EM DASH", "write '-'"},
    {0x2018, "LEFT SINGLE QUOTATION MARK", "delete it: the files have no quotes"},
    {0x2019, "RIGHT SINGLE QUOTATION MARK", "delete it: the files have no quotes"},
    {0x201C, "LEFT DOUBLE QUOTATION MARK", "delete it: the files have no quotes"},
    {0x201D, "RIGHT DOUBLE QUOTATION MARK", "delete it: the files have no quotes"},
    {0x2212, "MINUS SIGN", "write '-'"},
    {0x2215, "DIVISION SLASH", "write '/'"},
    {0x2217, "ASTERISK OPERATOR", "write '*'"},
    {0x22C5, "DOT OPERATOR", "write '*'"},
    {0x2264, "LESS-THAN OR EQUAL TO", "write '<='"},
    {0x2265, "GREATER-THAN OR EQUAL TO", "write '>='"},
    {0x202F, "NARROW NO-BREAK SPACE", "write a blank"},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE", "delete it"},
};

std::string CodePointName(char32_t codePoint) {
    char text[16];
    // At least four digits, as in U+00A0; larger values take as many as they need, and the buffer
    // has room for any 32-bit value.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

} // namespace

bool StripByteOrderMark(std::string& line) {
    if (!line.starts_with(Utf8ByteOrderMark))
        return false;
    line.erase(0, Utf8ByteOrderMark.size());
    return true;
}

std::vector<Utf8Character> FindUtf8Characters(std::string_view line) {
    std::vector<Utf8Character> found;
    for (std::size_t i = 0; i < line.size();) {
        char32_t codePoint = 0;
        const std::size_t length =
            static_cast<unsigned char>(line[i]) < 0x80 ? 0 : SequenceAt(line, i, codePoint);
        // ASCII, or a byte that begins no valid sequence. Only this byte is skipped, so a
        // character starting at the next one is still found. Russian words in Windows-1251 mostly
        // pass here, as their letters, ё aside, are bytes from 0xC0 up and cannot be continuation
        // bytes.
        if (length == 0) {
            ++i;
            continue;
        }
        found.push_back({i, length, codePoint});
        i += length;
    }
    return found;
}

std::string Utf8CharacterText(char32_t codePoint) {
    for (const KnownCharacter& known : KnownCharacters) {
        if (known.CodePoint == codePoint)
            return CodePointName(codePoint) + " " + std::string(known.Name) +
                   " is UTF-8 text, not Windows-1251: " + std::string(known.Fix);
    }
    // For characters without a known replacement the advice is about the encoding of the whole
    // file.
    return CodePointName(codePoint) +
           " is UTF-8 text, not Windows-1251: write the file in Windows-1251, or in ASCII";
}

std::string ReadableUtf8(std::string_view fileText) {
    std::string utf8;
    // A lower bound only: a Russian letter is one byte in Windows-1251 but two in UTF-8.
    utf8.reserve(fileText.size());
    for (std::size_t i = 0; i < fileText.size();) {
        const auto byte = static_cast<unsigned char>(fileText[i]);
        char32_t codePoint = 0;
        const std::size_t length = byte < 0x80 ? 0 : SequenceAt(fileText, i, codePoint);
        if (length > 0) {
            utf8.append(fileText.substr(i, length));
            i += length;
            continue;
        }
        AppendUtf8(Cp1251ToUnicode(byte), utf8);
        ++i;
    }
    return utf8;
}

void ReportLineText(std::string_view line, int32_t lineNumber, bool cut, Diagnostics& sink) {
    // Offsets count bytes from 0 and reported columns from 1, so a character at offset 4 is
    // reported in column 5.
    for (const Utf8Character& character : FindUtf8Characters(line))
        sink.Add(FindingKind::Warning, {lineNumber, static_cast<int32_t>(character.Offset) + 1},
                 Utf8CharacterText(character.CodePoint));
    if (cut)
        sink.Add(FindingKind::Warning, {lineNumber, static_cast<int32_t>(MaxLineLength) + 1},
                 "the line is longer than " + std::to_string(MaxLineLength) +
                     " characters: the rest of it is not read");
}

void ReportByteOrderMark(Diagnostics& sink) {
    // Columns of characters begin at 1, so column 0 points at no character of the line.
    sink.Add(FindingKind::Warning, {1, 0},
             "a UTF-8 byte order mark at the start of the file is passed over; the file is read "
             "as Windows-1251");
}

} // namespace zorv
