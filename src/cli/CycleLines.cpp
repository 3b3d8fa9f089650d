#include "cli/CycleLines.h"

namespace zorv {

std::string CycleWarningLine(const OrbitCycle& cycle, std::string_view precision) {
    const std::string from = std::to_string(cycle.FromStep);
    return "warning: the " + std::string(precision) +
           "-precision orbit repeats itself exactly from step " + from + " with period " +
           std::to_string(cycle.Period) + "; figures after step " + from +
           " describe that cycle (try --precision double)";
}

std::string CycleCountLine(std::size_t cycles, std::size_t points, std::string_view what,
                           std::string_view precision) {
    return "cycles: " + std::to_string(cycles) + " of " + std::to_string(points) + " " +
           std::string(what) + " ended on a " + std::string(precision) +
           "-precision rounding cycle";
}

} // namespace zorv
