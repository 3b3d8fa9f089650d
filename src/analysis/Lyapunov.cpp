#include "analysis/Lyapunov.h"

#include "analysis/Iterations.h"
#include "model/StopAsked.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zorv {

namespace {

// Gram-Schmidt on column c of columns (n values each): takes from it its parts along the
// columns before it, already orthonormal, one after another; the length of what is left.
double TakeEarlierColumns(double* columns, std::size_t n, std::size_t c) {
    double* v = columns + c * n;
    for (std::size_t b = 0; b < c; ++b) {
        const double* u = columns + b * n;
        double dot = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            dot += u[i] * v[i];
        for (std::size_t i = 0; i < n; ++i)
            v[i] -= dot * u[i];
    }
    double norm = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        norm += v[i] * v[i];
    return std::sqrt(norm);
}

// Column c divided by its length; a direction the map collapses has no successor of its own:
// an axis instead.
void Normalise(double* w, std::size_t n, std::size_t c, double norm) {
    if (norm > 0.0 && std::isfinite(norm)) {
        // In pairs, which the compiler makes one division of two lanes.
        std::size_t i = 0;
        for (; i + 2 <= n; i += 2) {
            w[i] = w[i] / norm;
            w[i + 1] = w[i + 1] / norm;
        }
        for (; i < n; ++i)
            w[i] = w[i] / norm;
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        w[i] = i == c ? 1.0 : 0.0;
}

// The squared length summed in four parts: another rounding, good enough to tell whether the
// length is near 1.
double RoughSquaredLength(const double* v, std::size_t n) {
    double parts[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (std::size_t p = 0; p < 4; ++p)
            parts[p] += v[i + p] * v[i + p];
    }
    for (; i < n; ++i)
        parts[0] += v[i] * v[i];
    return (parts[0] + parts[1]) + (parts[2] + parts[3]);
}

double SquaredLength(const double* v, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += v[i] * v[i];
    return sum;
}

} // namespace

LyapunovEstimator::LyapunovEstimator(FormulaSystem& model, int directions)
    : Model(model), Jacobian(model), N(model.VarCount),
      Count(std::clamp(directions, 1, std::max<int>(model.VarCount, 1))) {
    const auto n = static_cast<std::size_t>(std::max(N, 1));
    const auto p = static_cast<std::size_t>(Count);
    State.assign(n, 0.0);
    Values.assign(n, 0.0);
    if (UsesJacobian())
        Matrix.assign(n * n, 0.0);
    Frame.assign(n * p, 0.0);
    Next.assign(n * p, 0.0);
    Sums.assign(p, LogarithmSum{});
    Jacobian.UseNativeCode(Count);
}

// The columns of a Hilbert matrix, orthonormalised: a fixed frame that lies along no axis,
// so that the largest exponent is found even where an axis is an invariant direction. False
// when stop ended it part way (the whole spectrum of a large model takes long).
bool LyapunovEstimator::ResetFrame(const std::atomic<bool>* stop) {
    const auto n = static_cast<std::size_t>(N);
    for (std::size_t c = 0; c < static_cast<std::size_t>(Count); ++c) {
        if (StopAsked(stop))
            return false;
        double* v = Frame.data() + c * n;
        for (std::size_t i = 0; i < n; ++i)
            v[i] = 1.0 / static_cast<double>(i + c + 1);
        const double norm = TakeEarlierColumns(Frame.data(), n, c);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = norm > 0.0 ? v[i] / norm : (i == c ? 1.0 : 0.0);
    }
    std::fill(Sums.begin(), Sums.end(), LogarithmSum{});
    PendingLength = false;
    return true;
}

// One iteration of the tangent frame: the map's derivatives at the source state applied to
// the frame, then Gram-Schmidt; with average, the logarithms of the diagonal of R are summed.
bool LyapunovEstimator::Advance(const float* source, const double* doubleSource,
                                const uint8_t* undefined, int32_t step, bool average,
                                const std::atomic<bool>* stop) {
    const auto n = static_cast<std::size_t>(N);
    if (doubleSource != nullptr)
        std::copy(doubleSource + 1, doubleSource + 1 + n, State.begin());
    else
        std::copy(source + 1, source + 1 + n, State.begin());
    if (UsesJacobian()
            ? !Jacobian.Evaluate(State.data(), undefined + 1, static_cast<double>(step),
                                 Values.data(), Matrix.data(), stop)
            : !Jacobian.EvaluateAlong(State.data(), undefined + 1, static_cast<double>(step),
                                      Frame.data(), Count, Values.data(), Next.data(), stop))
        return false;
    if (Count <= 2) {
        if (UsesJacobian()) {
            for (std::size_t c = 0; c < static_cast<std::size_t>(Count); ++c)
                MultiplyByJacobian(Frame.data() + c * n, Next.data() + c * n);
        }
        if (!(Count == 1 ? OrthonormaliseOne(average, stop) : OrthonormaliseTwo(average, stop)))
            return false;
        std::swap(Frame, Next);
        return true;
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(Count); ++c) {
        if (StopAsked(stop))
            return false;
        double* w = Next.data() + c * n;
        if (UsesJacobian())
            MultiplyByJacobian(Frame.data() + c * n, w);
        const double norm = TakeEarlierColumns(Next.data(), n, c);
        if (average)
            Sums[c].Add(norm);
        Normalise(w, n, c, norm);
    }
    std::swap(Frame, Next);
    return true;
}

// The QR step of one and of two columns: the general one's operations in its order, with the
// passes over the columns that can be made together made together.
bool LyapunovEstimator::OrthonormaliseOne(bool average, const std::atomic<bool>* stop) {
    if (StopAsked(stop))
        return false;
    const auto n = static_cast<std::size_t>(N);
    double* v = Next.data();
    // Averaged, a single vector is left as the map makes it while its length stays within
    // 2^-64..2^64: the growth since it was last divided by its length is summed when it is
    // divided again, or when the run ends (PendingLength), one square root, division and
    // logarithm for many iterations instead of one each.
    if (average) {
        const double rough = RoughSquaredLength(v, n);
        if (rough >= LeftAloneSquaredLeast && rough <= LeftAloneSquaredMost) {
            PendingLength = true;
            return true;
        }
    }
    const double norm = std::sqrt(SquaredLength(v, n));
    if (average)
        Sums[0].Add(norm);
    Normalise(v, n, 0, norm);
    PendingLength = false;
    return true;
}

bool LyapunovEstimator::OrthonormaliseTwo(bool average, const std::atomic<bool>* stop) {
    if (StopAsked(stop))
        return false;
    const auto n = static_cast<std::size_t>(N);
    double* u = Next.data();
    double* v = Next.data() + n;
    const double first = std::sqrt(SquaredLength(u, n));
    if (average)
        Sums[0].Add(first);
    // The first column divided by its length, and the second's part along it.
    double dot = 0.0;
    if (first > 0.0 && std::isfinite(first)) {
        for (std::size_t i = 0; i < n; ++i) {
            u[i] = u[i] / first;
            dot += u[i] * v[i];
        }
    } else {
        Normalise(u, n, 0, first);
        for (std::size_t i = 0; i < n; ++i)
            dot += u[i] * v[i];
    }
    if (StopAsked(stop))
        return false;
    double squared = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        v[i] -= dot * u[i];
        squared += v[i] * v[i];
    }
    const double second = std::sqrt(squared);
    if (average)
        Sums[1].Add(second);
    Normalise(v, n, 1, second);
    return true;
}

void LyapunovEstimator::MultiplyByJacobian(const double* v, double* w) const {
    const auto n = static_cast<std::size_t>(N);
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        const double* row = Matrix.data() + i * n;
        for (std::size_t j = 0; j < n; ++j)
            sum += row[j] * v[j];
        w[i] = sum;
    }
}

LyapunovEstimate LyapunovEstimator::Run(const LyapunovSettings& settings, double* exponents,
                                        const std::atomic<bool>* stop,
                                        const std::function<bool(uint64_t made)>& keepGoing,
                                        CycleWatch* cycles) {
    LyapunovEstimate estimate;
    if (!ResetFrame(stop)) {
        estimate.Stopped = true;
        std::fill(exponents, exponents + Count, std::numeric_limits<double>::quiet_NaN());
        return estimate;
    }
    if (N < 1) {
        std::fill(exponents, exponents + Count, 0.0);
        return estimate;
    }
    const uint64_t total = settings.Transient + settings.Steps;
    const uint64_t made = Iterate(
        Model, total,
        [&](const Iteration& it) {
            if ((it.Number & 4095) == 0 && keepGoing && !keepGoing(it.Number)) {
                estimate.Stopped = true;
                return false;
            }
            if (cycles)
                cycles->Observe(it);
            const bool average = it.Number > settings.Transient;
            const bool defined =
                std::none_of(it.Undefined + 1, it.Undefined + N + 1, [](uint8_t f) { return f; });
            if (!defined ||
                !Advance(it.Source, it.DoubleSource, it.SourceUndefined, it.Step, average, stop)) {
                if (defined && StopAsked(stop)) {
                    estimate.Stopped = true;
                    return false;
                }
                estimate.Undefined = true;
                estimate.UndefinedAtStep = it.Step;
                return false;
            }
            if (average)
                ++estimate.Steps;
            return true;
        },
        stop);
    if (!estimate.Undefined && !estimate.Stopped && made < total && StopAsked(stop))
        estimate.Stopped = true;
    if (!estimate.Undefined && !estimate.Stopped && made < total) {
        // Every variable was undefined from the start.
        estimate.Undefined = true;
        estimate.UndefinedAtStep = Model.StepCounter;
    }
    if (PendingLength) {
        Sums[0].Add(std::sqrt(SquaredLength(Frame.data(), static_cast<std::size_t>(N))));
        PendingLength = false;
    }
    // A mean of no iterations is no exponent.
    for (int c = 0; c < Count; ++c)
        exponents[c] = estimate.Steps > 0 ? Sums[static_cast<std::size_t>(c)].Value() /
                                                static_cast<double>(estimate.Steps)
                                          : std::numeric_limits<double>::quiet_NaN();
    return estimate;
}

double KaplanYorkeDimension(std::vector<double> exponents) {
    // A spectrum with a missing exponent has no dimension (and NaN cannot be sorted).
    if (std::any_of(exponents.begin(), exponents.end(), [](double e) { return std::isnan(e); }))
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(exponents.begin(), exponents.end(), std::greater<double>());
    double sum = 0.0;
    for (std::size_t j = 0; j < exponents.size(); ++j) {
        if (sum + exponents[j] < 0.0)
            return j == 0 ? 0.0 : static_cast<double>(j) + sum / std::fabs(exponents[j]);
        sum += exponents[j];
    }
    return static_cast<double>(exponents.size());
}

} // namespace zorv
