#pragma once
// The one numeral syntax of the three model files, and the whole-number reader.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

// Leading blanks, an optional sign, digits with an optional point and fraction (or a point
// and optional digits), an optional exponent, trailing blanks, nothing else. "A blank" is
// the space character only. The value is the single nearest to the decimal text; beyond the
// single range it is infinity with its sign, below it 0 or a subnormal.
std::optional<float> ReadNumber(std::string_view text);
bool IsNumber(std::string_view text);
// The same numeral read in double precision: the double nearest to the decimal text, beyond
// the double range infinity with its sign, below it 0 or a subnormal.
std::optional<double> ReadDoubleNumber(std::string_view text);

// An optional sign, decimal digits, trailing blanks; a value outside int32 is no number.
std::optional<int32_t> ReadWholeNumber(std::string_view text);

} // namespace zorv
