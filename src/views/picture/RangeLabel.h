#pragma once
// The text of a plot range label.

#include <string>

namespace zorv {

// value with 4 decimals in a field of 10 characters, stripped of its blanks: "100.0000",
// "-0.2500". Wider numbers take the room they need.
std::string RangeLabelText(float value);

} // namespace zorv
