#pragma once
// Real numbers as text: fixed-point with a given number of decimals, right-aligned.
//
// The single is converted exactly to double and written with std::to_chars, so the text does
// not depend on the C locale (the decimal point is always '.') and the decimals are correctly
// rounded from the exact binary value; an exact tie goes to the even digit (0.0078125 with six
// decimals is 0.007812). Negative numbers, negative zero included, carry a leading '-';
// infinities and NaN are written "inf", "-inf" and "nan".

#include <cstdint>
#include <string>

namespace zorv {

// Six decimals in ten characters: bounds, restriction texts and the values window.
inline constexpr int ValueDecimals = 6;
inline constexpr int ValueWidth = 10;
// Four decimals in ten characters, trimmed: the range labels of a plot.
inline constexpr int LabelDecimals = 4;
inline constexpr int LabelWidth = 10;

// `value` with exactly `decimals` digits after the point, padded with leading blanks to
// `width` characters; a longer text takes the room it needs.
std::string FormatFixed(float value, int decimals, int width);
// FormatFixed's text appended to text, which keeps its room from call to call.
void AppendFixed(std::string& text, float value, int decimals, int width);

// FormatFixed without its leading and trailing blanks.
std::string TrimmedFixed(float value, int decimals, int width);

// A whole number in plain decimal, a '-' before a negative one.
std::string FormatWhole(int64_t value);
void AppendWhole(std::string& text, int64_t value);

} // namespace zorv
