/*
 * Formats one chunk of an orbit sweep as CSV text, one row per recorded state. The point's value
 * and cycle are the same in each of its rows, and Counts decides how many rows it gets, so a point
 * with a count of 0 yields none. Rows and header line up only when both are given the same cycles
 * flag.
 */
#include "analysis/OrbitRows.h"

#include "analysis/OrbitCycles.h"
#include "model/RealText.h"

#include <algorithm>

namespace zorv {

std::string OrbitCsvHeader(const std::string& varied, const std::string& plotted, bool cycles) {
    return varied + ",step," + plotted + CycleHeader(cycles) + "\n";
}

std::string OrbitCsvRows(const OrbitSweep& sweep, const VaryRange& range, const SweepChunk& chunk,
                         int32_t startStep, uint64_t transient, std::size_t record, bool cycles) {
    std::string rows;
    // The 16 spare characters cover the step, at most 11 for an int32_t such as -2147483648, and
    // the two commas.
    char text[2 * MaxDoubleTextLength + MaxRealTextLength + 16];
    for (std::size_t k = chunk.First; k < chunk.End; ++k) {
        // Results are indexed by slot, not by point: with First 100 and Offset 8, point 102 is
        // slot 10, and with record 50 its states begin at index 500.
        const std::size_t slot = chunk.Offset + (k - chunk.First);
        const double value = range.ValueInPrecision(range.First + k, sweep.IsDouble());
        const std::string cycle = cycles ? CycleFields(true, sweep.Cycles[slot]) : std::string();
        for (uint32_t j = 0; j < sweep.Counts[slot]; ++j) {
            char* p = WriteRealInPrecision(text, value, sweep.IsDouble());
            *p++ = ',';
            // j counts from 0 after the transient, so with transient 1000 the first row is the
            // state after 1001 iterations.
            const int32_t step =
                FormulaSystem::StepsAfter(startStep, static_cast<int64_t>(transient + j + 1));
            const std::string stepText = std::to_string(step);
            p = std::copy(stepText.begin(), stepText.end(), p);
            *p++ = ',';
            p = sweep.IsDouble() ? WriteDoubleReal(p, sweep.DoubleValues[slot * record + j])
                                 : WriteReal(p, sweep.Values[slot * record + j]);
            rows.append(text, p);
            rows += cycle;
            rows += '\n';
        }
    }
    return rows;
}

} // namespace zorv
