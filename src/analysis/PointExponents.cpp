#include "analysis/PointExponents.h"

#include "analysis/Lyapunov.h"
#include "model/StopAsked.h"

#include <cmath>
#include <limits>

namespace zorv {

namespace {

// LyapunovEstimator's operations on a single vector, for P lanes side by side (v[i * P + p]
// is entry i of lane p's vector), written so that the compiler can make each a vector
// operation over the lanes.

// Its squared length, summed in order.
template <int P> void SquaredLengths(const double* v, int n, double* squared) {
    for (int p = 0; p < P; ++p)
        squared[p] = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int p = 0; p < P; ++p)
            squared[p] += v[i * P + p] * v[i * P + p];
    }
}

double LaneSquaredLength(const double* v, int n, int width, int p) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += v[i * width + p] * v[i * width + p];
    return sum;
}

// Lane p divided by its length, or an axis where the length is 0 or not finite.
void DivideLane(double* v, int n, int width, int p, double norm) {
    if (norm > 0.0 && std::isfinite(norm)) {
        for (int i = 0; i < n; ++i)
            v[i * width + p] = v[i * width + p] / norm;
        return;
    }
    for (int i = 0; i < n; ++i)
        v[i * width + p] = i == 0 ? 1.0 : 0.0;
}

// Every lane divided by its length (the transient).
template <int P> void LanesDividedByLengths(double* v, int n, uint32_t active) {
    double norms[P];
    SquaredLengths<P>(v, n, norms);
    bool plain = true;
    for (int p = 0; p < P; ++p) {
        norms[p] = std::sqrt(norms[p]);
        plain = plain && norms[p] > 0.0 && norms[p] <= std::numeric_limits<double>::max();
    }
    if (plain) {
        for (int i = 0; i < n; ++i) {
            for (int p = 0; p < P; ++p)
                v[i * P + p] = v[i * P + p] / norms[p];
        }
        return;
    }
    for (int p = 0; p < P; ++p) {
        if (active & (1u << p))
            DivideLane(v, n, P, p, norms[p]);
    }
}

// A single variable's vector times its Jacobian (w = 0 + j v, as MultiplyByJacobian sums),
// then divided by its length (transient), or (average) the lanes whose squared length, summed
// roughly as in four parts, lies outside the bounds.
template <int P>
uint32_t TimesJacobianOfOne(const double* jacobian, const double* v, double* w, bool average,
                            uint32_t active) {
    for (int p = 0; p < P; ++p)
        w[p] = 0.0 + jacobian[p] * v[p];
    if (!average) {
        LanesDividedByLengths<P>(w, 1, active);
        return 0;
    }
    uint32_t far = 0;
    for (int p = 0; p < P; ++p) {
        const double rough = ((0.0 + w[p] * w[p]) + 0.0) + (0.0 + 0.0);
        far |= static_cast<uint32_t>(
                   !(rough >= LeftAloneSquaredLeast && rough <= LeftAloneSquaredMost))
               << p;
    }
    return far;
}

template <int P> void RowsToDoubles(const float* floats, double* doubles, int n) {
    for (int i = 0; i < n; ++i) {
        for (int p = 0; p < P; ++p)
            doubles[i * P + p] = static_cast<double>(floats[i * P + p]);
    }
}

} // namespace

uint32_t PointExponents::MultiplyByJacobian(const double* v, double* w, bool average) const {
    switch (Width) {
    case 2:
        return TimesJacobianOfOne<2>(Jacobian.data(), v, w, average, Group.Active);
    case 4:
        return TimesJacobianOfOne<4>(Jacobian.data(), v, w, average, Group.Active);
    case 8:
        return TimesJacobianOfOne<8>(Jacobian.data(), v, w, average, Group.Active);
    default:
        return TimesJacobianOfOne<16>(Jacobian.data(), v, w, average, Group.Active);
    }
}

void PointExponents::ToDoubles(const float* floats, double* doubles) const {
    switch (Width) {
    case 4:
        return RowsToDoubles<4>(floats, doubles, N);
    case 8:
        return RowsToDoubles<8>(floats, doubles, N);
    default:
        return RowsToDoubles<16>(floats, doubles, N);
    }
}

PointExponents::PointExponents(const PointLaneCode& values, const PointTangentCode& tangent)
    : Values(values), Tangent(tangent), Width(values.Width()), N(values.VarCount()),
      Group(values.MakeGroup()), Space(tangent.MakeSpace()) {
    const auto entries = static_cast<std::size_t>(N) * static_cast<std::size_t>(Width);
    State.assign(entries, 0.0);
    Directions[0].assign(entries, 0.0);
    Directions[1].assign(entries, 0.0);
    if (N == 1) {
        Axis.assign(entries, 1.0);
        Jacobian.assign(entries, 0.0);
    }
    Space.LengthLeast = LeftAloneSquaredLeast;
    Space.LengthMost = LeftAloneSquaredMost;
}

void PointExponents::DivideByLengths(double* v, uint32_t lanes) const {
    switch (Width) {
    case 2:
        return LanesDividedByLengths<2>(v, N, lanes);
    case 4:
        return LanesDividedByLengths<4>(v, N, lanes);
    case 8:
        return LanesDividedByLengths<8>(v, N, lanes);
    default:
        return LanesDividedByLengths<16>(v, N, lanes);
    }
}

void PointExponents::Normalise(double* v, bool average, uint32_t far) {
    // The code divided the vectors of the transient.
    if (!average) {
        Pending = 0;
        return;
    }
    const uint32_t active = Group.Active;
    far &= active;
    Pending = active & ~far;
    for (int p = 0; far != 0; ++p, far >>= 1) {
        if ((far & 1u) == 0)
            continue;
        const double norm = std::sqrt(LaneSquaredLength(v, N, Width, p));
        Sums[static_cast<std::size_t>(p)].Add(norm);
        DivideLane(v, N, Width, p, norm);
    }
}

bool PointExponents::Run(uint64_t transient, uint64_t steps, const std::atomic<bool>* stop) {
    // The estimator's first frame: the first column of a Hilbert matrix, divided by its length.
    double* first = Directions[0].data();
    for (int i = 0; i < N; ++i) {
        for (int p = 0; p < Width; ++p)
            first[i * Width + p] = 1.0 / static_cast<double>(i + 1);
    }
    DivideByLengths(first, (1u << Width) - 1);
    Newest = 0;
    Sums.fill(LogarithmSum{});
    Pending = 0;
    const uint64_t total = transient + steps;
    const auto width = static_cast<std::size_t>(Width);
    for (uint64_t number = 1; number <= total && Group.Active != 0; ++number) {
        if (StopAsked(stop))
            return false;
        // The step the iteration makes, whose number the derivatives read.
        const int32_t made = FormulaSystem::StepsAfter(Group.Counter, 1);
        Values.Advance(Group, 1);
        uint32_t failed = Group.Failed;
        Group.Failed = 0;
        // The derivatives at the state the iteration started from.
        const int source = 1 - Group.Newest;
        const double* state = State.data();
        if (Values.IsDouble()) {
            state = Group.WideState[source].data() + width;
        } else {
            ToDoubles(Group.State[source].data() + width, State.data());
        }
        double* next = Directions[1 - Newest].data();
        uint32_t far = 0;
        const bool average = number > transient;
        if (N == 1) {
            // The estimator of one variable takes its whole Jacobian, the derivative along
            // the axis, and multiplies the vector by it.
            failed |= Tangent.Run(Space, state, Axis.data(), Jacobian.data(),
                                  static_cast<double>(made), false, far);
            far = MultiplyByJacobian(Directions[Newest].data(), next, average);
        } else {
            failed |= Tangent.Run(Space, state, Directions[Newest].data(), next,
                                  static_cast<double>(made), !average, far);
        }
        failed &= Group.Active;
        Group.Active &= ~failed;
        Alone |= failed;
        Normalise(next, average, far);
        Newest = 1 - Newest;
    }
    if (StopAsked(stop))
        return false;
    Finish(steps);
    return true;
}

void PointExponents::Finish(uint64_t steps) {
    const double* v = Directions[Newest].data();
    for (int p = 0; p < Width; ++p) {
        const auto l = static_cast<std::size_t>(p);
        if (Pending & (1u << p))
            Sums[l].Add(std::sqrt(LaneSquaredLength(v, N, Width, p)));
        // A mean of no iterations is no exponent.
        Exponents[l] = steps > 0 ? Sums[l].Value() / static_cast<double>(steps)
                                 : std::numeric_limits<double>::quiet_NaN();
    }
    Pending = 0;
}

} // namespace zorv
