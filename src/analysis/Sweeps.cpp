/*
 * Runs the points of orbit, exponent, plane and basin sweeps on worker threads and keeps their
 * results in flat arrays indexed by slot. Each Run hands its work to RunPoints or RunPointGroups;
 * both go through RunChunks, which sizes the chunks, maps points to slots, delivers finished
 * chunks and turns a refusal to go on into a stop. Without a ring a point's slot is its own index;
 * in a ring slots are used again, so a result must be read while its chunk is being delivered.
 * Where the model has code for lanes, points may run in groups, otherwise one by one.
 */
#include "analysis/Sweeps.h"

#include "analysis/PointExponents.h"
#include "analysis/PointGroups.h"
#include "analysis/RunFamily.h"
#include "model/StopAsked.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Points whose results all stay in memory anyway may come in larger chunks: cheap points then
// cost less in handing over than in their runs. In a ring a chunk's results are held for as
// many chunks as run ahead, so chunks stay small there unless a point's result is one value.
constexpr std::size_t MostHeldChunkPoints = 4096;

// The smaller of two limits, one by the number of points and one by their cost. With 100000 points
// on 8 threads the first gives 100000 / 128 = 781, cut to 256 in a ring with the default limit; at
// 10000 iterations a point the second gives 2097152 / 10000 = 209, which wins.
std::size_t ChunkFor(std::size_t count, unsigned threads, uint64_t iterationsPerPoint, bool ring,
                     std::size_t mostInRing) {
    // The inner max keeps a point of no iterations from dividing by zero; the outer one leaves a
    // chunk of one point when a single point costs more than the whole limit.
    const uint64_t most =
        std::max<uint64_t>(1, IterationsPerChunk / std::max<uint64_t>(iterationsPerPoint, 1));
    const std::size_t size = ChunkSizeFor(count, threads, ring ? mostInRing : MostHeldChunkPoints);
    return static_cast<std::size_t>(std::min<uint64_t>(size, most));
}

// Stops at the largest number instead of wrapping: a wrapped total would make a very long run look
// cheap and put far too many of its kind into one chunk.
uint64_t Sum(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                        : a + b;
}

// A worker's work space for its runs and, when the sweep looks for cycles, their watch.
template <typename Space> struct WorkerSpace {
    std::unique_ptr<Space> Own;
    // Filled in RunPoints when the sweep keeps cycles, and empty otherwise; the emptiness is what
    // gives a point a null watch.
    std::optional<PointCycles> Cycles;
};

// The run of every sweep: a family of runs of model, make(model) on every worker for the work
// space of its runs, then work(model, space, first, end, slot, stop) for every chunk [first,
// end) of the window's points, the results of point k going to slot(k) (in a ring: hold(slots)
// sizes the ring, and slot k % slots). chunkUnit: a chunk of at least that many points is a
// multiple of it. mostInRing: the most points of a chunk in a ring.
template <typename Make, typename Work, typename Hold>
SweepOutcome RunChunks(const FormulaSystem& model, std::size_t points, uint64_t iterationsPerPoint,
                       bool ring, const SweepControl& control, Make&& make, Work&& work,
                       Hold&& hold, const DeliverChunk& deliver,
                       std::vector<std::optional<OrbitCycle>>* cycles, std::size_t chunkUnit = 1,
                       std::size_t mostInRing = MostChunkItems) {
    // The family must outlive the sweep below, as its models are what the workers run on; the
    // spaces are made on the same threads, one per worker.
    RunFamily family(model, control.Threads);
    auto spaces = family.MakeOnEveryWorker(make);
    // ThreadCount is asked after the spaces are made, because a worker whose model or space did
    // not fit in memory is gone by then.
    std::size_t chunk =
        ChunkFor(points, family.ThreadCount(), iterationsPerPoint, ring, mostInRing);
    // Rounds down to whole groups: with a unit of 8 a chunk of 100 points becomes 96, so that no
    // lanes idle at its end. A chunk already smaller than the unit is left as it is.
    if (chunk >= chunkUnit)
        chunk = chunk / chunkUnit * chunkUnit;
    const std::size_t ahead = ring ? RingChunksPerWorker * family.ThreadCount() : 0;
    std::size_t slots = points;
    if (ring) {
        // The ring is either all the points or a whole number of chunks, so the slots of a chunk
        // lie side by side and never wrap inside it. With 8 workers and chunks of 96 there are 32
        // * 96 = 3072 slots, and point 3072 takes slot 0 again.
        slots = std::min(points, ahead * chunk);
        // The arrays get their size before the sweep starts, since the workers write into them
        // without a lock, each in the slots of its own chunk.
        hold(slots);
    }
    if (cycles)
        cycles->assign(slots, std::nullopt);
    // Without a ring there are as many slots as points, so k % slots is k itself; the test for 0
    // keeps the remainder defined for a sweep of no points.
    const auto slot = [slots](std::size_t k) { return slots == 0 ? 0 : k % slots; };

    std::atomic<bool> own = false;
    // A caller that gives no flag still needs one for KeepGoing to raise. A flag the caller does
    // give is the one raised, so it stays set after the sweep.
    std::atomic<bool>* const stop = control.Stop ? control.Stop : &own;
    SweepOutcome outcome;
    family.SweepChunks(
        points, chunk,
        [&](FormulaSystem& copy, WorkQueue::Chunk part, unsigned worker) {
            // The worker number picks a model and a space that no other thread uses, which is why
            // the work needs no lock.
            work(copy, *spaces[worker], part.First, part.End, slot, stop);
        },
        [&](WorkQueue::Chunk done) {
            // A chunk finished after a stop may hold skipped runs.
            if (StopAsked(stop))
                return false;
            // The third value is the slot of the chunk's first point; its other points follow in
            // the next slots.
            if (!deliver(SweepChunk{done.First, done.End, slot(done.First)}))
                return false;
            // Moved on only after deliver has accepted the chunk. As chunks come in order, this is
            // the number of items from the first on whose results were handed over.
            outcome.Delivered = done.End;
            return true;
        },
        [&] {
            // Raising the flag, and not just giving false, also reaches the runs inside chunks
            // that are still in work, which look at the flag themselves.
            if (control.KeepGoing && !control.KeepGoing())
                stop->store(true);
            return !StopAsked(stop);
        },
        ahead);
    outcome.OutOfMemory = family.OutOfMemory();
    return outcome;
}

// RunChunks point by point: point(model, space, k, slot, stop, watch) for every point k. With
// cycles, watch is the point's cycle watch (else null), and the cycle its run ended on goes to
// slot k of cycles.
template <typename Make, typename Point, typename Hold>
SweepOutcome RunPoints(const FormulaSystem& model, std::size_t points, uint64_t iterationsPerPoint,
                       bool ring, const SweepControl& control, Make&& make, Point&& point,
                       Hold&& hold, const DeliverChunk& deliver,
                       std::vector<std::optional<OrbitCycle>>* cycles = nullptr,
                       std::size_t mostInRing = MostChunkItems) {
    using Space = typename decltype(make(std::declval<FormulaSystem&>()))::element_type;
    return RunChunks(
        model, points, iterationsPerPoint, ring, control,
        [&](FormulaSystem& copy) {
            auto space = std::make_unique<WorkerSpace<Space>>();
            space->Own = make(copy);
            // The watch is built on the worker's own copy, the model whose iterations it will
            // follow.
            if (cycles)
                space->Cycles.emplace(copy);
            return space;
        },
        [&](FormulaSystem& copy, WorkerSpace<Space>& space, std::size_t first, std::size_t end,
            const auto& slot, const std::atomic<bool>* stop) {
            for (std::size_t k = first; k < end; ++k) {
                // Once stopped nothing more is delivered: the rest of the chunk is skipped.
                if (StopAsked(stop))
                    return;
                // Begin comes before the point's run and End after it. End is given the model just
                // as the run left it, so nothing may reset that model in between.
                CycleWatch* const watch = space.Cycles ? space.Cycles->Begin() : nullptr;
                point(copy, *space.Own, k, slot(k), stop, watch);
                if (cycles)
                    (*cycles)[slot(k)] = space.Cycles->End(copy, iterationsPerPoint, stop);
            }
        },
        hold, deliver, cycles, 1, mostInRing);
}

// A worker's group of points over lanes.
struct LaneSpace {
    PointLaneGroup Group;
};

// RunChunks in groups of the lane code's width: group(model, space, first, lanes, slot, stop)
// for the points first .. first + lanes - 1 of every group.
template <typename Make, typename Group, typename Hold>
SweepOutcome RunPointGroups(const FormulaSystem& model, const PointLaneCode& code,
                            std::size_t points, uint64_t iterationsPerPoint, bool ring,
                            const SweepControl& control, Make&& make, Group&& group, Hold&& hold,
                            const DeliverChunk& deliver, std::size_t mostInRing = MostChunkItems) {
    // The cost of a point is divided by the width: 10000 iterations over 8 lanes count as 1250,
    // which raises the limit by cost from 209 points a chunk to 1677.
    const auto width = static_cast<std::size_t>(code.Width());
    // A group takes about the time of one point alone, so a chunk of the same time holds more.
    return RunChunks(
        model, points, std::max<uint64_t>(iterationsPerPoint / width, 1), ring, control, make,
        [&](FormulaSystem& copy, auto& space, std::size_t first, std::size_t end, const auto& slot,
            const std::atomic<bool>* stop) {
            // The last group of a chunk may be short: 20 points over 8 lanes go as 8, 8 and 4.
            // LoadGroup fills the lanes left over and keeps them out of the active ones.
            for (std::size_t k = first; k < end; k += width) {
                if (StopAsked(stop))
                    return;
                group(copy, space, k, static_cast<int>(std::min(width, end - k)), slot, stop);
            }
        },
        hold, deliver, nullptr, width, mostInRing);
}

// The runs of an orbit diagram need nothing beside the worker's model.
struct NoSpace {};

// A carried chain's last state, in double too for a double-precision model.
struct CarriedState {
    std::vector<float> Floats;
    // Empty for a single-precision model; OrbitSweep::Run then passes a null pointer, and
    // RunCarried carries the floats instead.
    std::vector<double> Doubles;
};

} // namespace

// The last two numbers choose the part of the values that is run, here all of them.
VaryRange VaryRange::Whole(ValueTarget target, double from, double to, std::size_t count) {
    return VaryRange{target, from, to, count, 0, count};
}

// k counts over all Count values and not from First, so a part of a range gives the same values as
// the whole does; callers add First themselves.
float VaryRange::ValueAt(std::size_t k) const {
    return SweepValueAt(From, To, Count, k);
}

// The same numbering as ValueAt, with the value in the precision the model computes in.
double VaryRange::ValueInPrecision(std::size_t k, bool isDouble) const {
    return SweepValueInPrecision(From, To, Count, k, isDouble);
}

namespace {

// The radical inverse of j in the base: 0.5 for j = 1, 0.25, 0.75, ... for the next.
double RadicalInverse(std::size_t j, unsigned base) {
    double inverse = 0.0;
    double digit = 1.0 / base;
    // Mirrors the digits of j about the point, lowest digit first: 6 is 110 in base 2 and gives 0
    // * 0.5 + 1 * 0.25 + 1 * 0.125 = 0.375. For j = 0 the loop does not run and the result is 0.
    for (; j > 0; j /= base, digit /= base)
        inverse += static_cast<double>(j % base) * digit;
    return inverse;
}

// A different base for each of the first 16 variables keeps the coordinates of the starts from
// moving in step. Variable 17 takes base 2 again and so gets the same fractions as the first.
constexpr std::array<unsigned, 16> Primes = {2,  3,  5,  7,  11, 13, 17, 19,
                                             23, 29, 31, 37, 41, 43, 47, 53};

} // namespace

namespace {

// Writes one value per entry of base, so state needs room for that many; an empty base writes
// nothing. Both precisions share it, and the sums are made in double and rounded once at the end.
template <typename Real>
void StartOf(const OrbitSettings& settings, std::span<const Real> base, std::size_t j,
             Real* state) {
    for (std::size_t i = 0; i < base.size(); ++i) {
        // The sequence shifted by a half, so that start 0 is the middle: the start state itself
        // (x + 0), or the middle of the box.
        double u = RadicalInverse(j, Primes[i % Primes.size()]) + 0.5;
        // Brings the shifted number back below 1: in base 2 the starts 0, 1, 2 and 3 get 0.5, 0,
        // 0.75 and 0.25.
        u -= std::floor(u);
        const double x = base[i];
        // A box has the same bounds for all variables. Without one, the offset grows with the size
        // of x but is never scaled by less than 1, so a variable that starts at 0 is spread too; u
        // = 0.75 moves it by half the spread.
        state[i] =
            settings.StartBox
                ? static_cast<Real>(settings.BoxLow + (settings.BoxHigh - settings.BoxLow) * u)
                : static_cast<Real>(x + OrbitStartSpread * std::max(std::fabs(x), 1.0) *
                                            (2.0 * u - 1.0));
    }
}

} // namespace

void OrbitStart(const OrbitSettings& settings, std::span<const float> base, std::size_t j,
                float* state) {
    StartOf(settings, base, j, state);
}

void OrbitStart(const OrbitSettings& settings, std::span<const double> base, std::size_t j,
                double* state) {
    StartOf(settings, base, j, state);
}

OrbitSweep::OrbitSweep(const FormulaSystem& model, const VaryRange& sweep, int16_t var,
                       const OrbitSettings& settings, bool ring)
    : OrbitSweep(model, sweep, std::vector<int16_t>{var}, settings, ring) {}

// A carried sweep keeps all its results even when a ring is asked for: its items are whole chains,
// and the runs of one chain lie Starts() points apart in the arrays, not in one piece that a ring
// could hold.
OrbitSweep::OrbitSweep(const FormulaSystem& model, const VaryRange& sweep,
                       std::vector<int16_t> vars, const OrbitSettings& settings, bool ring)
    : Model(model), Range(sweep), Vars(std::move(vars)), Settings(settings),
      InRing(ring && settings.Carry == OrbitCarry::None) {
    // Variables are numbered from 1, so entry 0 is skipped here and Base[0] belongs to variable 1.
    // Base stays empty when the model has too few start values.
    if (model.VarCount > 0 && model.InitialValues.size() > static_cast<std::size_t>(model.VarCount))
        Base.assign(model.InitialValues.begin() + 1,
                    model.InitialValues.begin() + 1 + model.VarCount);
    // Filled for a double-precision model alone; SetStart tells the precision by whether this is
    // empty.
    if (model.IsDouble() &&
        model.DoubleInitialValues.size() > static_cast<std::size_t>(model.VarCount))
        DoubleBase.assign(model.DoubleInitialValues.begin() + 1,
                          model.DoubleInitialValues.begin() + 1 + model.VarCount);
    // In a ring the arrays wait for the hold function in Run. The values lie point by point, then
    // record by record, then by variable: with 100 records of 2 variables, point 3 begins at 600.
    if (!InRing) {
        Counts.assign(Points(), 0);
        Values.assign(Points() * Settings.Record * VarCount(), 0.0f);
        if (model.IsDouble())
            DoubleValues.assign(Values.size(), 0.0);
    }
}

// Works from the start state saved by the constructor and not from what the worker's copy holds,
// since an earlier point has already overwritten that copy's start values and the offsets would
// add up.
void OrbitSweep::SetStart(FormulaSystem& model, std::size_t j) const {
    if (DoubleBase.empty()) {
        OrbitStart(Settings, Base, j, model.InitialValues.data() + 1);
        return;
    }
    std::vector<double>& start = model.DoubleInitialValues;
    OrbitStart(Settings, DoubleBase, j, start.data() + 1);
    for (int16_t i = 1; i <= model.VarCount; ++i)
        model.SetStartValue(i, start[static_cast<std::size_t>(i)]);
}

// Null tells the recording routines that no values in double are wanted, as for a single-precision
// model.
double* OrbitSweep::DoublesAt(std::size_t at) {
    return DoubleValues.empty() ? nullptr : DoubleValues.data() + at;
}

// Carrying both ways runs the values up and then down again: 100 values from 3 starts make 600
// points.
std::size_t OrbitSweep::Points() const {
    const std::size_t sweeps = Settings.Carry == OrbitCarry::Both ? 2 : 1;
    return Range.Points() * Starts() * sweeps;
}

// The starts of one value come next to each other, so k / Starts() steps through the values. Past
// the end the index turns back: with 5 values, positions 0 to 4 go up, 5 gives 10 - 1 - 5 = 4 and
// 9 gives 0, so the last value is run twice in a row.
std::size_t OrbitSweep::ValueIndex(std::size_t k) const {
    const std::size_t at = (Range.First * Starts() + k) / Starts();
    return at < Range.Count ? at : 2 * Range.Count - 1 - at;
}

// Runs one start's chain in order, each run beginning where the one before ended. carried and
// doubleCarried hold that state between the runs; doubleCarried is null for a single-precision
// model.
void OrbitSweep::RunCarried(FormulaSystem& model, std::size_t start, float* carried,
                            double* doubleCarried, const std::atomic<bool>* stop) {
    const std::size_t each = Settings.Record * VarCount();
    // False at the head of the chain, and again after a run whose last state was undefined: the
    // next run then begins from the chain's own start, as there is nothing usable to carry.
    bool defined = false;
    // Steps over the points of the other starts, which belong to other chains and may be running
    // on other threads at the same time.
    for (std::size_t k = start; k < Points(); k += Starts()) {
        if (StopAsked(stop))
            return;
        if (!defined) {
            SetStart(model, start);
            SetValue(model, Range.Target, Range.ValueInPrecision(ValueIndex(k), model.IsDouble()));
            model.ResetToInitialState();
        } else {
            // The reset comes before the carried state is put in; the other way round it would
            // wipe that state out.
            SetValue(model, Range.Target, Range.ValueInPrecision(ValueIndex(k), model.IsDouble()));
            model.ResetToInitialState();
            if (doubleCarried != nullptr) {
                for (int16_t i = 1; i <= model.VarCount; ++i)
                    model.SetValue(i, doubleCarried[i - 1]);
            } else {
                // Entry 0 of the model's values is not a variable, so the carried state goes in
                // from entry 1.
                std::copy(carried, carried + model.VarCount, model.Values.begin() + 1);
            }
        }
        // The state this run ends on goes into the same buffers it was started from, ready for the
        // next value of the chain.
        const RecordedOrbit recorded =
            RecordOrbits(model, Vars, Settings.Transient, Settings.Record, Values.data() + k * each,
                         carried, stop, DoublesAt(k * each), doubleCarried);
        Counts[k] = recorded.Count;
        defined = recorded.LastDefined;
    }
}

SweepOutcome OrbitSweep::Run(const SweepControl& control, const DeliverChunk& deliver) {
    const std::size_t record = Settings.Record;
    const std::size_t each = record * VarCount();
    // Start 0 without a box is the model's own start state with an offset of 0, so a plain sweep
    // can leave SetStart out.
    const bool plain = VarCount() == 1 && Starts() == 1 && !Settings.StartBox;
    if (Settings.Carry != OrbitCarry::None) {
        // Each start's chain of runs is one item: its runs follow each other.
        const std::size_t n = static_cast<std::size_t>(std::max<int>(Model.VarCount, 1));
        // The items here are starts, so the chunks delivered count chains and not points. The cost
        // of an item is that of its whole chain: 600 points from 3 starts make 200 runs each.
        return RunPoints(
            Model, Starts(), Sum(Settings.Transient, record) * (Points() / Starts()), false,
            control,
            [n](FormulaSystem& model) {
                auto carried = std::make_unique<CarriedState>();
                carried->Floats.assign(n, 0.0f);
                if (model.IsDouble())
                    carried->Doubles.assign(n, 0.0);
                return carried;
            },
            [&](FormulaSystem& model, CarriedState& carried, std::size_t start, std::size_t,
                const std::atomic<bool>* stop, CycleWatch*) {
                RunCarried(model, start, carried.Floats.data(),
                           carried.Doubles.empty() ? nullptr : carried.Doubles.data(), stop);
            },
            [](std::size_t) {}, deliver);
    }
    // Called by RunChunks for a ring only; otherwise the constructor has already sized these
    // arrays.
    const auto hold = [&](std::size_t slots) {
        Counts.assign(slots, 0);
        Values.assign(slots * each, 0.0f);
        if (Model.IsDouble())
            DoubleValues.assign(Values.size(), 0.0);
    };
    // The points over lanes where the model's native code takes them; a watch of cycles looks
    // at every iteration of a point's own run.
    const std::unique_ptr<PointLaneCode> code = WatchCycles ? nullptr : MakePointLaneCode(Model);
    // Null when cycles are watched or the model has no code for lanes; the points then run one by
    // one at the end of this method.
    if (code) {
        return RunPointGroups(
            Model, *code, Points(), Sum(Settings.Transient, record), InRing, control,
            [&](FormulaSystem&) {
                auto space = std::make_unique<LaneSpace>();
                space->Group = code->MakeGroup();
                return space;
            },
            [&](FormulaSystem& model, LaneSpace& space, std::size_t first, int lanes,
                const auto& slot, const std::atomic<bool>* stop) {
                // The lanes write straight into the slots of their points. Entries past the
                // group's last point stay null, which is fine because those lanes are never active
                // and so never recorded.
                LaneOrbits out;
                for (int lane = 0; lane < lanes; ++lane) {
                    const std::size_t at = slot(first + static_cast<std::size_t>(lane));
                    const auto l = static_cast<std::size_t>(lane);
                    out.Values[l] = Values.data() + at * each;
                    out.Doubles[l] = DoublesAt(at * each);
                    out.Counts[l] = &Counts[at];
                }
                // Called when the group is loaded and again for a lane whose formula failed, so it
                // must set everything that differs between points and rely on nothing an earlier
                // lane left in the model.
                const auto setPoint = [&](int lane, FormulaSystem& copy) {
                    const std::size_t k = first + static_cast<std::size_t>(lane);
                    if (!plain)
                        SetStart(copy, StartOf(k));
                    // Set after the start state, because the varied value may itself be a start
                    // value, which SetStart would overwrite. The reset comes last so that the run
                    // begins from both.
                    SetValue(copy, Range.Target,
                             Range.ValueInPrecision(ValueIndex(k), copy.IsDouble()));
                    copy.ResetToInitialState();
                };
                RecordGroupOrbits(*code, space.Group, model, lanes, setPoint, Vars,
                                  Settings.Transient, record, out, stop);
            },
            hold, deliver);
    }
    return RunPoints(
        Model, Points(), Sum(Settings.Transient, record), InRing, control,
        [](FormulaSystem&) { return std::make_unique<NoSpace>(); },
        [&](FormulaSystem& model, NoSpace&, std::size_t k, std::size_t slot,
            const std::atomic<bool>* stop, CycleWatch* watch) {
            const double value = Range.ValueInPrecision(ValueIndex(k), model.IsDouble());
            if (plain) {
                Counts[slot] =
                    OrbitOfPoint(model, Range.Target, value, Vars[0], Settings.Transient, record,
                                 Values.data() + slot * each, stop, watch, DoublesAt(slot * each));
                return;
            }
            SetStart(model, StartOf(k));
            SetValue(model, Range.Target, value);
            model.ResetToInitialState();
            Counts[slot] =
                RecordOrbits(model, Vars, Settings.Transient, record, Values.data() + slot * each,
                             nullptr, stop, DoublesAt(slot * each))
                    .Count;
        },
        hold, deliver, WatchCycles ? &Cycles : nullptr);
}

// Directions is kept from 1 to the number of variables, so that a slot is as wide as what the
// estimator writes: 5 asked of a model with 3 variables gives 3. The inner max keeps the bounds in
// order for a model without variables.
ExponentSweep::ExponentSweep(const FormulaSystem& model, const VaryRange& sweep,
                             const LyapunovSettings& settings, bool ring)
    : Model(model), Range(sweep), Settings(settings), InRing(ring) {
    // As many as LyapunovEstimator takes.
    Directions = static_cast<std::size_t>(
        std::clamp(settings.Directions, 1, std::max<int>(model.VarCount, 1)));
    if (!ring)
        Values.assign(Range.Points() * Directions, 0.0);
}

// Runs point by point, with one estimator per worker used for all its points. A slot holds
// Directions exponents: with 3 of them, slot 4 is Values[12] to Values[14].
SweepOutcome ExponentSweep::Run(const SweepControl& control, const DeliverChunk& deliver) {
    return RunPoints(
        Model, Range.Points(), Sum(Settings.Transient, Settings.Steps), InRing, control,
        [&](FormulaSystem& model) {
            return std::make_unique<LyapunovEstimator>(model, Settings.Directions);
        },
        [&](FormulaSystem& model, LyapunovEstimator& estimator, std::size_t k, std::size_t slot,
            const std::atomic<bool>* stop, CycleWatch* watch) {
            // k counts from the beginning of the part being run, so First is added to get the
            // number within the whole range.
            LyapunovOfPoint(estimator, model, Settings, Range.Target,
                            Range.ValueInPrecision(Range.First + k, model.IsDouble()),
                            Values.data() + slot * Directions, stop, watch);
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

namespace {

// A worker's group of points over lanes and the rings of their last states.
struct PeriodLaneSpace {
    PointLaneGroup Group;
    // The last MaxPeriod + 1 states of every lane, lane after lane; left empty when escapes are
    // measured.
    std::vector<double> Rings;
};

// A worker's group of points over lanes for their exponents, and the measurer of the points
// that leave it.
struct ExponentLaneSpace {
    // Built in place on each worker, since it needs the lane code and the tangent code that Run
    // has made.
    std::optional<PointExponents> Lanes;
    std::unique_ptr<PlaneMeasurer> Alone;
};

} // namespace

// Tries three ways in turn: exponents over lanes, then periods or escapes over lanes, then one
// point at a time through a PlaneMeasurer. Watching cycles rules out the first two.
SweepOutcome PlaneSweep::Run(const SweepControl& control, const DeliverChunk& deliver) {
    const auto hold = [&](std::size_t slots) { Values.assign(slots, 0.0); };
    // Exponents over lanes, trajectory and tangent together, where the model's native code
    // takes them both.
    const std::unique_ptr<PointLaneCode> exponentValues =
        Settings.Measure == PlaneMeasure::Lyapunov && !WatchCycles ? MakePointLaneCode(Model)
                                                                   : nullptr;
    // Made for the width of the value code, so that a lane's trajectory and tangent belong to the
    // same point. If either code is missing, exponents fall through to the point-by-point run.
    const std::unique_ptr<PointTangentCode> exponentTangent =
        exponentValues ? MakePointTangentCode(Model, exponentValues->Width()) : nullptr;
    if (exponentTangent) {
        return RunPointGroups(
            Model, *exponentValues, Count(), Sum(Settings.Transient, Settings.Steps), InRing,
            control,
            [&](FormulaSystem& model) {
                auto space = std::make_unique<ExponentLaneSpace>();
                space->Lanes.emplace(*exponentValues, *exponentTangent);
                space->Alone = std::make_unique<PlaneMeasurer>(model, Settings);
                return space;
            },
            [&](FormulaSystem& model, ExponentLaneSpace& space, std::size_t first, int lanes,
                const auto& slot, const std::atomic<bool>* stop) {
                space.Lanes->Load(model, lanes, [&](int lane, FormulaSystem& copy) {
                    const std::size_t k = first + static_cast<std::size_t>(lane);
                    SetValue(copy, X.Target, XInPrecision(k));
                    SetValue(copy, Y.Target, YInPrecision(k));
                    copy.ResetToInitialState();
                });
                // The slots are left unwritten when the run is cut short; RunChunks delivers no
                // chunk once the stop is raised.
                if (!space.Lanes->Run(Settings.Transient, Settings.Steps, stop))
                    return;
                for (int lane = 0; lane < lanes; ++lane) {
                    const std::size_t k = first + static_cast<std::size_t>(lane);
                    // A set bit marks a lane whose point has to be measured alone: with bits 101,
                    // lanes 0 and 2 go to the worker's measurer and lane 1 gives its own exponent.
                    // The measurer is handed both values again, as the model was last set for
                    // another point.
                    Values[slot(k)] = space.Lanes->LanesAlone() & (1u << lane)
                                          ? space.Alone->AtPoint(X.Target, XInPrecision(k),
                                                                 Y.Target, YInPrecision(k), stop)
                                          : space.Lanes->Exponent(lane);
                }
            },
            hold, deliver, MostHeldChunkPoints);
    }
    // Periods and escapes over lanes where the model's native code takes them (a period of no
    // iterations compares what a worker's ring held before, which lanes do not keep).
    // As the measures count them.
    const uint64_t total = Settings.Transient + Settings.Steps;
    // Exponents are not in this choice: they come this far only when they cannot run over lanes.
    const bool measuredOverLanes =
        !WatchCycles && (Settings.Measure == PlaneMeasure::Escape ||
                         (Settings.Measure == PlaneMeasure::Period && total > 0));
    const std::unique_ptr<PointLaneCode> code =
        measuredOverLanes ? MakePointLaneCode(Model) : nullptr;
    if (code) {
        const int width = code->Width();
        // Must be the same formula as in GroupPeriods, which steps through the rings by it; a
        // smaller number here would let it write past their end. With MaxPeriod 64, 3 variables
        // and 8 lanes a worker holds 65 * 3 * 8 = 1560 numbers.
        const int capacity = std::max(Settings.MaxPeriod, 1) + 1;
        return RunPointGroups(
            Model, *code, Count(), Sum(Settings.Transient, Settings.Steps), InRing, control,
            [&](FormulaSystem&) {
                auto space = std::make_unique<PeriodLaneSpace>();
                space->Group = code->MakeGroup();
                if (Settings.Measure == PlaneMeasure::Period)
                    space->Rings.assign(static_cast<std::size_t>(width) *
                                            static_cast<std::size_t>(capacity) *
                                            static_cast<std::size_t>(code->VarCount()),
                                        0.0);
                return space;
            },
            [&](FormulaSystem& model, PeriodLaneSpace& space, std::size_t first, int lanes,
                const auto& slot, const std::atomic<bool>* stop) {
                const auto setPoint = [&](int lane, FormulaSystem& copy) {
                    const std::size_t k = first + static_cast<std::size_t>(lane);
                    SetValue(copy, X.Target, XInPrecision(k));
                    SetValue(copy, Y.Target, YInPrecision(k));
                    copy.ResetToInitialState();
                };
                // Fixed arrays spare an allocation per group and need no more than MostPointLanes
                // lanes. An escape of 0 means that no formula failed in the iterations made.
                std::array<uint64_t, MostPointLanes> escaped{};
                std::array<int, MostPointLanes> periods{};
                if (Settings.Measure == PlaneMeasure::Escape)
                    GroupEscapes(*code, space.Group, model, lanes, setPoint, total, escaped.data(),
                                 stop);
                else
                    GroupPeriods(*code, space.Group, model, lanes, setPoint,
                                 {Settings.Transient, Settings.Steps, Settings.MaxPeriod,
                                  Settings.Tolerance},
                                 space.Rings.data(), periods.data(), stop);
                for (int lane = 0; lane < lanes; ++lane) {
                    const auto l = static_cast<std::size_t>(lane);
                    Values[slot(first + l)] = Settings.Measure == PlaneMeasure::Escape
                                                  ? static_cast<double>(escaped[l])
                                                  : static_cast<double>(periods[l]);
                }
            },
            hold, deliver, MostHeldChunkPoints);
    }
    // The way left for watched cycles, for a period of no iterations and for models without the
    // code for lanes. The large chunks stay allowed in a ring because a point's result is one
    // number.
    return RunPoints(
        Model, Count(), Sum(Settings.Transient, Settings.Steps), InRing, control,
        [&](FormulaSystem& model) { return std::make_unique<PlaneMeasurer>(model, Settings); },
        [&](FormulaSystem&, PlaneMeasurer& measurer, std::size_t k, std::size_t slot,
            const std::atomic<bool>* stop, CycleWatch* watch) {
            Values[slot] =
                measurer.AtPoint(X.Target, XInPrecision(k), Y.Target, YInPrecision(k), stop, watch);
        },
        hold, deliver, WatchCycles ? &Cycles : nullptr, MostHeldChunkPoints);
}

// PointsPerSlot leaves room for a cycle of MaxPeriod states of all variables, 64 * 3 = 192 numbers
// for instance, so that a slot's place follows from its number whatever period is found.
BasinSweep::BasinSweep(const FormulaSystem& model, std::vector<VaryRange> starts,
                       const BasinSettings& settings, bool ring)
    : Model(model), Starts(std::move(starts)), Settings(settings),
      PointsPerSlot(static_cast<std::size_t>(std::max(settings.MaxPeriod, 1)) *
                    static_cast<std::size_t>(std::max<int>(model.VarCount, 1))),
      InRing(ring) {
    std::vector<int16_t> varied;
    std::vector<double> spans;
    for (const VaryRange& range : Starts) {
        // Variables are numbered from 1, so 0 can stand for a range that varies something other
        // than a start value. varied and spans keep one entry per range, in the same order.
        varied.push_back(range.Target.Is == ValueTarget::Kind::StartValue ? range.Target.Index
                                                                          : int16_t{0});
        spans.push_back(range.To - range.From);
    }
    CellSizes = BasinCellSizes(model.VarCount, varied, spans, settings.Cells);
    if (!ring)
        Hold(Count());
}

// The product over all ranges: 4 values by 3 values make 12 starts.
std::size_t BasinSweep::Count() const {
    std::size_t count = 1;
    for (const VaryRange& range : Starts)
        count *= range.Points();
    return count;
}

float BasinSweep::ValueAt(std::size_t range, std::size_t k) const {
    const VaryRange& r = Starts[range];
    // The first range runs fastest: with 4 columns, k = 9 takes value 1 of the first range and
    // value 2 of the second. ValueInPrecision must split k in the same way.
    const std::size_t index = range == 0 ? k % Columns() : k / Columns();
    return r.ValueAt(r.First + index);
}

double BasinSweep::ValueInPrecision(std::size_t range, std::size_t k) const {
    const VaryRange& r = Starts[range];
    const std::size_t index = range == 0 ? k % Columns() : k / Columns();
    return r.ValueInPrecision(r.First + index, Model.IsDouble());
}

// Called by the constructor when everything is kept and through RunChunks for a ring. All arrays
// are sized together because one slot number indexes them all.
void BasinSweep::Hold(std::size_t slots) {
    Kinds.assign(slots, 0);
    Periods.assign(slots, 0);
    KeyCounts.assign(slots, 0);
    Points.assign(slots * PointsPerSlot, 0.0);
    Keys.assign(slots * BasinSketchCells, 0);
}

// The spans look into the sweep's own arrays, so in a ring a finding holds good until a later
// point takes the slot. Points covers the whole slot whatever the period, while Keys ends at the
// number of keys found.
BasinFinding BasinSweep::Finding(std::size_t slot) const {
    BasinFinding finding;
    finding.Kind = static_cast<BasinKind>(Kinds[slot]);
    finding.Period = Periods[slot];
    finding.Points = std::span<const double>(Points.data() + slot * PointsPerSlot, PointsPerSlot);
    finding.Keys =
        std::span<const uint64_t>(Keys.data() + slot * BasinSketchCells, KeyCounts[slot]);
    return finding;
}

namespace {

// A worker's group of starts over lanes and its finder, which goes on from the lanes.
struct BasinLaneSpace {
    PointLaneGroup Group;
    std::unique_ptr<BasinFinder> Finder;
};

} // namespace

SweepOutcome BasinSweep::Run(const SweepControl& control, const DeliverChunk& deliver) {
    // The iterations before the finder looks at anything over lanes, where the model's native
    // code takes them; each start that has not escaped then goes on alone.
    if (const std::unique_ptr<PointLaneCode> code = MakePointLaneCode(Model)) {
        return RunPointGroups(
            Model, *code, Count(), Sum(Settings.Transient, Settings.Steps), InRing, control,
            [&](FormulaSystem& model) {
                auto space = std::make_unique<BasinLaneSpace>();
                space->Group = code->MakeGroup();
                space->Finder = std::make_unique<BasinFinder>(model, Settings, CellSizes);
                return space;
            },
            [&](FormulaSystem& model, BasinLaneSpace& space, std::size_t first, int lanes,
                const auto& slot, const std::atomic<bool>* stop) {
                const auto setPoint = [&](int lane, FormulaSystem& copy) {
                    const std::size_t k = first + static_cast<std::size_t>(lane);
                    for (std::size_t r = 0; r < Starts.size(); ++r)
                        SetValue(copy, Starts[r].Target, ValueInPrecision(r, k));
                    copy.ResetToInitialState();
                };
                LoadGroup(*code, space.Group, model, lanes, setPoint);
                // Asked of the finder itself, so that the lanes stop exactly where it begins to
                // look at the states.
                const uint64_t quiet = space.Finder->QuietIterations();
                // A formula that fails in the quiet iterations settles the start as an escape. The
                // key count is cleared because the slot may still hold an earlier point's in a
                // ring.
                const auto escaped = [&](int lane, uint64_t) {
                    const std::size_t at = slot(first + static_cast<std::size_t>(lane));
                    Kinds[at] = static_cast<uint8_t>(BasinKind::Escape);
                    Periods[at] = 0;
                    KeyCounts[at] = 0;
                };
                if (!RunGroup(
                        *code, space.Group, quiet, 0, [](int, uint64_t) {}, escaped, stop))
                    return;
                for (int lane = 0; lane < lanes; ++lane) {
                    // Passes over the starts that escaped, which have their result already.
                    if (!(space.Group.Active & (1u << lane)))
                        continue;
                    const std::size_t at = slot(first + static_cast<std::size_t>(lane));
                    // The worker's model still holds the values of whichever start was set last,
                    // so this start's are put back before Resume brings in the state its lane has
                    // reached.
                    setPoint(lane, model);
                    code->Resume(space.Group, lane, model, false);
                    // quiet tells the finder how many iterations the lanes have already made, so
                    // that it goes on from there and does not count from 0.
                    Kinds[at] = static_cast<uint8_t>(space.Finder->Run(
                        Points.data() + at * PointsPerSlot, Periods[at],
                        Keys.data() + at * BasinSketchCells, KeyCounts[at], stop, quiet));
                }
            },
            [&](std::size_t slots) { Hold(slots); }, deliver);
    }
    return RunPoints(
        Model, Count(), Sum(Settings.Transient, Settings.Steps), InRing, control,
        [&](FormulaSystem& model) {
            return std::make_unique<BasinFinder>(model, Settings, CellSizes);
        },
        [&](FormulaSystem& model, BasinFinder& finder, std::size_t k, std::size_t slot,
            const std::atomic<bool>* stop, CycleWatch*) {
            // All varied values are set before the one reset, so that the run begins from the
            // complete start.
            for (std::size_t r = 0; r < Starts.size(); ++r)
                SetValue(model, Starts[r].Target, ValueInPrecision(r, k));
            model.ResetToInitialState();
            Kinds[slot] = static_cast<uint8_t>(
                finder.Run(Points.data() + slot * PointsPerSlot, Periods[slot],
                           Keys.data() + slot * BasinSketchCells, KeyCounts[slot], stop));
        },
        [&](std::size_t slots) { Hold(slots); }, deliver);
}

GridBasins BasinsOfGrid(const FormulaSystem& model, std::vector<VaryRange> starts,
                        const BasinSettings& settings, const SweepControl& control,
                        const std::function<bool(std::size_t done)>& progress) {
    // Swept in a ring, so memory for the findings stays bounded by the chunks in work and not by
    // the size of the grid.
    BasinSweep sweep(model, std::move(starts), settings, true);
    BasinAtlas atlas(model.VarCount, settings.Tolerance);
    GridBasins grid;
    grid.Outcome = sweep.Run(control, [&](const SweepChunk& chunk) {
        // Each finding must reach the atlas during this delivery, as a later chunk takes over its
        // slots. Chunks come in order, so the atlas meets the starts in the same order whatever
        // the number of threads.
        for (std::size_t k = chunk.First; k < chunk.End; ++k)
            atlas.Add(sweep.Finding(chunk.Offset + (k - chunk.First)));
        return !progress || progress(chunk.End);
    });
    // Done after a stopped sweep as well; the labels then cover the starts delivered so far, and
    // Outcome tells how many those are.
    grid.Labelled = atlas.Finish();
    return grid;
}

RunExponents ExponentsOfRun(FormulaSystem& model, const LyapunovSettings& settings,
                            const std::atomic<bool>* stop,
                            const std::function<bool(uint64_t made)>& keepGoing) {
    LyapunovEstimator estimator(model, settings.Directions);
    // Copied before the run, which moves model on; the search for the cycle below needs the state
    // the run began from.
    const std::unique_ptr<FormulaSystem> start = model.Copy();
    CycleWatch watch(model);
    RunExponents exponents;
    // Sized by the directions the estimator really took, which may differ from the number asked
    // for.
    exponents.Values.assign(static_cast<std::size_t>(estimator.Directions()), 0.0);
    exponents.Estimate = estimator.Run(settings, exponents.Values.data(), stop, keepGoing, &watch);
    // The locator is built only when the watch has seen a period and the run was not stopped;
    // otherwise Cycle keeps its initial value.
    if (watch.Period() && !exponents.Estimate.Stopped) {
        CycleLocator locator(*start);
        exponents.Cycle =
            CycleOfRun(watch, locator, *start, Sum(settings.Transient, settings.Steps), stop);
    }
    return exponents;
}

} // namespace zorv
