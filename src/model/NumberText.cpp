/*
 * Turns numbers into text through std::to_chars in a local buffer, then appends to the caller's
 * string. The Append functions do the work; the Format functions wrap them with a new string, and
 * TrimmedFixed cuts the padding off again.
 */
#include "model/NumberText.h"

#include <array>
#include <charconv>

namespace zorv {

namespace {

// Room for the longest fixed-point text of a single: 39 digits before the point, a sign, the
// point and the decimals (to_chars writes the integral digits of the double exactly).
constexpr int MaxDecimals = 100;
// The longest text takes 1 + 39 + 1 + 100 = 141 characters, which fits into these 148.
constexpr std::size_t TextRoom = 48 + MaxDecimals;

} // namespace

std::string FormatFixed(float value, int decimals, int width) {
    std::string result;
    AppendFixed(result, value, decimals, width);
    return result;
}

void AppendFixed(std::string& text, float value, int decimals, int width) {
    // The buffer is sized for MaxDecimals, so the count is limited first: -3 becomes 0 and 250
    // becomes 100.
    decimals = decimals < 0 ? 0 : (decimals > MaxDecimals ? MaxDecimals : decimals);
    std::array<char, TextRoom> digits;
    const double exact = value;
    const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                                       exact, std::chars_format::fixed, decimals);
    const std::size_t length =
        written.ec == std::errc{} ? static_cast<std::size_t>(written.ptr - digits.data()) : 0;
    // The width is tested for being positive before the cast, which would make a negative one
    // huge. With width 6, "1.50" gets two blanks.
    if (width > 0 && length < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - length, ' ');
    text.append(digits.data(), length);
}

std::string TrimmedFixed(float value, int decimals, int width) {
    std::string text = FormatFixed(value, decimals, width);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string FormatWhole(int64_t value) {
    std::string text;
    AppendWhole(text, value);
    return text;
}

void AppendWhole(std::string& text, int64_t value) {
    // The longest value, the lowest int64_t, needs 20 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    std::array<char, 24> digits;
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text.append(digits.data(), written.ptr);
}

} // namespace zorv
