#include "files/Cp1251.h"

#include <cstdint>

namespace zorv {

namespace {

constexpr char Unknown = '?';

// The byte of one code point, or Unknown when Windows-1251 has none that we write.
char Cp1251Byte(char32_t codePoint) {
    if (codePoint < 0x80)
        return static_cast<char>(codePoint);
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
    const auto lead = static_cast<unsigned char>(text[i++]);
    int length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80)
        return lead;
    if ((lead & 0xE0) == 0xC0) {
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
            i = start;
            return U'\uFFFD';
        }
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return codePoint;
}

} // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        result.push_back(Cp1251Byte(NextCodePoint(utf8, i)));
    return result;
}

} // namespace zorv
