#pragma once
// Pseudo-arclength continuation of the fixed points of f^p along one constant of a model, in
// double precision whatever precision the model runs in: a continuation in single precision
// could not place a special point anywhere near 1e-10.
//
// A branch is a curve of points u = (x, lambda) with f^p(x; lambda) = x. From a point and
// its unit tangent t, a step of length h predicts u + h t and corrects it by Newton's method
// on f^p(x; lambda) - x = 0 together with t . (u - (u + h t)) = 0; the step grows after quick
// corrections and is halved when Newton's method fails, converges slowly, moves the point
// far from the prediction (the branch is curved there) or turns the tangent sharply. Between
// two points whose test functions (BifurcationPoints.h) differ in sign, the special point is
// located by the secant method on the arclength (Illinois), every trial point corrected onto
// the branch, until the arclength is known to rounding: the point's coordinates to about
// 1e-12 relative.
//
// At a flip point the branch of the doubled cycle (period 2p) leaves along the eigenvector
// of the multiplier -1; with SwitchAtFlip it is started there (a point of the new branch a
// small distance along the eigenvector, corrected with the distance held) and continued in
// turn, so that a period-doubling cascade is followed up to MostCascadePeriod.

#include "analysis/BifurcationPoints.h"
#include "model/FormulaSystem.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zorv {

struct ContinuationSettings {
    int16_t Constant = 0; // the parameter, 1..ConstCount
    double From = 0.0;    // its range, From < To
    double To = 1.0;
    int Period = 1;
    // A given start at lambda = From; without one, the fixed point search (FixedPoints.h)
    // finds every cycle of least period Period in the box, at From or, where it finds none
    // there, at the first of From + k (To - From) / 8 (k = 1..8) where it finds one.
    std::optional<std::vector<double>> Start;
    double Step = 0.0;            // the first step's length; 0: (To - From) / 100
    std::size_t MaxPoints = 1000; // per branch
    bool SwitchAtFlip = false;
    int MostCascadePeriod = 1024;
    // The box of the start search; a branch also ends where it leaves it.
    std::vector<double> Low, High;
    std::size_t Starts = 1000; // of the start search
    unsigned Threads = 1;      // of the start search; the continuation itself is sequential
    // Asked between steps; false stops the continuation, which then gives nothing.
    std::function<bool()> KeepGoing;
};

// Why a branch ends: at the range's edge, where it leaves the box, where the map is undefined,
// where Newton's method no longer converges with the least step, after the most points.
enum class BranchEnd { Edge, Box, Undefined, NoConvergence, MaxPoints };

// "edge", "box", "undefined", "no-convergence", "max-points".
std::string_view BranchEndName(BranchEnd end);

struct BranchPoint {
    double Parameter = 0.0;
    std::vector<double> State;
    std::vector<std::complex<double>> Multipliers; // of f^p, by falling modulus
    bool Stable = false;                           // every modulus below 1
    SpecialKind Kind = SpecialKind::None;
    double Angle = 0.0; // at a Neimark-Sacker point, the pair's angle (0..pi)
};

struct Branch {
    int Period = 1;
    // The index in ContinuationResult::Special of the flip the branch was started from, or
    // -1 for a branch from a start.
    int FromFlip = -1;
    std::vector<BranchPoint> Points; // in the order of the arclength
    BranchEnd End = BranchEnd::Edge;
};

struct SpecialPoint {
    std::size_t Branch = 0; // index in ContinuationResult::Branches
    BranchPoint Point;
};

struct ContinuationResult {
    std::vector<Branch> Branches;      // each cascade follows the branch it comes from
    std::vector<SpecialPoint> Special; // by branch, then along it
    // The flip parameters of each cascade, from a flip on a branch from a start through the
    // first flip on each doubled branch.
    std::vector<std::vector<double>> Cascades;
    bool Stopped = false;
};

// Whether start is a fixed point of f^Period at lambda = From, to 1e-6 relative (a start typed
// in decimals); if so it becomes the point refined by Newton's method in double.
bool RefineStart(const FormulaSystem& model, const ContinuationSettings& settings,
                 std::vector<double>& start);

// The whole continuation. The model's single value of the constant is used only by the start
// search, which sets it and restores it afterwards. std::bad_alloc when the memory runs out.
ContinuationResult ContinueFixedPoints(FormulaSystem& model, const ContinuationSettings& settings);

// The Feigenbaum ratios (l[k+1] - l[k]) / (l[k+2] - l[k+1]) of a cascade's flip parameters.
std::vector<double> FeigenbaumRatios(const std::vector<double>& flips);

} // namespace zorv
