#pragma once
// The ticks of an axis: round values (1, 2 or 5 times a power of ten apart) within a range,
// about as many as asked for, and their labels in the shortest form.

#include <string>
#include <vector>

namespace zorv {

// The tick values from..to, from lowest; none when the range is empty or not finite.
std::vector<double> TickValues(double from, double to, int about);

// A tick's label: the value with as many digits as the ticks' spacing needs ("0.25", "-3",
// "1e+06").
std::string TickLabel(double value, double spacing);

} // namespace zorv
