/*
 * Calls NextToken repeatedly and checks the token texts, their kind characters, the position and
 * the log. NextToken moves the position only to the start of the token it returns, so the caller
 * must add the token's length before asking for the next one; LexAll does this until an empty
 * token reports the end of the file. When a line is used up, NextToken fetches the next from the
 * context's file, echoes it and counts it.
 */
#include "files/FormulaLexer.h"

#include "ParseTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <utility>
#include <vector>

using zorv::NextToken;
using zorv::ParseContext;
using zorv::test::Cp;

namespace {

using TokenList = std::vector<std::pair<std::string, char>>;

struct Lexed {
    TokenList Tokens;
    std::string Log;
    int32_t LineNumber = 0;
};

// Every token of the current line and of the lines after it, up to the end of the file.
Lexed LexAll(std::string firstLine, const std::string& followingLines = "") {
    std::istringstream file(followingLines);
    std::ostringstream log;
    ParseContext context(file, log);
    std::string line = std::move(firstLine);
    int16_t position = 1;
    Lexed result;
    // The bound ends the loop even if an empty token never comes; the longest case here needs far
    // fewer calls.
    for (int guard = 0; guard < 100; ++guard) {
        const zorv::Token token = NextToken(context, line, position);
        if (token.Empty())
            break;
        result.Tokens.emplace_back(token.Text, token.Kind);
        // Uses the token's length in the line, kept tabs included: "x\t" at position 1 puts the
        // next call at 3, on the "+".
        position = static_cast<int16_t>(position + token.Text.size());
    }
    result.Log = log.str();
    result.LineNumber = context.LineNumber;
    return result;
}

// LexAll reads until the file runs out, so this message closes each log it collects.
const std::string EndOfFileLine = Cp("ОШИБКА: конец файла встречен раньше конца формулы\n");

} // namespace

TEST(FormulaLexer, SplitsALineIntoTokens) {
    struct Case {
        std::string Line;
        TokenList Tokens;
    };
    // A sign after "e" stays in the token only when a number precedes that "e": "1.5e-3" is one
    // token, "a1e+5" is three. Spaces around a token are dropped, but a space inside it and a tab
    // are kept.
    const Case cases[] = {
        {"1.5e-3*x", {{"1.5e-3", 'n'}, {"*", 'o'}, {"x", 'n'}}},
        {"a1e+5", {{"a1e", 'n'}, {"+", 'o'}, {"5", 'n'}}},
        {"x+exp(1)", {{"x", 'n'}, {"+", 'o'}, {"exp", 'n'}, {"(", '('}, {"1", 'n'}, {")", ')'}}},
        {"2E+7;", {{"2E+7", 'n'}, {";", ';'}}},
        {"{a]", {{"{", '('}, {"a", 'n'}, {"]", ')'}}},
        {"[b}", {{"[", '('}, {"b", 'n'}, {"}", ')'}}},
        {"2 e5", {{"2 e5", 'n'}}},
        {"2 e5+1", {{"2 e5", 'n'}, {"+", 'o'}, {"1", 'n'}}},
        {"1e5e-3", {{"1e5e", 'n'}, {"-", 'o'}, {"3", 'n'}}},
        {"1 + 2e5", {{"1", 'n'}, {"+", 'o'}, {"2e5", 'n'}}},
        {"x\t+ 1", {{"x\t", 'n'}, {"+", 'o'}, {"1", 'n'}}},
        {"2\t*x", {{"2\t", 'n'}, {"*", 'o'}, {"x", 'n'}}},
        {"  a  ^  b  ", {{"a", 'n'}, {"^", 'o'}, {"b", 'n'}}},
        {"e-5", {{"e", 'n'}, {"-", 'o'}, {"5", 'n'}}},
        // The text before the first "e" is no number: the exponent's sign ends the token.
        {"1.5.2e-3", {{"1.5.2e", 'n'}, {"-", 'o'}, {"3", 'n'}}},
        {"1-2e-3", {{"1", 'n'}, {"-", 'o'}, {"2e-3", 'n'}}},
        {"3x1e-5", {{"3x1e", 'n'}, {"-", 'o'}, {"5", 'n'}}},
        {"1\te-5", {{"1\te", 'n'}, {"-", 'o'}, {"5", 'n'}}},
        {"2.e-1", {{"2.e-1", 'n'}}},
        {"a/b;c", {{"a", 'n'}, {"/", 'o'}, {"b", 'n'}, {";", ';'}, {"c", 'n'}}},
    };
    for (const Case& c : cases) {
        const Lexed lexed = LexAll(c.Line);
        EXPECT_EQ(lexed.Tokens, c.Tokens) << c.Line;
        EXPECT_EQ(lexed.Log, EndOfFileLine) << c.Line;
    }
}

TEST(FormulaLexer, LeavesThePositionOnTheTokensFirstCharacter) {
    std::istringstream file("");
    std::ostringstream log;
    ParseContext context(file, log);
    std::string line = "a   +b";
    int16_t position = 2;
    const zorv::Token token = NextToken(context, line, position);
    EXPECT_EQ(token.Text, "+");
    // The search starts at 2, skips the three blanks and stops on the "+", character 5.
    EXPECT_EQ(position, 5);
}

TEST(FormulaLexer, ReadsOnOverFurtherLinesAndEchoesThem) {
    const Lexed lexed = LexAll("a*", "\n  \t\r\n b;\r\n");
    EXPECT_EQ(lexed.Tokens, (TokenList{{"a", 'n'}, {"*", 'o'}, {"b", 'n'}, {";", ';'}}));
    // The echo leaves out blanks at the ends of a line and the carriage return; lines with nothing
    // else on them still count.
    EXPECT_EQ(lexed.Log, "1: \n2: \n3: b;\n" + EndOfFileLine);
    EXPECT_EQ(lexed.LineNumber, 3);
}

TEST(FormulaLexer, WritesTheEndOfFileMessageOnce) {
    std::istringstream file("\n");
    std::ostringstream log;
    ParseContext context(file, log);
    std::string line = "x";
    // Just past the end of "x", so the first call has to turn to the file at once.
    int16_t position = 2;
    EXPECT_TRUE(NextToken(context, line, position).Empty());
    EXPECT_TRUE(NextToken(context, line, position).Empty());
    EXPECT_EQ(log.str(), "1: \n" + EndOfFileLine);
}

TEST(FormulaLexer, CountsLinesPastTheLargestNumberWithoutOverflow) {
    std::istringstream file("a\n");
    std::ostringstream log;
    ParseContext context(file, log);
    // The next line read must wrap the counter to the smallest value; plain signed overflow would
    // be undefined behaviour in C++.
    context.LineNumber = std::numeric_limits<int32_t>::max();
    std::string line;
    int16_t position = 1;
    EXPECT_EQ(NextToken(context, line, position).Text, "a");
    EXPECT_EQ(context.LineNumber, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(log.str(), "-2147483648: a\n");
}
