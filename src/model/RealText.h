#pragma once
// Reals as zorv-batch writes them: the shortest text that reads back to the same single
// ("1.5", "-0.015", "1e+20", "inf", "-inf"); every NaN is "nan".

#include <string>

namespace zorv {

// The longest text WriteReal can produce ("-1.17549435e-38" has 15 characters).
inline constexpr int MaxRealTextLength = 16;

// Writes the text at first, which must have room for MaxRealTextLength characters, and
// returns the end of what was written.
char* WriteReal(char* first, float value);

std::string RealText(float value);

// A double-precision real: the shortest "%.{p}g" text, p = 1..17, that reads back to the
// same double, the smallest p among texts of one length ("0.1", "0.30000000000000004", "100",
// "1e+300", "inf"); every NaN is "nan".
inline constexpr int MaxDoubleTextLength = 26;
char* WriteDoubleReal(char* first, double value);
std::string DoubleRealText(double value);

// A value of a model in the text of its precision: WriteDoubleReal for a double-precision
// model, otherwise WriteReal of the value rounded to single.
char* WriteRealInPrecision(char* first, double value, bool isDouble);
std::string RealTextInPrecision(double value, bool isDouble);

} // namespace zorv
