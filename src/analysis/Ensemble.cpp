/*
 * Runs one Lyapunov estimate from each of many starts spread around the model's initial values,
 * then reduces the runs to means and standard errors. Workers use their own model copy and
 * StartSpace and write only to the slots of start k, so the statistics wait until the sweep is
 * over. NaN marks a row that has no usable result, and one stop flag links the caller, the workers
 * and the estimator.
 */
#include "analysis/Ensemble.h"

#include "analysis/OrbitCycles.h"
#include "analysis/RunFamily.h"
#include "model/StopAsked.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zorv {

namespace {

// The i-th prime (from 1), for the Halton base of variable i.
unsigned PrimeNumber(int i) {
    unsigned found = 0;
    for (unsigned p = 2;; ++p) {
        bool prime = true;
        for (unsigned d = 2; d * d <= p && prime; ++d)
            prime = p % d != 0;
        if (prime && ++found == static_cast<unsigned>(i))
            return p;
    }
}

// What one worker needs for a start: its estimator and a watch for the orbit's cycle.
struct StartSpace {
    explicit StartSpace(FormulaSystem& model, int directions)
        : Estimator(model, directions), Watch(model) {}
    LyapunovEstimator Estimator;
    CycleWatch Watch;
};

} // namespace

// Mirrors the digits of k in the given base about the point. For k = 6 in base 2 the digits 110
// become 0.011, which is 0.25 + 0.125 = 0.375.
double HaltonValue(uint64_t k, unsigned base) {
    double value = 0.0;
    double scale = 1.0;
    while (k > 0) {
        scale /= base;
        value += scale * static_cast<double>(k % base);
        k /= base;
    }
    return value;
}

float EnsembleStartValue(float initial, double spread, std::size_t k, int variable) {
    // Index 0 would give 0 in every base and put the first start in a corner of the box, hence the
    // + 1. Start 0 has h = 0.5 for variable 1, exactly the initial value, and h = 1/3 for variable
    // 2, a third of the spread below it.
    const double h = HaltonValue(static_cast<uint64_t>(k) + 1, PrimeNumber(variable));
    return static_cast<float>(static_cast<double>(initial) + spread * (2.0 * h - 1.0));
}

EnsembleEstimate EnsembleExponents(const FormulaSystem& model, const LyapunovSettings& lyapunov,
                                   const EnsembleSettings& ensemble, const SweepControl& control,
                                   std::size_t* done) {
    const std::size_t count = ensemble.Starts;
    // This is the row width of exponents. The inner max keeps the clamp's upper limit at least 1
    // for a model without variables.
    const std::size_t directions = static_cast<std::size_t>(
        std::clamp(lyapunov.Directions, 1, std::max<int>(model.VarCount, 1)));
    std::vector<double> exponents(count * directions, std::numeric_limits<double>::quiet_NaN());
    std::vector<uint8_t> cycles(count, 0);
    // The sweep overwrites the initial values of the workers' copies, so offsets are taken from
    // this untouched set; otherwise they would add up from start to start.
    const std::vector<float> initial = model.InitialValues;

    RunFamily family(model, control.Threads);
    auto spaces = family.MakeOnEveryWorker([&](FormulaSystem& copy) {
        return std::make_unique<StartSpace>(copy, lyapunov.Directions);
    });
    // Without a flag from the caller, own lets KeepGoing still end the sweep; with one, a refusal
    // by KeepGoing is stored in the caller's flag.
    std::atomic<bool> own = false;
    std::atomic<bool>* const stop = control.Stop ? control.Stop : &own;
    EnsembleEstimate estimate;
    std::size_t delivered = 0;
    family.Sweep(
        count, ChunkSizeFor(count, family.ThreadCount()),
        [&](FormulaSystem& copy, std::size_t k, unsigned worker) {
            if (StopAsked(stop))
                return;
            StartSpace& space = *spaces[worker];
            for (int i = 1; i <= copy.VarCount; ++i)
                copy.InitialValues[static_cast<std::size_t>(i)] =
                    EnsembleStartValue(initial[static_cast<std::size_t>(i)], ensemble.Spread, k, i);
            // The reset must follow the new initial values, and the watch restarts so that the
            // previous orbit leaves no trace in this one.
            copy.ResetToInitialState();
            space.Watch.Restart();
            double* out = exponents.data() + k * directions;
            const LyapunovEstimate run = space.Estimator.Run(lyapunov, out, stop, {}, &space.Watch);
            if (run.Steps == 0)
                std::fill(out, out + directions, std::numeric_limits<double>::quiet_NaN());
            // The period is enough to know the orbit ended on a cycle.
            cycles[k] = space.Watch.Period() ? 1 : 0;
        },
        [&](WorkQueue::Chunk chunk) {
            if (StopAsked(stop))
                return false;
            delivered = chunk.End;
            if (done)
                *done = delivered;
            return true;
        },
        [&] {
            if (control.KeepGoing && !control.KeepGoing())
                stop->store(true);
            return !StopAsked(stop);
        });
    estimate.OutOfMemory = family.OutOfMemory();
    estimate.Stopped = delivered < count;

    estimate.Means.assign(directions, 0.0);
    estimate.StandardErrors.assign(directions, std::numeric_limits<double>::quiet_NaN());
    std::vector<double> squares(directions, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
        const double* e = exponents.data() + k * directions;
        // Cycles are added before the NaN test, so they include starts that the means leave out.
        estimate.Cycles += cycles[k];
        // One NaN drops the whole row, so all directions are averaged over the same Counted
        // starts.
        if (std::any_of(e, e + directions, [](double x) { return std::isnan(x); }))
            continue;
        ++estimate.Counted;
        for (std::size_t i = 0; i < directions; ++i)
            estimate.Means[i] += e[i];
    }
    const double n = static_cast<double>(estimate.Counted);
    for (std::size_t i = 0; i < directions; ++i)
        estimate.Means[i] =
            estimate.Counted > 0 ? estimate.Means[i] / n : std::numeric_limits<double>::quiet_NaN();
    // A second pass is needed because the deviations are taken from the finished means; the same
    // test picks the same rows.
    for (std::size_t k = 0; k < count; ++k) {
        const double* e = exponents.data() + k * directions;
        if (std::any_of(e, e + directions, [](double x) { return std::isnan(x); }))
            continue;
        for (std::size_t i = 0; i < directions; ++i)
            squares[i] += (e[i] - estimate.Means[i]) * (e[i] - estimate.Means[i]);
    }
    // The n - 1 divisor needs two rows, and with fewer the errors stay NaN. Exponents 0.1 and 0.3
    // have mean 0.2 and squares 0.02, giving an error of 0.1.
    if (estimate.Counted >= 2)
        for (std::size_t i = 0; i < directions; ++i)
            estimate.StandardErrors[i] = std::sqrt(squares[i] / (n - 1.0)) / std::sqrt(n);
    return estimate;
}

} // namespace zorv
