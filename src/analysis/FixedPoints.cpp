/*
 * Searches for the periodic points of a model's map by Newton's method from many spread starts,
 * then sorts them into cycles and judges their stability. FindPeriodicPoints gives each worker a
 * NewtonSolver, tries every period from each start in blocks, and hands the converged points to
 * one Merger on the calling thread. The Merger reduces a point to its least period, walks its
 * cycle, drops duplicates, and at the end numbers the orbits and computes multipliers. It borrows
 * the first worker's solver, which is possible because merging happens between queue runs.
 * SetSearchBox or the caller must fill Low and High with one entry per variable before the search.
 */
#include "analysis/FixedPoints.h"

#include "analysis/Eigenvalues.h"
#include "analysis/LinearSystems.h"
#include "analysis/Vectors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

namespace zorv {

namespace {

constexpr int NewtonRounds = 60;
// Newton iterates larger than this in magnitude count as diverged.
constexpr double FarAway = 1e15;

// Mirrors the digits of index in base about the point. Index 6 in base 2 is 110, read from its
// lowest digit: 0 * 0.5 + 1 * 0.25 + 1 * 0.125 = 0.375. Index 0 gives 0 in every base.
double Halton(std::size_t index, unsigned base) {
    double result = 0.0;
    double fraction = 1.0 / base;
    while (index > 0) {
        result += fraction * static_cast<double>(index % base);
        index /= base;
        fraction /= base;
    }
    return result;
}

// Counts n from 0 by trial division: n = 0 gives 2, n = 1 gives 3, n = 3 gives 7.
unsigned NthPrime(std::size_t n) {
    unsigned candidate = 1;
    std::size_t found = 0;
    while (found <= n) {
        ++candidate;
        bool prime = true;
        for (unsigned d = 2; d * d <= candidate && prime; ++d)
            prime = candidate % d != 0;
        if (prime)
            ++found;
    }
    return candidate;
}

// What one start gave: for each period, the converged point, if any.
struct StartResult {
    std::vector<std::vector<double>> Points; // [p - 1], empty when Newton failed
};

} // namespace

// The work space is sized once here and overwritten by every Iterate and Solve, so a solver can
// serve one thread at a time. A negative VarCount is taken as no variables.
NewtonSolver::NewtonSolver(const FormulaSystem& model)
    : Model(model), Jacobian(model), N(static_cast<std::size_t>(std::max<int>(model.VarCount, 0))) {
    Point.assign(N, 0.0);
    Image.assign(N, 0.0);
    Step.assign(N * N, 0.0);
    Total.assign(N * N, 0.0);
    Product.assign(N * N, 0.0);
    Residual.assign(N, 0.0);
    System.assign(N * N, 0.0);
    Mapped.assign(N, 0.0);
}

// Applies the map p times from x and, when jacobian is given, builds the derivative of the whole
// p-fold map by the chain rule. Both outputs are written only after the last step, so a failed or
// stopped call leaves them as they were.
bool NewtonSolver::Iterate(int p, const double* x, double* image, double* jacobian) {
    std::copy(x, x + N, Point.begin());
    std::fill(Total.begin(), Total.end(), 0.0);
    // The product starts as the identity. For one variable with slopes 2 and then -0.25, Total
    // goes 1, 2, -0.5.
    for (std::size_t i = 0; i < N; ++i)
        Total[i * N + i] = 1.0;
    for (int j = 1; j <= p; ++j) {
        const double time = static_cast<double>(FormulaSystem::StepsAfter(Model.StartStep, j));
        if (Stopped() ||
            !Jacobian.Evaluate(Point.data(), nullptr, time, Image.data(), Step.data(), Stop))
            return false;
        if (jacobian != nullptr) {
            // The newest step's matrix multiplies from the left, since it acts on the result of
            // the earlier steps. The product costs N cubed operations, so the stop flag is looked
            // at once per row.
            for (std::size_t r = 0; r < N; ++r) {
                if (Stopped())
                    return false;
                for (std::size_t c = 0; c < N; ++c) {
                    double sum = 0.0;
                    for (std::size_t k = 0; k < N; ++k)
                        sum += Step[r * N + k] * Total[k * N + c];
                    Product[r * N + c] = sum;
                }
            }
            std::swap(Total, Product);
        }
        std::copy(Image.begin(), Image.end(), Point.begin());
    }
    std::copy(Point.begin(), Point.end(), image);
    if (jacobian != nullptr)
        std::copy(Total.begin(), Total.end(), jacobian);
    return true;
}

// Newton's method on f^p(x) - x = 0, improving x in place. On failure x is left at some
// intermediate point, so callers pass a copy they can discard. For f(x) = x / 2 + 1 from x = 0,
// the residual is -1 and the matrix 0.5 - 1 = -0.5, so the step is 2 and x lands on the fixed
// point 2.
bool NewtonSolver::Solve(int p, std::vector<double>& x) {
    std::vector<double>& jacobian = System;
    std::vector<double>& image = Mapped;
    for (int round = 0; round < NewtonRounds; ++round) {
        if (Stopped() || !Iterate(p, x.data(), image.data(), jacobian.data()))
            return false;
        for (std::size_t i = 0; i < N; ++i) {
            Residual[i] = x[i] - image[i]; // -(f^p(x) - x)
            jacobian[i * N + i] -= 1.0;
        }
        // Taken before SolveLinear, which replaces the right-hand side in Residual with the Newton
        // step. The tolerance is relative for large points and absolute below 1: with a largest
        // value of 1000 it is 1e-11.
        const double residual = Largest(Residual);
        if (residual <= 1e-14 * std::max(1.0, Largest(x)))
            return true;
        if (!SolveLinear(jacobian, Residual, N, Stop))
            return false;
        for (std::size_t i = 0; i < N; ++i)
            x[i] += Residual[i];
        // Finiteness is tested separately because a NaN compares false with any bound and could
        // pass as not too far away.
        if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); }) ||
            Largest(x) > FarAway)
            return false;
        // Residual now holds the step, not the distance from the image. Where the map is steep,
        // rounding can keep the residual above the strict bound although x no longer moves, so a
        // looser bound on the image decides here, and no further round follows.
        if (Largest(Residual) <= 1e-15 * std::max(1.0, Largest(x))) {
            // The step is at rounding level: accept when the point maps onto itself closely.
            if (!Iterate(p, x.data(), image.data(), nullptr))
                return false;
            for (std::size_t i = 0; i < N; ++i)
                image[i] -= x[i];
            return Largest(image) <= 1e-9 * std::max(1.0, Largest(x));
        }
    }
    return false;
}

// Depends on k and the box alone, so a start is the same whichever worker computes it.
std::vector<double> StartPoint(const FixedPointSettings& settings, std::size_t k) {
    std::vector<double> start(settings.Low.size());
    for (std::size_t i = 0; i < start.size(); ++i) {
        // Index 0 would put every variable at its low end, so the sequence is entered at 1. On a
        // box of -10 to 10, start 0 has shares 1/2 and 1/3 for the first two variables, which
        // gives 0 and about -3.33.
        const double share = Halton(k + 1, NthPrime(i));
        start[i] = settings.Low[i] + share * (settings.High[i] - settings.Low[i]);
    }
    return start;
}

namespace {

// Collects distinct periodic points from the converged ones. Add may be called many times, then
// Finish once, since Finish can move the points out. It keeps references to the solver and the
// settings, which must outlive it.
class Merger {
public:
    Merger(NewtonSolver& solver, const FixedPointSettings& settings, std::size_t n)
        : Solver(solver), Settings(settings), N(n) {}

    // A converged fixed point of f^p: its least period, its cycle, each point once.
    void Add(int p, std::vector<double> x) {
        const int period = LeastPeriod(p, x);
        std::vector<double> point = x;
        for (int k = 0; k < period; ++k) {
            std::vector<double> refined = point;
            // Newton is run again for the least period, and the unrefined point is kept if that
            // fails. The walk itself goes on from the unrefined point, so a refinement that lands
            // elsewhere does not divert it.
            if (!Solver.Solve(period, refined))
                refined = point;
            Keep(period, refined);
            std::vector<double> next(N);
            if (!Solver.Iterate(1, point.data(), next.data(), nullptr))
                return;
            point = next;
        }
    }

    std::size_t Size() const { return Points.size(); }

    std::vector<PeriodicPoint> Finish() {
        // Sorting comes before the numbering because Visits stores indices into Points, which a
        // later sort would make wrong.
        std::sort(Points.begin(), Points.end(), [](const PeriodicPoint& a, const PeriodicPoint& b) {
            if (a.Period != b.Period)
                return a.Period < b.Period;
            return a.State < b.State;
        });
        NumberOrbits();
        for (PeriodicPoint& point : Points) {
            std::vector<double> image(N);
            std::vector<double> jacobian(N * N);
            // The eigenvalues of the derivative around the whole cycle tell how small deviations
            // grow in one turn. A 2-cycle in one variable with slopes 2 and -0.25 has the
            // multiplier -0.5 and is stable; a modulus of exactly 1 is not.
            if (Solver.Iterate(point.Period, point.State.data(), image.data(), jacobian.data()))
                point.Multipliers = Eigenvalues(jacobian, static_cast<int>(N));
            // Without the test for empty, a point whose multipliers could not be computed would
            // count as stable, as all_of is true of an empty range.
            point.Stable =
                !point.Multipliers.empty() &&
                std::all_of(point.Multipliers.begin(), point.Multipliers.end(),
                            [](const std::complex<double>& m) { return std::abs(m) < 1.0; });
        }
        if (Settings.OrbitOrder) {
            std::vector<PeriodicPoint> ordered;
            ordered.reserve(Points.size());
            // Visits names each point exactly once, so no element is moved from twice.
            for (const std::size_t i : Visits)
                ordered.push_back(std::move(Points[i]));
            return ordered;
        }
        return Points;
    }

private:
    // A solution for p may repeat sooner. The proper divisors are tried in rising order, so the
    // first match is the least: for p = 6 these are 1, 2 and 3. With a tolerance below 1 the
    // square root loosens the test: 1e-8 becomes 1e-4. A divisor whose iteration fails is passed
    // over.
    int LeastPeriod(int p, const std::vector<double>& x) {
        std::vector<double> image(N);
        for (int d = 1; d < p; ++d) {
            if (p % d != 0)
                continue;
            if (Solver.Iterate(d, x.data(), image.data(), nullptr) &&
                SamePoint(image, x, std::sqrt(Settings.MergeTolerance)))
                return d;
        }
        return p;
    }

    // The points sorted, each not yet numbered is the least of its cycle: it gets the next
    // number, and the map is followed from it around the cycle. Visits holds the points in
    // that order.
    void NumberOrbits() {
        Visits.clear();
        int orbit = 0;
        for (std::size_t i = 0; i < Points.size(); ++i) {
            if (Points[i].Orbit != 0)
                continue;
            Points[i].Orbit = ++orbit;
            Visits.push_back(i);
            std::size_t at = i;
            for (int k = 1; k < Points[i].Period; ++k) {
                const std::optional<std::size_t> next = Successor(at);
                if (!next)
                    break; // the rest of the cycle begins cycles of its own
                Points[*next].Orbit = orbit;
                Visits.push_back(*next);
                at = *next;
            }
        }
    }

    // The point not yet numbered, of the same period, that the map takes point at to.
    std::optional<std::size_t> Successor(std::size_t at) {
        const PeriodicPoint& from = Points[at];
        std::vector<double> image(N);
        if (!Solver.Iterate(1, from.State.data(), image.data(), nullptr))
            return std::nullopt;
        std::optional<std::size_t> nearest;
        double distance = 0.0;
        for (std::size_t j = 0; j < Points.size(); ++j) {
            const PeriodicPoint& point = Points[j];
            if (point.Period != from.Period || point.Orbit != 0)
                continue;
            double d = 0.0;
            // The distance is the largest difference over the variables, relative for large
            // values: 1000 against 1001 counts about 0.001, while 0.1 against 0.2 counts 0.1.
            for (std::size_t i = 0; i < N; ++i)
                d = std::max(d,
                             std::fabs(point.State[i] - image[i]) /
                                 std::max({1.0, std::fabs(point.State[i]), std::fabs(image[i])}));
            if (!nearest || d < distance) {
                nearest = j;
                distance = d;
            }
        }
        // The nearest candidate may still be far off when the true successor was not found, so it
        // must also match the image.
        if (!nearest ||
            !SamePoint(Points[*nearest].State, image, std::sqrt(Settings.MergeTolerance)))
            return std::nullopt;
        return nearest;
    }

    void Keep(int period, const std::vector<double>& x) {
        // The first point kept stands for later ones near it, so the order of the Add calls
        // affects the result. Equal states under different periods stay separate.
        for (const PeriodicPoint& point : Points) {
            if (point.Period == period && SamePoint(point.State, x, Settings.MergeTolerance))
                return;
        }
        PeriodicPoint point;
        point.Period = period;
        point.State = x;
        Points.push_back(std::move(point));
    }

    NewtonSolver& Solver;
    const FixedPointSettings& Settings;
    std::size_t N;
    std::vector<PeriodicPoint> Points;
    std::vector<std::size_t> Visits; // the points in orbit order
};

} // namespace

std::vector<PeriodicPoint> FindPeriodicPoints(const FormulaSystem& model,
                                              const FixedPointSettings& settings, unsigned threads,
                                              const std::function<bool(std::size_t)>& keepGoing,
                                              bool* stopped, std::size_t* searched) {
    const std::size_t n = static_cast<std::size_t>(std::max<int>(model.VarCount, 0));
    const auto periods = static_cast<std::size_t>(std::max(settings.MaxPeriod, 1));
    WorkQueue queue(threads);
    // Chunks pick their solver by worker number, so no two threads share its buffers.
    const auto solvers =
        queue.MakeOnEveryWorker([&](unsigned) { return std::make_unique<NewtonSolver>(model); });
    // Once the search is stopped, the chunks in work skip their other starts and break off the
    // one in work: they are never delivered, and a chunk of many starts, or one start of a
    // large model, would keep the stop waiting.
    std::atomic<bool> stopping = false;
    for (const auto& solver : solvers)
        solver->Stop = &stopping;
    const auto goOn = [&](std::size_t done) {
        const bool more = !keepGoing || keepGoing(done);
        // Relaxed order is enough: the flag only asks the workers to give up, and no data is
        // passed through it.
        if (!more)
            stopping.store(true, std::memory_order_relaxed);
        return more;
    };
    if (stopped != nullptr)
        *stopped = false;

    // Merged in the order of the starts, so the outcome is the same on any number of threads
    // and in blocks of any size. The merge refines every cycle again and may take long: it
    // stops as the search does.
    Merger merger(*solvers[0], settings, n);
    const std::size_t block = std::max<std::size_t>(settings.StartsPerBlock, 1);
    std::vector<StartResult> results(settings.RaiseStarts ? block
                                                          : std::min(settings.Starts, block));
    // The starts planned: all of them, or those of the rounds so far.
    std::size_t planned =
        settings.RaiseStarts ? StartsRoundEnd(settings.Starts, 0) : settings.Starts;
    std::size_t pointsBefore = 0;
    int quietRounds = 0;
    if (searched != nullptr)
        *searched = 0;
    std::size_t first = 0;
    while (first < planned) {
        // The cap at planned makes the last block of a round end exactly on the round's end. With
        // 1000 starts in blocks of 256 the counts are 256, 256, 256 and 232.
        const std::size_t count = std::min(results.size(), planned - first);
        WorkQueue::Job job;
        job.Count = count;
        // About 16 chunks per thread even out starts of unequal cost: 1000 starts on 4 threads
        // give chunks of 15.
        job.ChunkSize = std::max<std::size_t>(1, count / (queue.ThreadCount() * 16u));
        job.Work = [&](WorkQueue::Chunk chunk, unsigned worker) {
            for (std::size_t k = chunk.First; k < chunk.End; ++k) {
                // A place of the block before keeps its vectors, emptied.
                StartResult& result = results[k];
                result.Points.resize(periods);
                for (std::vector<double>& point : result.Points)
                    point.clear();
                const std::vector<double> start = StartPoint(settings, first + k);
                for (std::size_t p = 1; p <= periods; ++p) {
                    if (stopping.load(std::memory_order_relaxed))
                        return;
                    // Solve overwrites its argument, so each period gets a fresh copy of the
                    // start.
                    std::vector<double> x = start;
                    if (solvers[worker]->Solve(static_cast<int>(p), x))
                        result.Points[p - 1] = std::move(x);
                }
            }
        };
        std::size_t done = first;
        job.Deliver = [&](WorkQueue::Chunk chunk) {
            done = first + chunk.End;
            return goOn(done);
        };
        if (keepGoing)
            job.KeepGoing = [&] { return goOn(done); };
        const std::size_t delivered = queue.Run(job);
        if (queue.OutOfMemory())
            throw std::bad_alloc();
        const bool blockStopped = delivered < count;
        if (blockStopped && stopped != nullptr)
            *stopped = true;

        // Only the delivered starts are read, as places after them may be half filled or hold
        // results of an earlier block.
        for (std::size_t k = 0; k < delivered; ++k) {
            // Asked at the start of every block too: a stop in the block before shows here.
            if ((k == 0 || (first + k) % 256 == 0) && !goOn(first + delivered)) {
                if (stopped != nullptr)
                    *stopped = true;
                // A stop during merging discards the points found so far, and searched keeps the
                // count from the blocks merged before this one.
                return {};
            }
            for (std::size_t p = 1; p <= periods; ++p) {
                const std::vector<double>& x = results[k].Points[p - 1];
                if (!x.empty())
                    merger.Add(static_cast<int>(p), x);
            }
        }
        if (searched != nullptr)
            *searched = first + delivered;
        if (blockStopped)
            break;
        first += count;
        // Blocks end where rounds end: a round is done here or not at all.
        if (settings.RaiseStarts && first == planned) {
            // The search ends after two rounds in a row without a new point. If rounds ending at
            // 100, 200, 400 and 800 starts leave 5, 7, 7 and 7 points, quietRounds goes 0, 0, 1, 2
            // and planned stays at 800, which ends the loop. At MostStarts planned cannot grow
            // either.
            quietRounds = merger.Size() == pointsBefore ? quietRounds + 1 : 0;
            pointsBefore = merger.Size();
            if (quietRounds < 2)
                planned = StartsRoundEnd(settings.Starts, planned);
        }
    }
    return merger.Finish();
}

// Gives the first round end beyond done by doubling: with a first round of 100, done = 0 gives 100
// and done = 400 gives 800. The lower clamp of 1 matters because 0 would never grow by doubling.
// Once done reaches MostStarts the result is MostStarts again.
std::size_t StartsRoundEnd(std::size_t firstRound, std::size_t done) {
    std::size_t end = std::clamp<std::size_t>(firstRound, 1, MostStarts);
    while (end <= done && end < MostStarts)
        end = std::min(2 * end, MostStarts);
    return end;
}

// Fills one Low and High entry per variable, variable i at place i - 1. A given box applies to all
// variables and overrides their restrictions.
void SetSearchBox(const FormulaSystem& model, const std::optional<std::pair<double, double>>& box,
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
            // A restriction is used only when both ends exist and enclose an interval; one with a
            // single bound leaves the default of -10 to 10.
            if (bound.HasLow && bound.HasHigh && bound.Low < bound.High) {
                low = bound.Low;
                high = bound.High;
            }
        }
        settings.Low.push_back(low);
        settings.High.push_back(high);
    }
}

} // namespace zorv
