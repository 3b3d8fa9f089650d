/*
 * Checks the conversions between code page 1251 bytes, Unicode and UTF-8. A table fixes single
 * bytes, one Russian phrase goes in both directions, and the overload that fills a caller's
 * QString is run on one string several times. The last test sends all 256 byte values through both
 * directions.
 */
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(Cp1251Test, BytesShowAsTheirUnicodeCharacters) {
    struct Case {
        unsigned char Byte;
        char16_t Unicode;
    };
    // 0x98 has no character in the code page. It is expected as U+0098, its own value, so it can
    // still come back as the same byte.
    const Case cases[] = {
        {0x41, u'A'},   {0x7F, 0x7F},   {0x80, u'Ђ'}, {0x88, u'€'}, {0x96, u'–'},
        {0x98, 0x0098}, {0xA0, 0x00A0}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xB9, u'№'},
        {0xC0, u'А'},   {0xDF, u'Я'},   {0xE0, u'а'}, {0xFF, u'я'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp1251ToUnicode(c.Byte), c.Unicode) << int(c.Byte);
}

TEST(Cp1251Test, TextsGoBothWays) {
    const std::string bytes = "\xC7\xE0\xEA\xF0\xFB\xF2\xFC \xEE\xEA\xED\xEE"; // Закрыть окно
    EXPECT_EQ(Cp1251ToUnicode(bytes), QStringLiteral("Закрыть окно"));
    EXPECT_EQ(UnicodeToCp1251(QStringLiteral("Закрыть окно")), bytes);
    EXPECT_EQ(Utf8ToCp1251("Закрыть окно"), bytes);
    EXPECT_EQ(UnicodeToCp1251(QStringLiteral("a\u4E00b")), "a?b"); // not in the code page
}

// The reused text takes each new text whole, longer or shorter, even while a copy of the
// previous one is still held.
TEST(Cp1251Test, AReusedTextTakesEachNewTextWhole) {
    QString text;
    Cp1251ToUnicode("\xC7\xE0\xEA\xF0\xFB\xF2\xFC \xEE\xEA\xED\xEE", text);
    EXPECT_EQ(text, QStringLiteral("Закрыть окно"));
    // QString copies share their buffer, so filling text in place without detaching would change
    // held too.
    const QString held = text;
    Cp1251ToUnicode("X1=  0.5", text);
    EXPECT_EQ(text, QStringLiteral("X1=  0.5"));
    EXPECT_EQ(held, QStringLiteral("Закрыть окно"));
    Cp1251ToUnicode("", text);
    EXPECT_TRUE(text.isEmpty());
}

TEST(Cp1251Test, EveryByteComesBackUnchanged) {
    for (int byte = 0; byte < 256; ++byte) {
        // The count and character constructor keeps byte 0 as a string of length one; a C string
        // would end there.
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(UnicodeToCp1251(Cp1251ToUnicode(one)), one) << byte;
    }
}

} // namespace
} // namespace zorv
