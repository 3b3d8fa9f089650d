#pragma once
// The sweep that orbit, lyapunov and plane share: an analysis sweep under a progress line, on
// the threads asked for, stopped by an interrupt, with each finished chunk's CSV rows written
// in the order of the points.

#include "analysis/Sweeps.h"
#include "cli/CycleLines.h"
#include "explore/ExploreSession.h"
#include "explore/Progress.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace zorv {

// sweep.Run (OrbitSweep, ExponentSweep, PlaneSweep) over count points; rows(chunk) gives the
// CSV text of a delivered chunk. The status: interrupted when points were left undone, 66 when
// the memory ran out, else that of closing the CSV. With --cycles the sweep watches its
// points' orbits, and once it is whole a line on standard error counts those that ended on a
// rounding cycle.
template <typename Sweep, typename Rows>
int SweepRuns(const CommandContext& context, Sweep& sweep, std::string what, std::size_t count,
              std::unique_ptr<CsvOutput>& csv, Rows&& rows) {
    sweep.WatchCycles = context.Options.Cycles;
    std::size_t cycles = 0;
    ProgressLine progress(context.Err, !context.Options.Quiet, std::move(what), count);
    std::size_t done = 0;
    SweepControl control;
    // A thread without a point would only take its time to start: a sweep of a few points
    // starts no more threads than it has points (its results never depend on the number).
    control.Threads =
        static_cast<unsigned>(std::clamp<std::size_t>(count, 1, std::max(context.Threads, 1u)));
    control.Stop = &InterruptRequested;
    control.KeepGoing = [&] { return progress.Update(done); };
    const SweepOutcome outcome = sweep.Run(control, [&](const SweepChunk& chunk) {
        if (!progress.Update(done))
            return false;
        if (sweep.WatchCycles)
            for (std::size_t k = chunk.First; k < chunk.End; ++k)
                cycles += sweep.Cycles[chunk.Offset + (k - chunk.First)] ? 1 : 0;
        // A write that fails stops the sweep: the file keeps its whole rows.
        if (csv && !csv->Write(rows(chunk)))
            return false;
        done = chunk.End;
        return progress.Update(done);
    });
    progress.Finish();
    if (outcome.OutOfMemory)
        return context.CloseCsv(csv, context.NotEnoughMemory());
    // Points whose rows were written, the last chunk's too when a stop came after its write.
    if (done < count)
        return context.CloseCsv(csv, ExitStatus::Interrupted);
    if (sweep.WatchCycles)
        context.Err << CycleCountLine(cycles, count, "points", context.Model.Real) << '\n';
    return context.CloseCsv(csv, ExitStatus::Done);
}

} // namespace zorv
