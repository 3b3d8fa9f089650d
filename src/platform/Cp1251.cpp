/*
 * Converts between Windows-1251 bytes and QString through the single-byte Cp1251ToUnicode, one
 * UTF-16 unit per byte; the way back searches that same mapping, so both directions agree.
 */
#include "platform/Cp1251.h"

#include <QList>

namespace zorv {

namespace {

char ToCp1251(char32_t code) {
    if (code < 0x80)
        return static_cast<char>(code);
    // Tries the upper 128 bytes until one decodes to the code: U+0416 is found at 0xC6.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
        if (Cp1251ToUnicode(static_cast<unsigned char>(byte)) == code)
            return static_cast<char>(byte);
    return '?';
}

} // namespace

QString Cp1251ToUnicode(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes)
        text.append(QChar(Cp1251ToUnicode(static_cast<unsigned char>(byte))));
    return text;
}

void Cp1251ToUnicode(std::string_view bytes, QString& text) {
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(Cp1251ToUnicode(static_cast<unsigned char>(byte)));
}

std::string UnicodeToCp1251(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Whole code points are taken, so a surrogate pair gives one '?', not two.
    for (const char32_t code : text.toUcs4())
        bytes.push_back(ToCp1251(code));
    return bytes;
}

} // namespace zorv
