#pragma once
// Lyapunov exponents along a model's own trajectory: the trajectory is the engine's (single
// precision, exactly as a run makes it); the Jacobian at every state is evaluated in double
// by forward-mode differentiation, and the tangent vectors are re-orthonormalised (QR by
// modified Gram-Schmidt) after every iteration; the logarithms of R's diagonal are summed as the
// logarithm of their product (LogarithmSum.h).
//
// The whole spectrum multiplies the frame by the n x n Jacobian; fewer directions than
// variables carry the tangent vectors through the formulas themselves (Jacobian-vector
// products), so that an iteration costs the directions times the formulas' length and a large
// model's largest exponent costs a few plain runs, not n of them. The two ways sum the same
// products in different orders: the figures agree within rounding, not bit for bit.

#include "analysis/LogarithmSum.h"
#include "analysis/OrbitCycles.h"
#include "model/FormulaSystem.h"
#include "model/JacobianEvaluator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace zorv {

// Averaged, a single tangent vector is left as the map makes it while its squared length, as
// summed roughly (in four parts), stays within these bounds.
inline constexpr double LeftAloneSquaredLeast = 0x1p-128;
inline constexpr double LeftAloneSquaredMost = 0x1p128;

struct LyapunovSettings {
    uint64_t Transient = 1000; // iterations before the averaging
    uint64_t Steps = 100000;   // iterations averaged
    int Directions = 1; // 1: the largest exponent; K: the K largest; VarCount: the whole spectrum
};

struct LyapunovEstimate {
    uint64_t Steps = 0;          // iterations averaged
    bool Undefined = false;      // the trajectory, or the map's derivatives, became undefined
    int32_t UndefinedAtStep = 0; // the step number at which it did
    bool Stopped = false;        // asked to stop before the end
};

// Per worker: work space for one model, allocated once, reused by every run.
class LyapunovEstimator {
public:
    LyapunovEstimator(FormulaSystem& model, int directions);

    int Directions() const { return Count; }

    // Off: the derivatives are interpreted, not compiled (the same figures; for comparing the
    // two ways' speed). On by default.
    void UseCompiledDerivatives(bool on) { Jacobian.UseCompiled(on); }
    // The compiled derivatives in native code, over lanes of laneWidth (NativeTangent.h), or
    // (off) by the tangent program; the same figures. On by default where it can be made.
    void UseNativeDerivatives(bool on, int laneWidth = 0) {
        Jacobian.UseNativeCode(on ? Count : 0, laneWidth);
    }
    const NativeTangent* NativeDerivatives() const { return Jacobian.NativeCode(); }

    // From the model's current state: Directions() exponents, largest first as the QR gives
    // them, into exponents. Over the iterations made so far when the trajectory becomes
    // undefined (NaN each when none). stop, when given, is looked at in every iteration, also
    // between the rows of the Jacobian and the columns of the QR, and every 4096 iterations
    // keepGoing, when given, is told the iterations made; either can end the run (Stopped).
    // cycles, when given, is shown every iteration of the trajectory.
    LyapunovEstimate Run(const LyapunovSettings& settings, double* exponents,
                         const std::atomic<bool>* stop = nullptr,
                         const std::function<bool(uint64_t made)>& keepGoing = {},
                         CycleWatch* cycles = nullptr);

private:
    // False where the map or its derivatives are undefined, or when stop ended it part way.
    // The state is doubleSource in a double-precision model, source otherwise.
    bool Advance(const float* source, const double* doubleSource, const uint8_t* undefined,
                 int32_t step, bool average, const std::atomic<bool>* stop);
    bool ResetFrame(const std::atomic<bool>* stop);
    bool OrthonormaliseOne(bool average, const std::atomic<bool>* stop);
    bool OrthonormaliseTwo(bool average, const std::atomic<bool>* stop);
    // The whole spectrum takes the Jacobian; fewer directions its products with the frame.
    bool UsesJacobian() const { return Count == N; }
    void MultiplyByJacobian(const double* v, double* w) const;

    FormulaSystem& Model;
    JacobianEvaluator Jacobian;
    int N;
    int Count;
    std::vector<double> State;
    std::vector<double> Values;
    std::vector<double> Matrix; // N x N, for the whole spectrum only
    std::vector<double> Frame;  // Count columns of N: the tangent vectors
    std::vector<double> Next;
    std::vector<LogarithmSum> Sums; // of the lengths of R's diagonal
    // A single vector's growth not yet summed: it is not of length 1.
    bool PendingLength = false;
};

// The Kaplan-Yorke dimension of a spectrum: j + (l1 + ... + lj) / |l(j+1)| for the largest j
// whose partial sum is not negative; 0 when l1 < 0, the number of exponents when the whole
// sum is not negative. The exponents are taken largest first; NaN when one of them is NaN.
double KaplanYorkeDimension(std::vector<double> exponents);

} // namespace zorv
