#include "model/NumberText.h"

#include <array>
#include <charconv>

namespace zorv {

namespace {

// Room for the longest fixed-point text of a single: 39 digits before the point, a sign, the
// point and the decimals (to_chars writes the integral digits of the double exactly).
constexpr int MaxDecimals = 100;
constexpr std::size_t TextRoom = 48 + MaxDecimals;

} // namespace

std::string FormatFixed(float value, int decimals, int width) {
    decimals = decimals < 0 ? 0 : (decimals > MaxDecimals ? MaxDecimals : decimals);
    std::array<char, TextRoom> text;
    const double exact = value;
    const std::to_chars_result written = std::to_chars(text.data(), text.data() + text.size(),
                                                       exact, std::chars_format::fixed, decimals);
    const std::size_t length =
        written.ec == std::errc{} ? static_cast<std::size_t>(written.ptr - text.data()) : 0;
    std::string result;
    if (width > 0 && length < static_cast<std::size_t>(width))
        result.assign(static_cast<std::size_t>(width) - length, ' ');
    result.append(text.data(), length);
    return result;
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
    std::array<char, 24> text;
    const std::to_chars_result written =
        std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), written.ptr);
}

} // namespace zorv
