#include "views/picture/RangeLabel.h"

#include <charconv>
#include <cmath>

namespace zorv {

// Formatted by std::to_chars rather than printf, whose decimal point follows the locale that
// Qt takes from the environment.
std::string RangeLabelText(float value) {
    // The largest single has 39 integer digits; sign, point and 4 decimals add 6.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                      std::chars_format::fixed, 4);
    // The field of 10 is padded with blanks on the left, which the label strips again.
    return std::string(text, result.ptr);
}

} // namespace zorv
