#pragma once
// Basins of attraction: what the orbit of each start settles on, and the attractors those
// findings name. A worker's BasinFinder iterates one start and tells its finding: an escape
// (some variable became undefined), a cycle (the last state within the tolerance of the state
// p iterations earlier, p <= MaxPeriod, as the period measure finds it, and attracting: its
// largest Lyapunov exponent, in double along the cycle, is not positive), a recurrent orbit
// (most of its late states fall in cells of a grid of state space that it visited before:
// chaotic, or a cycle longer than MaxPeriod), or unsettled (none of these). A BasinAtlas takes
// the findings in the order of the starts and names the attractors: cycles of one period whose
// points agree within the tolerance are one attractor; recurrent orbits that share a cell are
// one. A cycle that repels is a cycle of the rounding (a single-precision orbit on a chaotic
// attractor can fall into one), not of the map: the orbit is moved off it by a relative
// BasinNudge and looked at again, up to BasinMostNudges times. Since a finding depends on its start
// alone and the atlas takes them in order, the labels never depend on how the starts were shared
// among workers.

#include "analysis/Lyapunov.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace zorv {

// The member initialisers are the defaults of every basins picture.
struct BasinSettings {
    uint64_t Transient = 1000; // iterations before anything is looked at
    uint64_t Steps = 1000;     // iterations looked at after them
    int MaxPeriod = 64;
    double Tolerance = 1e-5; // relative, as PeriodSettings'
    // Cells of the state grid across each varied range (across the first one for a variable
    // that is not varied): fine enough to part attractors that lie apart, coarse enough that
    // a chaotic orbit comes back to its cells within Steps iterations.
    std::size_t Cells = 256;
};

// The cells of a recurrent orbit that a finding keeps: the ones of least hash, a sample of
// its cells that two orbits of one attractor share.
inline constexpr std::size_t BasinSketchCells = 32;
// The most of the late states whose cells are looked at.
inline constexpr uint64_t BasinMostLooked = uint64_t{1} << 16;

inline constexpr double BasinNudge = 1e-4;
inline constexpr int BasinMostNudges = 3;

enum class BasinKind : uint8_t { Escape, Unsettled, Cycle, Recurrent };

// One start's finding, in the arrays of a sweep's slot: Points holds the cycle in orbit order
// from its least point (least in the order of the variables), or for a recurrent orbit the
// state in its cell of least hash; Keys the sketch, ascending.
struct BasinFinding {
    BasinKind Kind = BasinKind::Unsettled;
    int32_t Period = 0;             // of a cycle
    std::span<const double> Points; // the model's values, exact in either precision
    std::span<const uint64_t> Keys;
};

// Per worker: the work space of one start's look, made once.
class BasinFinder {
public:
    // cellSizes: the side of a cell for each variable (VarCount of them).
    BasinFinder(FormulaSystem& model, const BasinSettings& settings, std::vector<double> cellSizes);

    // From the model's current state: the finding, its points written to points
    // (MaxPeriod x VarCount values, unrounded in double precision) and its keys to keys
    // (BasinSketchCells), their counts in period and keyCount. A run the stop ended gives a finding
    // of no meaning.
    // done: the model's state is after that many iterations of the start's run (made
    // elsewhere), at most QuietIterations().
    BasinKind Run(double* points, int32_t& period, uint64_t* keys, uint32_t& keyCount,
                  const std::atomic<bool>* stop = nullptr, uint64_t done = 0);
    // The iterations of a start's run of which the finding looks at nothing but whether a
    // variable became undefined.
    uint64_t QuietIterations() const;
    // After a run: whether the last look's orbit passed through the cell of state (VarCount
    // values) after the transient.
    bool Visited(const double* state) const;

private:
    BasinKind Look(uint64_t iterations, uint64_t done, double* points, int32_t& period,
                   uint64_t* keys, uint32_t& keyCount, const std::atomic<bool>* stop);
    bool CycleAttracts(int32_t period, const std::atomic<bool>* stop);
    uint64_t CellKey(const double* state) const;
    // True when the cell was visited before; adds it otherwise.
    bool Visit(uint64_t key);

    FormulaSystem& Model;
    BasinSettings Settings;
    std::vector<double> CellSizes;
    LyapunovEstimator Exponent;
    int N;
    int Capacity;
    std::vector<double> Ring;     // the last MaxPeriod + 1 states
    std::vector<uint64_t> Table;  // the cells visited, open addressing
    std::vector<uint32_t> Stamps; // a slot is in use when its stamp is the current look's
    uint32_t Stamp = 0;
};

// An attractor as the atlas names it.
struct BasinAttractor {
    int32_t Period = 0; // 0: recurrent without a cycle up to MaxPeriod ("chaotic")
    std::vector<double>
        Point;           // a point of it: a cycle's least, a recurrent one's cell of least hash
    uint64_t Starts = 0; // the starts labelled with it
};

// The labels of a grid: 1.. the attractors, in the order of their points; Escape and
// Unsettled for those findings.
inline constexpr int32_t EscapeLabel = 0;
inline constexpr int32_t UnsettledLabel = -1;

class BasinAtlas {
public:
    BasinAtlas(int variables, double tolerance);

    // The finding of the next start.
    void Add(const BasinFinding& finding);

    // Every start's label in the order added, and the attractors numbered 1.. by their points
    // (in the order of the variables, then by period).
    struct Labelled {
        std::vector<int32_t> Labels;
        std::vector<BasinAttractor> Attractors;
        uint64_t Escaped = 0;
        uint64_t Unsettled = 0;
    };
    Labelled Finish() const;

private:
    struct Found {
        int32_t Period = 0;
        std::vector<double> Cycle; // a cycle's points; a recurrent one's point
        uint64_t LeastKey = 0;
    };
    int32_t Root(int32_t id) const;
    int32_t MatchCycle(const BasinFinding& finding) const;
    int32_t JoinRecurrent(const BasinFinding& finding);

    int N;
    double Tolerance;
    std::vector<Found> Attractors;
    mutable std::vector<int32_t> Parent; // recurrent ones that share cells are joined
    std::unordered_map<uint64_t, int32_t> CellOwner;
    std::unordered_map<int32_t, std::vector<int32_t>> CyclesOfPeriod;
    std::vector<int32_t> Provisional; // per start: an attractor, or a label below 1
};

// An attractor looked for alone, from one start (fixed --attractor): the basins' settings, but
// that every late state is looked at, so that the orbit covers the cells of its attractor.
BasinSettings LoneAttractorSettings();

// Which of points (VarCount values each) lie on the attractor that the orbit of model's initial
// state settles on, found as a basins grid finds the attractor of one start (Kind): on its
// cycle (within the tolerance of one of its points), or, for a recurrent orbit, in a cell of the
// state grid (of sides cellSizes) that its orbit visits after the transient. None when the
// orbit escapes or settles on nothing; nothing at all when stop ended the search.
struct AttractorPoints {
    BasinKind Kind = BasinKind::Unsettled;
    std::vector<bool> On; // per point
};
std::optional<AttractorPoints> PointsOnAttractor(FormulaSystem& model,
                                                 const BasinSettings& settings,
                                                 std::vector<double> cellSizes,
                                                 std::span<const std::vector<double>> points,
                                                 const std::atomic<bool>* stop = nullptr);

// The side of a cell of the state grid for each variable: the span of the range that varies
// it over settings.Cells, or the first range's for a variable no range varies. spans[i] is the
// span of the range of variable varied[i] (1..VarCount).
std::vector<double> BasinCellSizes(int variables, std::span<const int16_t> varied,
                                   std::span<const double> spans, std::size_t cells);

} // namespace zorv
