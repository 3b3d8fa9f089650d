#pragma once
// What the tools say on standard error when an orbit they follow has become a rounding cycle,
// and how a sweep counts the points whose orbits did.

#include "analysis/OrbitCycles.h"
#include "model/Precision.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

// "warning: the single-precision orbit repeats itself exactly from step S with period P; ...",
// the precision the model's states are held in; a single-precision one ends with the advice
// "(try --precision double)", a double-precision one has no wider precision to try.
std::string CycleWarningLine(const OrbitCycle& cycle, Precision precision);

// "cycles: C of N points ended on a single-precision rounding cycle"
std::string CycleCountLine(std::size_t cycles, std::size_t points, std::string_view what,
                           Precision precision);

} // namespace zorv
