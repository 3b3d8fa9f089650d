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

struct OrbitSettings {
    uint64_t Transient = 1000; // iterations before anything is recorded
    std::size_t Record = 200;  // iterations recorded after them
};

// For each point: Transient unrecorded iterations, then the value of var (1..VarCount) after
// each of the next Record ones; a run records only the values before var (or every variable)
// becomes undefined.
class OrbitSweep {
public:
    // model must have its run state; it is only read, and must outlive the sweep.
    OrbitSweep(const FormulaSystem& model, const VaryRange& sweep, int16_t var,
               const OrbitSettings& settings, bool ring = false);
    SweepOutcome Run(const SweepControl& control, const DeliverChunk& deliver);

    // Per point of the window (or of the ring): the number of values recorded, and Record
    // slots of values of which that many are set.
    std::vector<uint32_t> Counts;
    std::vector<float> Values;
    // Set before Run: the cycle each point's orbit ended on, per slot as Counts.
    bool WatchCycles = false;
    std::vector<std::optional<OrbitCycle>> Cycles;

private:
    const FormulaSystem& Model;
    VaryRange Range;
    int16_t Var;
    OrbitSettings Settings;
    bool InRing;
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
