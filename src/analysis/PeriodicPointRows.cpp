/*
 * Builds the header and the rows of a CSV table of periodic points. The two functions don't check
 * each other: the caller must give both the same orbits flag and number of variables, and pass
 * onAttractor exactly when the header has its column.
 */
#include "analysis/PeriodicPointRows.h"

#include "analysis/DoubleText.h"

namespace zorv {

std::string PeriodicPointHeader(const FormulaSystem& model, bool orbits, bool attractor) {
    std::string header = orbits ? "period,orbit" : "period";
    for (int16_t i = 1; i <= model.VarCount; ++i)
        header += "," + model.VarNames[static_cast<std::size_t>(i)];
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        const std::string m = "multiplier" + std::to_string(i);
        header += "," + m + "_re," + m + "_im";
    }
    return header + (attractor ? ",stable,on_attractor\n" : ",stable\n");
}

std::string PeriodicPointRow(const PeriodicPoint& point, int n, bool orbits,
                             std::optional<bool> onAttractor) {
    std::string row = std::to_string(point.Period);
    if (orbits)
        row += "," + std::to_string(point.Orbit);
    // Writes as many fields as State holds, so it needs n values for the later columns to line up.
    for (const double x : point.State)
        row += "," + DoubleText(x);
    for (int i = 0; i < n; ++i) {
        // Missing multipliers become empty fields: with n = 3 and one multiplier, four commas
        // follow it and stable keeps its column.
        if (static_cast<std::size_t>(i) < point.Multipliers.size())
            row += "," + DoubleText(point.Multipliers[static_cast<std::size_t>(i)].real()) + "," +
                   DoubleText(point.Multipliers[static_cast<std::size_t>(i)].imag());
        else
            row += ",,";
    }
    row += point.Stable ? ",1" : ",0";
    // Tests whether a value was given, not what it is: false still writes a 0.
    if (onAttractor)
        row += *onAttractor ? ",1" : ",0";
    return row + "\n";
}

} // namespace zorv
