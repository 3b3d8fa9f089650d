#include "model/LibraryFunctions.h"

#include <cmath>
#include <limits>
#include <optional>

namespace zorv {

namespace {

constexpr double HalfPi = 1.5707963267948966;

// A value computed in double becomes a stored result only when it is finite as a float.
std::optional<float> Stored(double value) {
    const float result = static_cast<float>(value);
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<float> Tangent(double x) {
    const double cosine = std::cos(x);
    if (cosine == 0.0)
        return std::nullopt;
    return Stored(std::sin(x) / cosine);
}

std::optional<float> Arcsine(double x) {
    if (x < -1.0 || x > 1.0)
        return std::nullopt;
    if (x == -1.0)
        return Stored(-HalfPi);
    if (x == 1.0)
        return Stored(HalfPi);
    return Stored(std::atan(x / std::sqrt(1.0 - x * x)));
}

std::optional<float> Arccosine(double x) {
    if (x < -1.0 || x > 1.0)
        return std::nullopt;
    if (x == 0.0)
        return Stored(HalfPi);
    return Stored(std::atan(std::sqrt(1.0 - x * x) / x));
}

std::optional<float> LibraryValue(int16_t number, float argument) {
    if (std::isnan(argument))
        return std::nullopt;
    const double x = argument;
    switch (number) {
    case 1:
        return Stored(std::fabs(x));
    case 2:
        return x > 0.0 ? 1.0f : (x < 0.0 ? -1.0f : 0.0f);
    case 3:
        return Stored(std::sin(x));
    case 4:
        return Stored(std::cos(x));
    case 5:
        return Tangent(x);
    case 6:
        return Arcsine(x);
    case 7:
        return Arccosine(x);
    case 8:
        return Stored(std::atan(x));
    case 9:
        return x > 0.0 ? Stored(std::log(x)) : std::nullopt;
    case 10:
        return Stored(std::exp(x));
    case 11:
        return x >= 0.0 ? Stored(std::sqrt(x)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

float LibraryFunctionValue(int16_t number, float x) {
    const std::optional<float> value = LibraryValue(number, x);
    return value ? *value : std::numeric_limits<float>::quiet_NaN();
}

} // namespace zorv
