#include "files/Cp1251.h"
#include "files/ParseMessages.h"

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

TEST(ParseMessages, KeepLeadingBlanksAndQuotes) {
    EXPECT_EQ(MessageText(ParseMessage::RestNotAnalysed),
              Utf8ToCp1251("   ---Остальная часть формулы не анализируется (до \";\")"));
    EXPECT_EQ(MessageText(ParseMessage::VariableRuleBegin).substr(0, 8), "       \xEF");
    EXPECT_EQ(MessageText(ParseMessage::BadVariableName).substr(0, 7), "    ^^^");
    EXPECT_EQ(MessageText(ParseMessage::EndOfFileInFormula).substr(0, 6),
              "\xCE\xD8\xC8\xC1\xCA\xC0");
}
