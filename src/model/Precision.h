#pragma once
// The arithmetic a model's steps are made in: single precision, as the formula language has
// always defined it, or double precision by the same rules with every rounding to float
// replaced by a rounding to double.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

enum class Precision : uint8_t {
    Single, // every value and result a float
    Double, // every value and result a double
};

// "single" or "double".
std::string_view PrecisionName(Precision precision);

// The precision of that name; none for any other text.
std::optional<Precision> ParsePrecision(std::string_view name);

} // namespace zorv
