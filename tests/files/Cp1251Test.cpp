#include "files/Cp1251.h"
#include "files/ParseMessages.h"
#include "files/TextEncoding.h"

#include <gtest/gtest.h>

using zorv::MessageText;
using zorv::ParseMessage;
using zorv::Utf8ToCp1251;

TEST(Cp1251, ConvertsRussianLettersAndKeepsAscii) {
    struct Case {
        const char* Utf8;
        std::string Bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"dX/dt= a;", "dX/dt= a;"},
        {"ОШИБКА", "\xCE\xD8\xC8\xC1\xCA\xC0"},
        {"Ёё ая", "\xA8\xB8 \xE0\xFF"},
        {"АЯ", "\xC0\xDF"},
        {"€x", "?x"},    // no Windows-1251 byte that the log writes
        {"\xFFz", "?z"}, // not UTF-8 at all
        {"\xD0", "?"},   // a sequence cut short
        {"\xD0"
         "a",
         "?a"}, // the byte after a broken lead is read again
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCp1251(c.Utf8), c.Bytes) << c.Utf8;
}

// Every byte of the code page, and the UTF-8 a user pasted, readable in a UTF-8 terminal.
TEST(Cp1251, FileTextReadsAsUtf8) {
    struct Case {
        std::string Bytes;
        const char* Utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"X = 1", "X = 1"},
        {"\xC8\xEA\xF1", "Икс"},
        {"\xA8\xB8\xB9\xAB\xBB", "Ёё№«»"},
        {"\x80\x88\x96\x97\xA0", "Ђ€–—\u00A0"},
        {"\x98", "\xC2\x98"}, // unassigned, kept as its C1 control
        {"\xE2\x88\x92"
         "1",
         "−1"}, // pasted as UTF-8, told as such
        {"a\xAB"
         "b\xE2\x80\x9C",
         "a«b“"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zorv::ReadableUtf8(c.Bytes), c.Utf8) << c.Utf8;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string text = zorv::ReadableUtf8(std::string(1, static_cast<char>(byte)));
        EXPECT_TRUE(zorv::FindUtf8Characters(text).size() == 1) << byte;
    }
}

TEST(ParseMessages, KeepLeadingBlanksAndQuotes) {
    EXPECT_EQ(MessageText(ParseMessage::RestNotAnalysed),
              Utf8ToCp1251("   ---Остальная часть формулы не анализируется (до \";\")"));
    EXPECT_EQ(MessageText(ParseMessage::VariableRuleBegin).substr(0, 8), "       \xEF");
    EXPECT_EQ(MessageText(ParseMessage::BadVariableName).substr(0, 7), "    ^^^");
    EXPECT_EQ(MessageText(ParseMessage::EndOfFileInFormula).substr(0, 6),
              "\xCE\xD8\xC8\xC1\xCA\xC0");
}
