#pragma once
// Fixed points of a model's map and of its iterates: Newton's method on f^p(x) - x in double
// precision, with the Jacobian of f^p by the chain rule over forward-mode derivatives, from
// many starting points spread over a box; the points found are merged, each given its least
// period, its cycle completed, and its multipliers (the eigenvalues of the Jacobian of the
// iterate of its least period) computed.
//
// Iteration j of f^p (j = 1..p) is evaluated with the step number StartStep + j, as the j-th
// iteration of a run from the initial state would be; for a map that does not use t this
// does not matter.

#include "analysis/Limits.h"
#include "analysis/WorkQueue.h"
#include "model/FormulaSystem.h"
#include "model/JacobianEvaluator.h"
#include "model/StopAsked.h"

#include <atomic>
#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zorv {

struct FixedPointSettings {
    int MaxPeriod = 4;
    std::vector<double> Low; // the box, one bound per variable
    std::vector<double> High;
    std::size_t Starts = 1000;
    // Two points are one when every coordinate agrees within this share of the larger
    // magnitude (and of 1, so that points at 0 merge too).
    double MergeTolerance = 1e-9;
    // The starts are searched in blocks of this many (at least 1), each merged before the
    // next is searched: the memory of a search does not grow with its starts. The points
    // found do not depend on it.
    std::size_t StartsPerBlock = std::size_t{1} << 16;
    // Starts raised until the search looks complete: Starts is then the first round, each
    // round after it searches as many new starts (the next ones of the sequence) as all the
    // rounds before, and the search ends after two successive rounds found no new point, or
    // at MostStarts. A heuristic: an orbit whose basin of Newton's method is smaller than
    // the last rounds' starts can sample stays unseen.
    bool RaiseStarts = false;
    // The points orbit by orbit (in order of period, then of each cycle's least point), each
    // cycle in the order the map visits it from its least point; otherwise sorted by period,
    // then by the coordinates. The orbit numbers are the same either way.
    bool OrbitOrder = false;
};

struct PeriodicPoint {
    int Period = 1; // the least period
    std::vector<double> State;
    std::vector<std::complex<double>> Multipliers; // by falling modulus
    bool Stable = false;                           // every multiplier's modulus below 1
    int Orbit = 0; // the cycle's number from 1, in order of period, then of its least point
};

// Per thread: work space over one model, which it only reads.
class NewtonSolver {
public:
    explicit NewtonSolver(const FormulaSystem& model);

    // f^p at x (n values) into image and, when jacobian is not null, its Jacobian; false
    // where the map is undefined along the way.
    bool Iterate(int p, const double* x, double* image, double* jacobian);
    // Newton's method on f^p(x) - x from x, which becomes the solution; false when it does
    // not converge.
    bool Solve(int p, std::vector<double>& x);

    // When set, looked at in every round of Newton's method, every iteration of f^p and every
    // row of its Jacobian: once it is true, Iterate and Solve end there, false, so that a stop
    // waits for none of the long products of a large model.
    const std::atomic<bool>* Stop = nullptr;

private:
    bool Stopped() const { return StopAsked(Stop); }

    const FormulaSystem& Model;
    JacobianEvaluator Jacobian;
    std::size_t N;
    std::vector<double> Point, Image, Step, Total, Product, Residual, System;
    std::vector<double> Mapped; // f^p(x) in a round of Newton's method
};

// The box of a search: the given LOW:HIGH for every variable; otherwise each variable's
// bounds where it has both, else -10 to 10.
void SetSearchBox(const FormulaSystem& model, const std::optional<std::pair<double, double>>& box,
                  FixedPointSettings& settings);

// Start k of the search: the Halton sequence (bases 2, 3, 5, ...) scaled to the box.
std::vector<double> StartPoint(const FixedPointSettings& settings, std::size_t k);

// The end of the round of a search with RaiseStarts that holds start index done (0 based),
// the first round having firstRound starts.
std::size_t StartsRoundEnd(std::size_t firstRound, std::size_t done);

// The whole search over threads threads. keepGoing, when given, is told how many starts are
// done, at least every tenth of a second; false stops the search, which then gives what the
// starts finished until then found, and sets stopped. Sorted by period, then by the
// coordinates in order, or in orbit order (settings.OrbitOrder). searched, when given, is told
// how many starts were searched. std::bad_alloc, on the calling thread, when the memory runs out on
// any.
std::vector<PeriodicPoint>
FindPeriodicPoints(const FormulaSystem& model, const FixedPointSettings& settings, unsigned threads,
                   const std::function<bool(std::size_t)>& keepGoing = {}, bool* stopped = nullptr,
                   std::size_t* searched = nullptr);

} // namespace zorv
