#pragma once
// The special points of a branch of fixed points of f^p, and the test functions whose sign
// changes between two points of the branch tell that one lies between them:
// - fold (LP, a multiplier passes +1): the parameter's share of the branch's tangent, which
//   changes sign where the branch turns back;
// - flip (PD, a real multiplier passes -1): the product of (mu + 1) over the multipliers;
// - Neimark-Sacker (NS, a complex pair crosses the unit circle): the product of
//   (mu_i mu_j - 1) over the pairs i < j (zero also where two real multipliers have product 1,
//   a neutral saddle, which is not reported);
// - branch point (BP, another branch crosses this one): the determinant of the Jacobian of
//   the continuation's system bordered by the tangent.

#include <array>
#include <complex>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zorv {

enum class SpecialKind { None, Fold, Flip, NeimarkSacker, Branch };

// The kinds that have a test function, in the order of TestValues.
inline constexpr std::array<SpecialKind, 4> TestedKinds = {
    SpecialKind::Fold, SpecialKind::Flip, SpecialKind::NeimarkSacker, SpecialKind::Branch};

// "LP", "PD", "NS", "BP"; empty for None.
std::string_view SpecialName(SpecialKind kind);

using TestValues = std::array<double, TestedKinds.size()>;

// The test functions at a point: its multipliers, the tangent's parameter component and the
// bordered determinant.
TestValues TestFunctions(const std::vector<std::complex<double>>& multipliers,
                         double tangentParameter, double borderedDeterminant);

// The angle (0..pi) of the complex pair on the unit circle at a Neimark-Sacker point, the pair
// whose modulus is nearest 1; negative when no multiplier pair is complex (a neutral saddle).
double NeimarkSackerAngle(const std::vector<std::complex<double>>& multipliers);

} // namespace zorv
