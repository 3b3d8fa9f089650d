#pragma once
// The CSV text of an orbit diagram, as zorv-explore orbit writes it and the simulator's orbit
// diagram window saves it: a header "NAME,step,VAR", then one row "VALUE,STEP,X" per recorded
// state, in the order of the points and then of the steps.

#include "analysis/Sweeps.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorv {

// With cycles, the columns cycle_from and cycle_period close every row (the point's cycle).
std::string OrbitCsvHeader(const std::string& varied, const std::string& plotted,
                           bool cycles = false);

// The rows of the chunk's points; range is the sweep's, so that point k of the window has the
// value range.ValueAt(range.First + k) (in the model's precision). startStep is the model's start
// step, transient and record the sweep's settings.
std::string OrbitCsvRows(const OrbitSweep& sweep, const VaryRange& range, const SweepChunk& chunk,
                         int32_t startStep, uint64_t transient, std::size_t record,
                         bool cycles = false);

} // namespace zorv
