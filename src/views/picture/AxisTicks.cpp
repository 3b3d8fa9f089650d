/*
 * Chooses round tick values for a range and formats them. TickValues raises the ideal distance to
 * the next 1, 2, 5 or 10 times a power of ten, then lists the multiples inside the range;
 * TickLabel derives its decimals from that distance.
 */
#include "views/picture/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zorv {

std::vector<double> TickValues(double from, double to, int about) {
    std::vector<double> ticks;
    if (!std::isfinite(from) || !std::isfinite(to) || !(from < to) || about < 1)
        return ticks;
    const double rough = (to - from) / about;
    // For 0 to 7 with about 5, rough is 1.4 and power 1; factor 2 is the first to reach it, giving
    // 0, 2, 4, 6.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double spacing = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (power * factor >= rough) {
            spacing = power * factor;
            break;
        }
    if (!(spacing > 0) || !std::isfinite(spacing))
        return ticks;
    const double first = std::ceil(from / spacing);
    const double last = std::floor(to / spacing);
    if (!(last - first < 1000))
        return ticks;
    for (double k = first; k <= last; ++k)
        ticks.push_back(k * spacing == 0 ? 0.0 : k * spacing); // no "-0"
    return ticks;
}

std::string TickLabel(double value, double spacing) {
    // A spacing of 0.02 gives two decimals, 0.5 gives one, and 50 is clamped to none.
    const int digits =
        spacing > 0 ? std::clamp(static_cast<int>(std::ceil(-std::log10(spacing))), 0, 15) : 6;
    char text[64];
    const double magnitude = std::abs(value);
    if (magnitude != 0 && (magnitude >= 1e6 || magnitude < 1e-4))
        std::snprintf(text, sizeof text, "%.3g", value);
    else
        std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

} // namespace zorv
