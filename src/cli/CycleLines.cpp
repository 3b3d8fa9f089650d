/*
 * Builds two message texts and returns them without a line end, so whoever prints them adds it.
 */
#include "cli/CycleLines.h"

namespace zorv {

std::string CycleWarningLine(const OrbitCycle& cycle, Precision precision) {
    // The step is named twice: FromStep 120 with Period 4 gives "exactly from step 120 with period
    // 4; figures after step 120 describe that cycle".
    const std::string from = std::to_string(cycle.FromStep);
    std::string line = "warning: the " + std::string(PrecisionName(precision)) +
                       "-precision orbit repeats itself exactly from step " + from +
                       " with period " + std::to_string(cycle.Period) + "; figures after step " +
                       from + " describe that cycle";
    // Only single precision has a wider one to advise.
    if (precision == Precision::Single)
        line += " (try --precision double)";
    return line;
}

std::string CycleCountLine(std::size_t cycles, std::size_t points, std::string_view what,
                           Precision precision) {
    return "cycles: " + std::to_string(cycles) + " of " + std::to_string(points) + " " +
           std::string(what) + " ended on a " + std::string(PrecisionName(precision)) +
           "-precision rounding cycle";
}

} // namespace zorv
