/*
 * Turns a precision into its name and back; matching is exact and case-sensitive, so "Double"
 * gives none.
 */
#include "model/Precision.h"

namespace zorv {

std::string_view PrecisionName(Precision precision) {
    return precision == Precision::Double ? "double" : "single";
}

std::optional<Precision> ParsePrecision(std::string_view name) {
    if (name == "single")
        return Precision::Single;
    if (name == "double")
        return Precision::Double;
    return std::nullopt;
}

} // namespace zorv
