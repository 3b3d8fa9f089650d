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

} // namespace zorv
