/*
 * Runs a model over evenly spaced parameter values on several threads and gathers orbit samples,
 * Lyapunov exponents or plane measures in flat arrays. A sweep function sizes its result for the
 * whole window first, then lets the workers of a RunFamily write into the slots of their own
 * points, so the results need no lock. One atomic flag per sweep carries a stop from the keepGoing
 * callback to the runs in work. After the sweep, exhausted memory is thrown first, and then fewer
 * delivered points than asked for mark the result as stopped. The exponents of a single run take
 * no family: they are computed on one copy of the model, on the calling thread.
 */
#include "Analysis.h"

#include "analysis/FamilyPoints.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace zorv::python {

namespace {

// A stopped sweep waits for the chunks in work, so a chunk is kept to about this many
// iterations: a Ctrl-C then takes effect within a fraction of a second.
constexpr uint64_t IterationsPerChunk = uint64_t{1} << 21;

// Takes the smaller of the queue's own chunk size and the number of points that fit the iteration
// budget of 2,097,152. At 1,000 iterations a point the budget allows 2,097 points; at 3,000,000
// the division gives 0 and the outer max makes it 1. The inner max prevents a division by zero
// when a point has no iterations.
std::size_t ChunkFor(std::size_t count, unsigned threads, uint64_t iterationsPerPoint) {
    const uint64_t most =
        std::max<uint64_t>(1, IterationsPerChunk / std::max<uint64_t>(iterationsPerPoint, 1));
    return static_cast<std::size_t>(std::min<uint64_t>(ChunkSizeFor(count, threads), most));
}

// The work queue asks whether to go on; once told not to, it stops the sweep and the runs in
// work see the stop too.
std::function<bool()> AskingToGoOn(const KeepGoing& keepGoing, std::atomic<bool>& stop) {
    // Both captures are references, so the callback and the flag must outlive the sweep; in the
    // callers they are a parameter and a local. An empty callback stops nothing by itself.
    return [&keepGoing, &stop] {
        if (keepGoing && !keepGoing())
            stop = true;
        return !stop;
    };
}

// Memory that ran out on a worker stopped the sweep: a MemoryError, not a part of the result.
void ThrowIfOutOfMemory(const RunFamily& family) {
    if (family.OutOfMemory())
        throw std::bad_alloc();
}

} // namespace

float Sweep::ValueAt(std::size_t k) const {
    return SweepValueAt(From, To, Count, k);
}

OrbitDiagram MakeOrbitDiagram(const FormulaSystem& model, const Sweep& sweep, Window window,
                              int16_t var, uint64_t transient, std::size_t record, unsigned threads,
                              const KeepGoing& keepGoing) {
    const std::size_t points = window.Size();
    std::vector<uint32_t> counts(points, 0);
    // Point k owns the slots from k * record up to (k + 1) * record, however few of them its run
    // fills.
    std::vector<float> slots(points * record, 0.0f);
    RunFamily family(model, threads);
    std::atomic<bool> stop = false;
    const std::size_t delivered = family.Sweep(
        points, ChunkFor(points, family.ThreadCount(), transient + record),
        [&](FormulaSystem& copy, std::size_t k, unsigned) {
            counts[k] = OrbitOfPoint(copy, sweep.Target, sweep.ValueAt(window.First + k), var,
                                     transient, record, slots.data() + k * record, &stop);
        },
        [](WorkQueue::Chunk) { return true; }, AskingToGoOn(keepGoing, stop));
    ThrowIfOutOfMemory(family);
    OrbitDiagram diagram;
    diagram.Stopped = delivered < points;
    for (std::size_t k = 0; k < points; ++k) {
        const float param = sweep.ValueAt(window.First + k);
        // Packs the filled slots together and repeats the parameter once per value. With record 3
        // and counts 3 and 1, slots 0 to 2 and slot 3 are kept and slots 4 and 5 dropped. A point
        // that was not run has count 0 and adds nothing.
        diagram.Params.insert(diagram.Params.end(), counts[k], param);
        diagram.Values.insert(diagram.Values.end(), slots.begin() + k * record,
                              slots.begin() + k * record + counts[k]);
    }
    return diagram;
}

Exponents LyapunovOfRun(const FormulaSystem& model, uint64_t transient, uint64_t steps,
                        int directions, const std::atomic<bool>* stop) {
    auto copy = model.Copy();
    copy->ResetToInitialState();
    LyapunovEstimator estimator(*copy, directions);
    Exponents exponents;
    // The array is sized by what the estimator reports, not by the argument, because the estimator
    // writes into it through a bare pointer.
    exponents.Directions = static_cast<std::size_t>(estimator.Directions());
    exponents.Values.assign(exponents.Directions, 0.0);
    const LyapunovEstimate estimate =
        estimator.Run({transient, steps, directions}, exponents.Values.data(), stop);
    exponents.Stopped = estimate.Stopped;
    exponents.Undefined = estimate.Undefined;
    exponents.UndefinedAtStep = estimate.UndefinedAtStep;
    return exponents;
}

Exponents LyapunovOfSweep(const FormulaSystem& model, const Sweep& sweep, Window window,
                          uint64_t transient, uint64_t steps, int directions, unsigned threads,
                          const KeepGoing& keepGoing) {
    RunFamily family(model, threads);
    std::vector<std::unique_ptr<LyapunovEstimator>> estimators;
    // One estimator per worker, tied to that worker's model. The sweep hands over the worker's
    // number, which picks the matching estimator, so two threads do not share its working state.
    for (unsigned w = 0; w < family.ThreadCount(); ++w)
        estimators.push_back(std::make_unique<LyapunovEstimator>(family.Worker(w), directions));
    Exponents exponents;
    exponents.Directions = static_cast<std::size_t>(estimators.front()->Directions());
    const std::size_t points = window.Size();
    const std::size_t n = exponents.Directions;
    // Points that a stopped sweep did not reach keep this 0.0, so Stopped has to be looked at
    // before the values are.
    exponents.Values.assign(points * n, 0.0);
    const LyapunovSettings settings{transient, steps, directions};
    std::atomic<bool> stop = false;
    const std::size_t delivered = family.Sweep(
        points, ChunkFor(points, family.ThreadCount(), transient + steps),
        [&](FormulaSystem& copy, std::size_t k, unsigned worker) {
            LyapunovOfPoint(*estimators[worker], copy, settings, sweep.Target,
                            sweep.ValueAt(window.First + k), exponents.Values.data() + k * n,
                            &stop);
        },
        [](WorkQueue::Chunk) { return true; }, AskingToGoOn(keepGoing, stop));
    ThrowIfOutOfMemory(family);
    exponents.Stopped = delivered < points;
    return exponents;
}

PlaneTile MakePlaneTile(const FormulaSystem& model, const Sweep& x, const Sweep& y, Window xs,
                        Window ys, const PlaneSettings& settings, unsigned threads,
                        const KeepGoing& keepGoing) {
    RunFamily family(model, threads);
    std::vector<std::unique_ptr<PlaneMeasurer>> measurers;
    for (unsigned w = 0; w < family.ThreadCount(); ++w)
        measurers.push_back(std::make_unique<PlaneMeasurer>(family.Worker(w), settings));
    const std::size_t columns = xs.Size();
    const std::size_t points = columns * ys.Size();
    PlaneTile tile;
    tile.Values.assign(points, 0.0);
    std::atomic<bool> stop = false;
    const std::size_t delivered = family.Sweep(
        points, ChunkFor(points, family.ThreadCount(), settings.Transient + settings.Steps),
        [&](FormulaSystem&, std::size_t item, unsigned worker) {
            // Items run row by row, x fastest. With 4 columns, item 6 is column 2 of row 1. Adding
            // First turns a place in the window into the index in the whole sweep.
            tile.Values[item] =
                measurers[worker]->AtPoint(x.Target, x.ValueAt(xs.First + item % columns), y.Target,
                                           y.ValueAt(ys.First + item / columns), &stop);
        },
        [](WorkQueue::Chunk) { return true; }, AskingToGoOn(keepGoing, stop));
    ThrowIfOutOfMemory(family);
    tile.Stopped = delivered < points;
    return tile;
}

} // namespace zorv::python
