/*
 * Converts text between UTF-8 and Windows-1251, one character at a time and with no state kept
 * between calls. Towards Windows-1251, each UTF-8 sequence is decoded to a code point, which is
 * then mapped to one byte by arithmetic. The other way, a byte is looked up in a table and its
 * character is appended as UTF-8. The two directions are not inverses: byte 0xB9 reads as U+2116,
 * but U+2116 is written as "?".
 */
#include "files/Cp1251.h"

#include <array>
#include <cstdint>

namespace zorv {

namespace {

// Bytes 0x80..0xFF; below them the code page is ASCII.
constexpr std::array<char16_t, 128> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

constexpr char Unknown = '?';

// The byte of one code point, or Unknown when Windows-1251 has none that we write.
char Cp1251Byte(char32_t codePoint) {
    if (codePoint < 0x80)
        return static_cast<char>(codePoint);
    // Both alphabets run without a gap from U+0410 to U+044F, as do bytes 0xC0 to 0xFF, so an
    // offset is enough: U+044F gives 0xC0 + 0x3F = 0xFF. U+0401 and U+0451 lie outside that run
    // and are matched singly below.
    if (codePoint >= U'А' && codePoint <= U'я')
        return static_cast<char>(0xC0 + (codePoint - U'А'));
    if (codePoint == U'Ё')
        return static_cast<char>(0xA8);
    if (codePoint == U'ё')
        return static_cast<char>(0xB8);
    return Unknown;
}

// Reads one UTF-8 sequence at text[i] and moves i past it; a malformed sequence gives
// the replacement U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    // The caller ensures i < text.size(). The cast keeps bytes from 0x80 up from turning negative
    // where char is signed.
    const auto lead = static_cast<unsigned char>(text[i++]);
    int length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80)
        return lead;
    if ((lead & 0xE0) == 0xC0) {
        // Counts the continuation bytes still to come, without the lead byte.
        length = 1;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        codePoint = lead & 0x07;
    } else {
        return U'\uFFFD';
    }
    const std::size_t start = i;
    for (int k = 0; k < length; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Going back to just after the lead byte lets the bytes behind it be read afresh: D0
            // 41 yields U+FFFD and then "A", so the letter is not swallowed.
            i = start;
            return U'\uFFFD';
        }
        // Each continuation byte adds six bits: D0 96 gives (0x10 << 6) | 0x16 = U+0416.
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return codePoint;
}

} // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string result;
    // Every pass takes at least one byte and writes exactly one, so the result never outgrows this
    // reservation. The loop has no step of its own because NextCodePoint moves i.
    result.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        result.push_back(Cp1251Byte(NextCodePoint(utf8, i)));
    return result;
}

char16_t Cp1251ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t(byte) : UpperHalf[byte - 0x80];
}

// Three bytes are enough for any 16-bit value: U+2116 becomes E2 84 96.
void AppendUtf8(char16_t codePoint, std::string& utf8) {
    if (codePoint < 0x80) {
        utf8 += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        utf8 += static_cast<char>(0xC0 | (codePoint >> 6));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        utf8 += static_cast<char>(0xE0 | (codePoint >> 12));
        utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace zorv
