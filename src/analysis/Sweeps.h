#pragma once
// The sweeps that every tool over the families of runs makes: orbit diagrams, Lyapunov
// exponents and parameter planes. A sweep is made in two steps: its results are held when it
// is made (so that a tool can make them before it creates its outputs), and Run() makes a
// family of runs and works through the points on every worker, handing each finished chunk of
// results to the calling thread in the order of the points. Any window of a sweep can be
// computed alone with the same values for the same points: a point's varied value comes from
// its index in the whole sweep. Results never depend on the number of threads.
//
// A sweep made with ring = true holds only the results of the chunks in work, in a ring that a
// chunk leaves once it was delivered (for a tool that writes the results as they come and
// keeps none). The settings structs' member initialisers are the tools' defaults.

#include "analysis/Basins.h"
#include "analysis/FamilyPoints.h"
#include "analysis/Lyapunov.h"
#include "analysis/OrbitCycles.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zorv {

// COUNT values of a constant or start value, evenly spaced from FROM to TO inclusive, and the
// window [First, End) of them that a sweep computes.
struct VaryRange {
    ValueTarget Target;
    double From = 0.0;
    double To = 0.0;
    std::size_t Count = 1;
    std::size_t First = 0;
    std::size_t End = 1;

    // Every value of the sweep.
    static VaryRange Whole(ValueTarget target, double from, double to, std::size_t count);
    // Value k of the whole sweep: FROM + k (TO - FROM) / (COUNT - 1) in double, rounded to single.
    float ValueAt(std::size_t k) const;
    // Value k in the precision of the model it is given to: unrounded for a double-precision
    // one (isDouble: the model's IsDouble()).
    double ValueInPrecision(std::size_t k, bool isDouble) const;
    std::size_t Points() const { return End - First; }
};

// How a sweep runs.
struct SweepControl {
    unsigned Threads = 1; // at least 1
    // Looked at by the runs in work and before every point: once set, the runs end and no
    // chunk is delivered any more. A KeepGoing that says no sets it too. May be empty (the
    // sweep then has a flag of its own).
    std::atomic<bool>* Stop = nullptr;
    // On the calling thread, at least every tenth of a second while the sweep runs; false
    // stops it. May be empty.
    std::function<bool()> KeepGoing;
};

// Points [First, End) of the window, counted from its first point, just finished; their
// results lie in the sweep's arrays from Offset on (point First at Offset).
struct SweepChunk {
    std::size_t First = 0;
    std::size_t End = 0;
    std::size_t Offset = 0;
};

// Called on the calling thread for every finished chunk in order; false stops the sweep.
using DeliverChunk = std::function<bool(const SweepChunk&)>;

struct SweepOutcome {
    // Points delivered (their delivery said yes), from the window's first: whole chunks.
    std::size_t Delivered = 0;
    bool OutOfMemory = false; // the work or a delivery ran out of memory, which stopped it
};

// Where each parameter's runs start: from the start state (or the starts about it), or from
// the last state of the previous parameter's run: up the sweep, or up and then down again.
enum class OrbitCarry : uint8_t { None, Up, Both };

struct OrbitSettings {
    uint64_t Transient = 1000; // iterations before anything is recorded
    std::size_t Record = 200;  // iterations recorded after them
    std::size_t Starts = 1;    // runs per parameter value, from the starts of OrbitStart
    // The starts spread over [BoxLow, BoxHigh] in every variable, not about the start state.
    bool StartBox = false;
    double BoxLow = 0.0;
    double BoxHigh = 0.0;
    OrbitCarry Carry = OrbitCarry::None;
};

// The starts about the start state reach this share of each value (at least of 1) either side.
inline constexpr double OrbitStartSpread = 0.1;

// Start j of settings.Starts into state (VarCount values from base[0]): a Halton sequence,
// the start state itself for j = 0 (the middle of the box with StartBox), each variable in a
// base of its own prime, about the start state by OrbitStartSpread or over the box.
void OrbitStart(const OrbitSettings& settings, std::span<const float> base, std::size_t j,
                float* state);
// The same about a double-precision model's start state, in double.
void OrbitStart(const OrbitSettings& settings, std::span<const double> base, std::size_t j,
                double* state);

// For each point: Transient unrecorded iterations, then the values of the recorded variables
// (each 1..VarCount) after each of the next Record ones; a run records only the values before
// one of them (or every variable) becomes undefined. The points are the values of the sweep
// times the starts, in order of the value, then the start; with OrbitCarry::Both the values
// up and then down again (point k of the second half is value Count - 1 - k'), each run
// starting from the last state of the run before it of the same start (from OrbitStart where
// that one became undefined). A carried sweep is made whole, in no ring and no window.
class OrbitSweep {
public:
    // model must have its run state; it is only read, and must outlive the sweep.
    OrbitSweep(const FormulaSystem& model, const VaryRange& sweep, int16_t var,
               const OrbitSettings& settings, bool ring = false);
    OrbitSweep(const FormulaSystem& model, const VaryRange& sweep, std::vector<int16_t> vars,
               const OrbitSettings& settings, bool ring = false);
    SweepOutcome Run(const SweepControl& control, const DeliverChunk& deliver);

    std::size_t Points() const;
    // The sweep's value index of point k of the window.
    std::size_t ValueIndex(std::size_t k) const;
    std::size_t StartOf(std::size_t k) const { return (Range.First * Starts() + k) % Starts(); }
    bool Down(std::size_t k) const { return Range.First * Starts() + k >= Range.Count * Starts(); }
    std::size_t Starts() const { return std::max<std::size_t>(Settings.Starts, 1); }
    std::size_t VarCount() const { return Vars.size(); }
    bool IsDouble() const { return Model.IsDouble(); }

    // Per point of the window (or of the ring): the number of iterations recorded, and Record
    // slots of VarCount() values each (the variables in the order given), that many set.
    std::vector<uint32_t> Counts;
    std::vector<float> Values;
    // A double-precision model's values in double, laid out as Values; empty otherwise.
    std::vector<double> DoubleValues;
    // Set before Run: the cycle each point's orbit ended on, per slot as Counts.
    bool WatchCycles = false;
    std::vector<std::optional<OrbitCycle>> Cycles;

private:
    // The model's start state set to start j (in double for a double-precision model).
    void SetStart(FormulaSystem& model, std::size_t j) const;
    double* DoublesAt(std::size_t at); // into DoubleValues, null when it is empty
    void RunCarried(FormulaSystem& model, std::size_t start, float* carried, double* doubleCarried,
                    const std::atomic<bool>* stop);

    const FormulaSystem& Model;
    VaryRange Range;
    std::vector<int16_t> Vars;
    OrbitSettings Settings;
    bool InRing;
    std::vector<float> Base;        // the start state, [0..VarCount)
    std::vector<double> DoubleBase; // the same of a double-precision model, else empty
};

// The exponents of each point along its own trajectory, by the settings' directions (1: the
// largest; VarCount: the spectrum); NaN where no iteration was averaged.
class ExponentSweep {
public:
    ExponentSweep(const FormulaSystem& model, const VaryRange& sweep,
                  const LyapunovSettings& settings, bool ring = false);
    SweepOutcome Run(const SweepControl& control, const DeliverChunk& deliver);

    std::size_t Directions = 1; // exponents of a point
    std::vector<double> Values; // [points][Directions]
    // Set before Run: the cycle each point's trajectory ended on, per slot as Values.
    bool WatchCycles = false;
    std::vector<std::optional<OrbitCycle>> Cycles;

private:
    const FormulaSystem& Model;
    VaryRange Range;
    LyapunovSettings Settings;
    bool InRing;
};

// The measure of PlaneSettings at every point of the window of x by the window of y, in rows
// of y: item k is column k % x.Points(), row k / x.Points().
class PlaneSweep {
public:
    PlaneSweep(const FormulaSystem& model, const VaryRange& x, const VaryRange& y,
               const PlaneSettings& settings, bool ring = false);
    SweepOutcome Run(const SweepControl& control, const DeliverChunk& deliver);

    std::size_t Columns() const { return X.Points(); }
    std::size_t Count() const { return X.Points() * Y.Points(); }
    float XAt(std::size_t k) const { return X.ValueAt(X.First + k % Columns()); }
    float YAt(std::size_t k) const { return Y.ValueAt(Y.First + k / Columns()); }
    // The same in the model's precision, as the point's run is given them.
    double XInPrecision(std::size_t k) const {
        return X.ValueInPrecision(X.First + k % Columns(), IsDouble());
    }
    double YInPrecision(std::size_t k) const {
        return Y.ValueInPrecision(Y.First + k / Columns(), IsDouble());
    }
    bool IsDouble() const { return Model.IsDouble(); }

    std::vector<double> Values; // per point of the window, or of the ring
    // Set before Run: the cycle each point's run ended on, per slot as Values (lyapunov and
    // period; an escape run is not watched).
    bool WatchCycles = false;
    std::vector<std::optional<OrbitCycle>> Cycles;

private:
    const FormulaSystem& Model;
    VaryRange X;
    VaryRange Y;
    PlaneSettings Settings;
    bool InRing;
};

// What the orbit of every start of a grid settles on (see Basins.h): starts holds one or two
// ranges of start values, item k being column k % starts[0].Points(), row k / that. A slot
// holds the item's finding; Finding(slot) reads it.
class BasinSweep {
public:
    BasinSweep(const FormulaSystem& model, std::vector<VaryRange> starts,
               const BasinSettings& settings, bool ring = false);
    SweepOutcome Run(const SweepControl& control, const DeliverChunk& deliver);

    std::size_t Columns() const { return Starts[0].Points(); }
    std::size_t Count() const;
    float ValueAt(std::size_t range, std::size_t k) const;
    // The same in the model's precision, as the start's run is given it.
    double ValueInPrecision(std::size_t range, std::size_t k) const;
    BasinFinding Finding(std::size_t slot) const;

private:
    void Hold(std::size_t slots);

    const FormulaSystem& Model;
    std::vector<VaryRange> Starts;
    BasinSettings Settings;
    std::vector<double> CellSizes;
    std::size_t PointsPerSlot;
    bool InRing;
    std::vector<uint8_t> Kinds;
    std::vector<int32_t> Periods;
    std::vector<uint32_t> KeyCounts;
    std::vector<double> Points;
    std::vector<uint64_t> Keys;
};

// Every start of the grid labelled (a BasinSweep in a ring, its findings taken by an atlas in
// the order of the starts); progress(done), when given, after every chunk: false stops it.
// A stopped grid's labels cover the starts delivered.
struct GridBasins {
    BasinAtlas::Labelled Labelled;
    SweepOutcome Outcome;
};
GridBasins BasinsOfGrid(const FormulaSystem& model, std::vector<VaryRange> starts,
                        const BasinSettings& settings, const SweepControl& control,
                        const std::function<bool(std::size_t done)>& progress = {});

// The exponents along the model's own run from its current state, without a sweep.
struct RunExponents {
    std::vector<double> Values; // settings.Directions (within 1..VarCount) of them
    LyapunovEstimate Estimate;
    std::optional<OrbitCycle> Cycle; // where the trajectory became exactly periodic
};
RunExponents ExponentsOfRun(FormulaSystem& model, const LyapunovSettings& settings,
                            const std::atomic<bool>* stop = nullptr,
                            const std::function<bool(uint64_t made)>& keepGoing = {});

} // namespace zorv
