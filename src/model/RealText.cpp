#include "model/RealText.h"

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

// to_chars in the general format with a precision is "%.{p}g", whatever the locale.
char* WriteDoubleReal(char* first, double value) {
    if (std::isnan(value)) {
        std::memcpy(first, "nan", 3);
        return first + 3;
    }
    char* const last = first + MaxDoubleTextLength;
    for (int precision = 1;; ++precision) {
        char* const end =
            std::to_chars(first, last, value, std::chars_format::general, precision).ptr;
        double back = 0.0;
        std::from_chars(first, end, back);
        if (back == value || precision >= 17 || !std::isfinite(value))
            return end;
    }
}

std::string DoubleRealText(double value) {
    char text[MaxDoubleTextLength];
    return std::string(text, WriteDoubleReal(text, value));
}

} // namespace zorv
