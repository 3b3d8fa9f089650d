/*
 * Runs a table of texts through NormalizeIdentifier, which rewrites its argument in place and
 * returns whether it is an identifier. An accepted text loses its outer blanks and control
 * characters, is cut to eleven characters and gets a capital first letter with the rest in lower
 * case.
 */
#include "files/Identifier.h"

#include <gtest/gtest.h>

using zorv::NormalizeIdentifier;

TEST(NormalizeIdentifier, AcceptsAndRewritesByTheIdentifierRule) {
    struct Case {
        std::string Text;
        bool IsIdentifier;
        std::string Normal; // only when IsIdentifier
    };
    const Case cases[] = {
        {"  velocity ", true, "Velocity"},
        {"VELOCITY", true, "Velocity"},
        {"VX2", true, "Vx2"},
        {"x", true, "X"},
        {"x\t", true, "X"},
        {"\x01z9\x1F", true, "Z9"},
        {"Abcdefghijklmnop", true, "Abcdefghijk"},
        {"Abcdefghijk_%", true, "Abcdefghijk"}, // beyond the eleventh nothing is examined
        {"Abcdefghij_", false, ""},
        {"2x", false, ""},
        {"x_1", false, ""},
        {"\xE9"
         "1",
         false, ""}, // a Windows-1251 letter
        {"a b", false, ""},
        {"", false, ""},
        {" \t ", false, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.Text;
        EXPECT_EQ(NormalizeIdentifier(text), c.IsIdentifier) << c.Text;
        // After a refusal the text is left unchecked, so its content is not promised.
        if (c.IsIdentifier) {
            EXPECT_EQ(text, c.Normal) << c.Text;
        }
    }
}
