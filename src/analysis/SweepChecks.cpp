/*
 * Checks a sweep's FROM, TO and COUNT and the number of values it keeps, and words the refusals.
 * The checks give a fault or a bool, the wording functions turn that into text, and an empty text
 * means there is nothing to refuse.
 */
#include "analysis/SweepChecks.h"

namespace zorv {

VaryFault CheckVaryValues(double from, double to, int64_t count, uint64_t most) {
    if (count < 1)
        return VaryFault::CountBelowOne;
    // A NaN bound fails both comparisons and is refused here too; 2:2 passes with COUNT 1 alone.
    if (!(from < to) && !(from == to && count == 1))
        return VaryFault::FromNotBelowTo;
    // The cast cannot wrap, since a count below 1 has already returned.
    if (static_cast<uint64_t>(count) > most)
        return VaryFault::CountAboveMost;
    return VaryFault::None;
}

std::string VaryRefusal(VaryFault fault, const std::string& text, int64_t count, uint64_t most) {
    switch (fault) {
    case VaryFault::None:
        return {};
    case VaryFault::CountBelowOne:
        return "--vary: COUNT must be at least 1, not " + std::to_string(count) + " in '" + text +
               "'";
    case VaryFault::FromNotBelowTo:
        return "--vary: FROM must be below TO, unless FROM = TO with COUNT 1, in '" + text + "'";
    case VaryFault::CountAboveMost:
        return "--vary: COUNT must be at most " + std::to_string(most) + " in '" + text + "'";
    }
    return {};
}

bool ResultFits(uint64_t count, uint64_t each, uint64_t most) {
    // Divides instead of multiplying, as count * each could overflow: 3 times 4 within 10 asks 4
    // <= 3 and is refused, within 12 asks 4 <= 4 and fits.
    return count == 0 || each <= most / count;
}

std::string ResultRefusal(SweepResult sweep, uint64_t count, uint64_t each, uint64_t most) {
    // Each is at least 1 wherever a sweep is run; a count of nothing fits in any case.
    if (ResultFits(each, count, most))
        return {};
    const std::string limit = std::to_string(most);
    switch (sweep) {
    case SweepResult::Orbit:
        return "orbit: COUNT x --record is more than " + limit + " values";
    case SweepResult::Lyapunov:
        return "lyapunov: COUNT x exponents is more than " + limit + " values";
    case SweepResult::Plane:
        return "plane: COUNT1 x COUNT2 is more than " + limit + " points";
    case SweepResult::Basins:
        return "basins: N x M is more than " + limit + " starts";
    }
    return {};
}

} // namespace zorv
