#pragma once
// What the tools say on standard error when an orbit they follow has become a rounding cycle,
// and how a sweep counts the points whose orbits did.

#include "analysis/OrbitCycles.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

// The precision the models' states are held in, as the messages name it.
inline constexpr std::string_view StatePrecisionName = "single";

// "warning: the single-precision orbit repeats itself exactly from step S with period P; ..."
std::string CycleWarningLine(const OrbitCycle& cycle,
                             std::string_view precision = StatePrecisionName);

// "cycles: C of N points ended on a single-precision rounding cycle"
std::string CycleCountLine(std::size_t cycles, std::size_t points, std::string_view what,
                           std::string_view precision = StatePrecisionName);

} // namespace zorv
