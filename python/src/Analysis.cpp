#include "Analysis.h"

#include "explore/core/Iterations.h"
#include "explore/core/Lyapunov.h"
#include "explore/core/Measures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace zorv::python {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// A stopped sweep waits for the chunks in work, so a chunk is kept to about this many
// iterations: a Ctrl-C then takes effect within a fraction of a second.
constexpr uint64_t IterationsPerChunk = uint64_t{1} << 21;

std::size_t ChunkFor(std::size_t count, unsigned threads, uint64_t iterationsPerPoint) {
    const uint64_t most =
        std::max<uint64_t>(1, IterationsPerChunk / std::max<uint64_t>(iterationsPerPoint, 1));
    return static_cast<std::size_t>(std::min<uint64_t>(ChunkSizeFor(count, threads), most));
}

// The work queue asks whether to go on; once told not to, it stops the sweep and the runs in
// work see the stop too.
std::function<bool()> AskingToGoOn(const KeepGoing& keepGoing, std::atomic<bool>& stop) {
    return [&keepGoing, &stop] {
        if (keepGoing && !keepGoing())
            stop = true;
        return !stop;
    };
}

// One run of an orbit diagram: the defined values of var after each recorded iteration.
// stop is looked at every 4096 iterations, so that a long transient can be broken off.
uint32_t RecordOrbit(FormulaSystem& model, int16_t var, uint64_t transient, std::size_t record,
                     float* values, const std::atomic<bool>& stop) {
    uint32_t count = 0;
    Iterate(model, transient + record, [&](const Iteration& it) {
        if ((it.Number & 4095) == 0 && stop.load(std::memory_order_relaxed))
            return false;
        if (it.SourceUndefined[var] || it.Undefined[var])
            return false;
        if (it.Number > transient)
            values[count++] = it.Values[var];
        return true;
    });
    return count;
}

} // namespace

float Sweep::ValueAt(std::size_t k) const {
    if (Count <= 1)
        return static_cast<float>(From);
    return static_cast<float>(From + static_cast<double>(k) * (To - From) /
                                         static_cast<double>(Count - 1));
}

OrbitDiagram MakeOrbitDiagram(const FormulaSystem& model, const Sweep& sweep, Window window,
                              int16_t var, uint64_t transient, std::size_t record, unsigned threads,
                              const KeepGoing& keepGoing) {
    const std::size_t points = window.Size();
    std::vector<uint32_t> counts(points, 0);
    std::vector<float> slots(points * record, 0.0f);
    RunFamily family(model, threads);
    std::atomic<bool> stop = false;
    const std::size_t delivered = family.Sweep(
        points, ChunkFor(points, family.ThreadCount(), transient + record),
        [&](FormulaSystem& copy, std::size_t k, unsigned) {
            SetValue(copy, sweep.Target, sweep.ValueAt(window.First + k));
            copy.ResetToInitialState();
            counts[k] = RecordOrbit(copy, var, transient, record, slots.data() + k * record, stop);
        },
        [](WorkQueue::Chunk) { return true; }, AskingToGoOn(keepGoing, stop));
    OrbitDiagram diagram;
    diagram.Stopped = delivered < points;
    for (std::size_t k = 0; k < points; ++k) {
        const float param = sweep.ValueAt(window.First + k);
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
    for (unsigned w = 0; w < family.ThreadCount(); ++w)
        estimators.push_back(std::make_unique<LyapunovEstimator>(family.Worker(w), directions));
    Exponents exponents;
    exponents.Directions = static_cast<std::size_t>(estimators.front()->Directions());
    const std::size_t points = window.Size();
    const std::size_t n = exponents.Directions;
    exponents.Values.assign(points * n, 0.0);
    const LyapunovSettings settings{transient, steps, directions};
    std::atomic<bool> stop = false;
    const std::size_t delivered = family.Sweep(
        points, ChunkFor(points, family.ThreadCount(), transient + steps),
        [&](FormulaSystem& copy, std::size_t k, unsigned worker) {
            SetValue(copy, sweep.Target, sweep.ValueAt(window.First + k));
            copy.ResetToInitialState();
            double* out = exponents.Values.data() + k * n;
            if (estimators[worker]->Run(settings, out, &stop).Steps == 0)
                std::fill(out, out + n, NoValue);
        },
        [](WorkQueue::Chunk) { return true; }, AskingToGoOn(keepGoing, stop));
    exponents.Stopped = delivered < points;
    return exponents;
}

PlaneTile MakePlaneTile(const FormulaSystem& model, const Sweep& x, const Sweep& y, Window xs,
                        Window ys, const PlaneSettings& settings, unsigned threads,
                        const KeepGoing& keepGoing) {
    RunFamily family(model, threads);
    std::vector<std::unique_ptr<LyapunovEstimator>> estimators;
    std::vector<std::unique_ptr<PeriodFinder>> finders;
    for (unsigned w = 0; w < family.ThreadCount(); ++w) {
        if (settings.Measure == PlaneMeasure::Lyapunov)
            estimators.push_back(std::make_unique<LyapunovEstimator>(family.Worker(w), 1));
        else if (settings.Measure == PlaneMeasure::Period)
            finders.push_back(std::make_unique<PeriodFinder>(family.Worker(w), settings.MaxPeriod));
    }
    const std::size_t columns = xs.Size();
    const std::size_t points = columns * ys.Size();
    PlaneTile tile;
    tile.Values.assign(points, 0.0);
    std::atomic<bool> stop = false;
    const std::size_t delivered = family.Sweep(
        points, ChunkFor(points, family.ThreadCount(), settings.Transient + settings.Steps),
        [&](FormulaSystem& copy, std::size_t item, unsigned worker) {
            SetValue(copy, x.Target, x.ValueAt(xs.First + item % columns));
            SetValue(copy, y.Target, y.ValueAt(ys.First + item / columns));
            copy.ResetToInitialState();
            double& out = tile.Values[item];
            switch (settings.Measure) {
            case PlaneMeasure::Lyapunov: {
                const LyapunovSettings lyapunov{settings.Transient, settings.Steps, 1};
                if (estimators[worker]->Run(lyapunov, &out, &stop).Steps == 0)
                    out = NoValue;
                break;
            }
            case PlaneMeasure::Period:
                out = finders[worker]->Run(
                    {settings.Transient, settings.Steps, settings.MaxPeriod, settings.Tolerance});
                break;
            case PlaneMeasure::Escape:
                out =
                    static_cast<double>(EscapeIteration(copy, settings.Transient + settings.Steps));
                break;
            }
        },
        [](WorkQueue::Chunk) { return true; }, AskingToGoOn(keepGoing, stop));
    tile.Stopped = delivered < points;
    return tile;
}

} // namespace zorv::python

namespace zorv::python {

void SetFixedPointBox(const FormulaSystem& model,
                      const std::optional<std::pair<double, double>>& box,
                      FixedPointSettings& settings) {
    settings.Low.clear();
    settings.High.clear();
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        double low = -10.0;
        double high = 10.0;
        if (box) {
            low = box->first;
            high = box->second;
        } else if (const int16_t r = model.RestrictionOfVariable(i); r > 0) {
            const Restriction& bound = model.Restrictions[static_cast<std::size_t>(r)];
            if (bound.HasLow && bound.HasHigh && bound.Low < bound.High) {
                low = bound.Low;
                high = bound.High;
            }
        }
        settings.Low.push_back(low);
        settings.High.push_back(high);
    }
}

} // namespace zorv::python
