#include "analysis/Sweeps.h"

#include "analysis/RunFamily.h"
#include "model/StopAsked.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace zorv {

namespace {

// A stopped sweep waits for the chunks in work, so a chunk is kept to about this many
// iterations: a stop then takes effect within a fraction of a second.
constexpr uint64_t IterationsPerChunk = uint64_t{1} << 21;
// Chunks a worker may run ahead of the delivery in a ring: enough that uneven points keep every
// worker busy.
constexpr std::size_t RingChunksPerWorker = 4;

std::size_t ChunkFor(std::size_t count, unsigned threads, uint64_t iterationsPerPoint) {
    const uint64_t most =
        std::max<uint64_t>(1, IterationsPerChunk / std::max<uint64_t>(iterationsPerPoint, 1));
    return static_cast<std::size_t>(std::min<uint64_t>(ChunkSizeFor(count, threads), most));
}

uint64_t Sum(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                        : a + b;
}

// A worker's work space for its runs and, when the sweep looks for cycles, their watch.
template <typename Space> struct WorkerSpace {
    std::unique_ptr<Space> Own;
    std::optional<PointCycles> Cycles;
};

// The run of every sweep: a family of runs of model, make(model) on every worker for the work
// space of its runs, then point(model, space, k, slot, stop, watch) for every point k of the
// window, its results going to slot k (in a ring: hold(slots) sizes the ring, and slot k %
// slots). With cycles, watch is the point's cycle watch (else null), and the cycle its run
// ended on goes to slot k of cycles.
template <typename Make, typename Point, typename Hold>
SweepOutcome RunPoints(const FormulaSystem& model, std::size_t points, uint64_t iterationsPerPoint,
                       bool ring, const SweepControl& control, Make&& make, Point&& point,
                       Hold&& hold, const DeliverChunk& deliver,
                       std::vector<std::optional<OrbitCycle>>* cycles) {
    using Space = typename decltype(make(std::declval<FormulaSystem&>()))::element_type;
    RunFamily family(model, control.Threads);
    auto spaces = family.MakeOnEveryWorker([&](FormulaSystem& copy) {
        auto space = std::make_unique<WorkerSpace<Space>>();
        space->Own = make(copy);
        if (cycles)
            space->Cycles.emplace(copy);
        return space;
    });
    const std::size_t chunk = ChunkFor(points, family.ThreadCount(), iterationsPerPoint);
    const std::size_t ahead = ring ? RingChunksPerWorker * family.ThreadCount() : 0;
    std::size_t slots = points;
    if (ring) {
        slots = std::min(points, ahead * chunk);
        hold(slots);
    }
    if (cycles)
        cycles->assign(slots, std::nullopt);
    const auto slot = [slots](std::size_t k) { return slots == 0 ? 0 : k % slots; };

    std::atomic<bool> own = false;
    std::atomic<bool>* const stop = control.Stop ? control.Stop : &own;
    SweepOutcome outcome;
    family.Sweep(
        points, chunk,
        [&](FormulaSystem& copy, std::size_t k, unsigned worker) {
            // Once stopped nothing more is delivered: the rest of the chunk is skipped.
            if (StopAsked(stop))
                return;
            WorkerSpace<Space>& space = *spaces[worker];
            CycleWatch* const watch = space.Cycles ? space.Cycles->Begin() : nullptr;
            point(copy, *space.Own, k, slot(k), stop, watch);
            if (cycles)
                (*cycles)[slot(k)] = space.Cycles->End(copy, iterationsPerPoint, stop);
        },
        [&](WorkQueue::Chunk done) {
            // A chunk finished after a stop may hold skipped runs.
            if (StopAsked(stop))
                return false;
            if (!deliver(SweepChunk{done.First, done.End, slot(done.First)}))
                return false;
            outcome.Delivered = done.End;
            return true;
        },
        [&] {
            if (control.KeepGoing && !control.KeepGoing())
                stop->store(true);
            return !StopAsked(stop);
        },
        ahead);
    outcome.OutOfMemory = family.OutOfMemory();
    return outcome;
}

// The runs of an orbit diagram need nothing beside the worker's model.
struct NoSpace {};

} // namespace

VaryRange VaryRange::Whole(ValueTarget target, double from, double to, std::size_t count) {
    return VaryRange{target, from, to, count, 0, count};
}

float VaryRange::ValueAt(std::size_t k) const {
    return SweepValueAt(From, To, Count, k);
}

OrbitSweep::OrbitSweep(const FormulaSystem& model, const VaryRange& sweep, int16_t var,
                       const OrbitSettings& settings, bool ring)
    : Model(model), Range(sweep), Var(var), Settings(settings), InRing(ring) {
    if (!ring) {
        Counts.assign(Range.Points(), 0);
        Values.assign(Range.Points() * Settings.Record, 0.0f);
    }
}

SweepOutcome OrbitSweep::Run(const SweepControl& control, const DeliverChunk& deliver) {
    const std::size_t record = Settings.Record;
    return RunPoints(
        Model, Range.Points(), Sum(Settings.Transient, record), InRing, control,
        [](FormulaSystem&) { return std::make_unique<NoSpace>(); },
        [&](FormulaSystem& model, NoSpace&, std::size_t k, std::size_t slot,
            const std::atomic<bool>* stop, CycleWatch* watch) {
            Counts[slot] = OrbitOfPoint(model, Range.Target, Range.ValueAt(Range.First + k), Var,
                                        Settings.Transient, record, Values.data() + slot * record,
                                        stop, watch);
        },
        [&](std::size_t slots) {
            Counts.assign(slots, 0);
            Values.assign(slots * record, 0.0f);
        },
        deliver, WatchCycles ? &Cycles : nullptr);
}

ExponentSweep::ExponentSweep(const FormulaSystem& model, const VaryRange& sweep,
                             const LyapunovSettings& settings, bool ring)
    : Model(model), Range(sweep), Settings(settings), InRing(ring) {
    // As many as LyapunovEstimator takes.
    Directions = static_cast<std::size_t>(
        std::clamp(settings.Directions, 1, std::max<int>(model.VarCount, 1)));
    if (!ring)
        Values.assign(Range.Points() * Directions, 0.0);
}

SweepOutcome ExponentSweep::Run(const SweepControl& control, const DeliverChunk& deliver) {
    return RunPoints(
        Model, Range.Points(), Sum(Settings.Transient, Settings.Steps), InRing, control,
        [&](FormulaSystem& model) {
            return std::make_unique<LyapunovEstimator>(model, Settings.Directions);
        },
        [&](FormulaSystem& model, LyapunovEstimator& estimator, std::size_t k, std::size_t slot,
            const std::atomic<bool>* stop, CycleWatch* watch) {
            LyapunovOfPoint(estimator, model, Settings, Range.Target,
                            Range.ValueAt(Range.First + k), Values.data() + slot * Directions, stop,
                            watch);
        },
        [&](std::size_t slots) { Values.assign(slots * Directions, 0.0); }, deliver,
        WatchCycles ? &Cycles : nullptr);
}

PlaneSweep::PlaneSweep(const FormulaSystem& model, const VaryRange& x, const VaryRange& y,
                       const PlaneSettings& settings, bool ring)
    : Model(model), X(x), Y(y), Settings(settings), InRing(ring) {
    if (!ring)
        Values.assign(Count(), 0.0);
}

SweepOutcome PlaneSweep::Run(const SweepControl& control, const DeliverChunk& deliver) {
    return RunPoints(
        Model, Count(), Sum(Settings.Transient, Settings.Steps), InRing, control,
        [&](FormulaSystem& model) { return std::make_unique<PlaneMeasurer>(model, Settings); },
        [&](FormulaSystem&, PlaneMeasurer& measurer, std::size_t k, std::size_t slot,
            const std::atomic<bool>* stop, CycleWatch* watch) {
            Values[slot] = measurer.AtPoint(X.Target, XAt(k), Y.Target, YAt(k), stop, watch);
        },
        [&](std::size_t slots) { Values.assign(slots, 0.0); }, deliver,
        WatchCycles ? &Cycles : nullptr);
}

RunExponents ExponentsOfRun(FormulaSystem& model, const LyapunovSettings& settings,
                            const std::atomic<bool>* stop,
                            const std::function<bool(uint64_t made)>& keepGoing) {
    LyapunovEstimator estimator(model, settings.Directions);
    const std::unique_ptr<FormulaSystem> start = model.Copy();
    CycleWatch watch(model);
    RunExponents exponents;
    exponents.Values.assign(static_cast<std::size_t>(estimator.Directions()), 0.0);
    exponents.Estimate = estimator.Run(settings, exponents.Values.data(), stop, keepGoing, &watch);
    if (watch.Period() && !exponents.Estimate.Stopped) {
        CycleLocator locator(*start);
        exponents.Cycle =
            CycleOfRun(watch, locator, *start, Sum(settings.Transient, settings.Steps), stop);
    }
    return exponents;
}

} // namespace zorv
