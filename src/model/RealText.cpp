#include "model/RealText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zorv {

char* WriteReal(char* first, float value) {
    // to_chars writes a NaN with its sign bit as "-nan"; the sign of a NaN means nothing.
    if (std::isnan(value)) {
        std::memcpy(first, "nan", 3);
        return first + 3;
    }
    return std::to_chars(first, first + MaxRealTextLength, value).ptr;
}

std::string RealText(float value) {
    char text[MaxRealTextLength];
    return std::string(text, WriteReal(text, value));
}

namespace {

bool ReadsBack(const char* first, const char* last, double value) {
    double back = 0.0;
    const auto [end, error] = std::from_chars(first, last, back);
    return error == std::errc() && end == last && back == value;
}

// The significant digits of the shortest text that reads back: no text of fewer digits can.
int ShortestDigits(double value) {
    char text[MaxDoubleTextLength + 8];
    const char* const end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const char* const e = std::find(static_cast<const char*>(text), end, 'e');
    return static_cast<int>(std::count_if(static_cast<const char*>(text), e,
                                          [](char c) { return c >= '0' && c <= '9'; }));
}

} // namespace

// to_chars in the general format with a precision is "%.{p}g", whatever the locale. The
// smallest p that reads back has the fewest digits; where it is in exponent form with an
// exponent e < 17, p = e + 1 gives the same value without the exponent, which may be shorter
// ("100", not "1e+02"). No other p can be shorter than these two.
char* WriteDoubleReal(char* first, double value) {
    if (std::isnan(value)) {
        std::memcpy(first, "nan", 3);
        return first + 3;
    }
    char* const last = first + MaxDoubleTextLength;
    int precision = std::isfinite(value) ? std::clamp(ShortestDigits(value), 1, 17) : 1;
    char* end = first;
    for (;; ++precision) {
        end = std::to_chars(first, last, value, std::chars_format::general, precision).ptr;
        if (precision >= 17 || !std::isfinite(value) || ReadsBack(first, end, value))
            break;
    }
    const char* const e = std::find(first, end, 'e');
    if (e == end)
        return end;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    if (exponent < precision || exponent >= 17)
        return end;
    char fixed[MaxDoubleTextLength];
    char* const fixedEnd =
        std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::general, exponent + 1)
            .ptr;
    if (fixedEnd - fixed >= end - first || !ReadsBack(fixed, fixedEnd, value))
        return end;
    return std::copy(fixed, fixedEnd, first);
}

std::string DoubleRealText(double value) {
    char text[MaxDoubleTextLength];
    return std::string(text, WriteDoubleReal(text, value));
}

char* WriteRealInPrecision(char* first, double value, bool isDouble) {
    return isDouble ? WriteDoubleReal(first, value) : WriteReal(first, static_cast<float>(value));
}

std::string RealTextInPrecision(double value, bool isDouble) {
    return isDouble ? DoubleRealText(value) : RealText(static_cast<float>(value));
}

} // namespace zorv
