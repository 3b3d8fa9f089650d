#pragma once
// The families of runs behind zorv.orbit, zorv.lyapunov, zorv.plane and zorv.fixed, over the
// analysis layer: every run is one worker's copy of the model, its varied values set, reset
// to the initial state, and measured as zorv-explore measures it. Any window of a sweep can
// be computed alone (a tile of a plane, a stretch of an orbit diagram) with the same values
// for the same points: a point's parameters come from its index in the whole sweep.

#include "analysis/FamilyPoints.h"
#include "analysis/FixedPoints.h"
#include "analysis/RunFamily.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zorv::python {

// COUNT values of a constant or start value, evenly spaced from FROM to TO inclusive.
struct Sweep {
    ValueTarget Target;
    double From = 0.0;
    double To = 0.0;
    std::size_t Count = 1;
    // Value k: FROM + k (TO - FROM) / (COUNT - 1) in double, rounded to single.
    float ValueAt(std::size_t k) const;
};

// Points [First, End) of a sweep.
struct Window {
    std::size_t First = 0;
    std::size_t End = 0;
    std::size_t Size() const { return End - First; }
};

// Called on the calling thread at least every tenth of a second while a family runs; false
// stops it. May be empty.
using KeepGoing = std::function<bool()>;

struct OrbitDiagram {
    std::vector<float> Params; // per recorded value, its parameter
    std::vector<float> Values;
    bool Stopped = false;
};

// For each point of the window: Transient unrecorded iterations, then the value of var after
// each of the next Record ones; a run records only the defined values before var (or every
// variable) becomes undefined.
OrbitDiagram MakeOrbitDiagram(const FormulaSystem& model, const Sweep& sweep, Window window,
                              int16_t var, uint64_t transient, std::size_t record, unsigned threads,
                              const KeepGoing& keepGoing);

struct Exponents {
    std::vector<double> Values; // [points][directions]
    std::size_t Directions = 1;
    bool Undefined = false; // without a sweep: the trajectory became undefined
    int32_t UndefinedAtStep = 0;
    bool Stopped = false;
};

// The exponents of the model's own run from its initial state (directions 1: the largest;
// VarCount: the spectrum).
Exponents LyapunovOfRun(const FormulaSystem& model, uint64_t transient, uint64_t steps,
                        int directions, const std::atomic<bool>* stop = nullptr);

// The exponents for each point of the window; NaN where no iteration was averaged.
Exponents LyapunovOfSweep(const FormulaSystem& model, const Sweep& sweep, Window window,
                          uint64_t transient, uint64_t steps, int directions, unsigned threads,
                          const KeepGoing& keepGoing);

// The measures and settings of zorv-explore's plane.
using zorv::PlaneMeasure;
using zorv::PlaneSettings;

struct PlaneTile {
    std::vector<double> Values; // [rows of y][columns of x]
    bool Stopped = false;
};

// The measure at every point of the window xs of x by the window ys of y.
PlaneTile MakePlaneTile(const FormulaSystem& model, const Sweep& x, const Sweep& y, Window xs,
                        Window ys, const PlaneSettings& settings, unsigned threads,
                        const KeepGoing& keepGoing);

} // namespace zorv::python
