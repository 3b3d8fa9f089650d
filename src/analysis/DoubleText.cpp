/*
 * Formats a double through std::to_chars without a precision, after catching NaN so its sign never
 * shows.
 */
#include "analysis/DoubleText.h"

#include <charconv>
#include <cmath>

namespace zorv {

std::string DoubleText(double value) {
    if (std::isnan(value))
        return "nan";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace zorv
