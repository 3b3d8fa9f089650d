#include "files/FormulaLexer.h"

#include "files/NumberReader.h"

#include <array>

namespace zorv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr auto DelimiterSet = [] {
    std::array<bool, 256> set{};
    for (const char c : TokenDelimiters)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}();

bool IsDelimiter(char c) {
    return DelimiterSet[static_cast<unsigned char>(c)];
}

// The index of the first character of text at or after from that satisfies is, or the size.
template <typename Predicate>
std::size_t FindFirst(std::string_view text, std::size_t from, Predicate is) {
    while (from < text.size() && !is(text[from]))
        ++from;
    return from;
}

TokenKind KindOfFirst(char c) {
    switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
        return 'o';
    case '(':
    case '[':
    case '{':
        return '(';
    case ')':
    case ']':
    case '}':
        return ')';
    case ';':
        return ';';
    default:
        return 'n';
    }
}

// The rest of the line from the position on (1-based), trimmed.
std::string_view RestOfLine(const std::string& line, int16_t position) {
    const std::size_t from = position > 0 ? static_cast<std::size_t>(position - 1) : 0;
    if (from >= line.size())
        return {};
    return TrimControls(std::string_view(line).substr(from));
}

// Whether c may stand in a number before its exponent: a sign, a digit, the point, a blank.
bool MayStandBeforeExponent(char c) {
    return IsDigit(c) || c == '.' || c == '+' || c == '-' || c == ' ';
}

// A name or a number runs to the next delimiter; an exponent with its sign stays inside a
// numeral such as "1.5e-3", since the text before the "e" is a number. The text before the
// first "e" can be a number only when every character before it may stand in one, so the
// search for the "e" ends at the first character that may not.
std::string_view NameOrNumber(std::string_view rest) {
    std::size_t searchFrom = 0;
    const std::size_t e = FindFirst(rest, 0, [](char c) { return !MayStandBeforeExponent(c); });
    if (e < rest.size() && (rest[e] == 'e' || rest[e] == 'E') && e > 0 &&
        IsNumber(rest.substr(0, e))) {
        std::size_t k = e + 1;
        if (k < rest.size() && (rest[k] == '+' || rest[k] == '-'))
            ++k;
        if (k < rest.size() && IsDigit(rest[k]))
            searchFrom = k;
    }
    return rest.substr(0, FindFirst(rest, searchFrom, IsDelimiter));
}

} // namespace

Token NextToken(ParseContext& context, std::string& line, int16_t& position) {
    std::string_view rest = RestOfLine(line, position);
    while (rest.empty()) {
        if (!context.ReadLine(line)) {
            if (!context.EndOfFileReported)
                context.Log.Line(ParseMessage::EndOfFileInFormula);
            context.EndOfFileReported = true;
            return {};
        }
        position = 1;
        rest = line;
    }
    position = static_cast<int16_t>(rest.data() - line.data() + 1);

    const TokenKind kind = KindOfFirst(rest.front());
    if (kind != 'n')
        return Token{std::string(1, rest.front()), kind};
    return Token{std::string(NameOrNumber(rest)), 'n'};
}

} // namespace zorv
