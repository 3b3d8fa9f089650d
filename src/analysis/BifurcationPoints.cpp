/*
 * Turns the multipliers of a fixed point into the values whose signs reveal bifurcations and into
 * the angle of a complex pair, keeping no state between calls.
 */
#include "analysis/BifurcationPoints.h"

#include <cmath>

namespace zorv {

std::string_view SpecialName(SpecialKind kind) {
    switch (kind) {
    case SpecialKind::Fold:
        return "LP";
    case SpecialKind::Flip:
        return "PD";
    case SpecialKind::NeimarkSacker:
        return "NS";
    case SpecialKind::Branch:
        return "BP";
    case SpecialKind::None:
        break;
    }
    return "";
}

TestValues TestFunctions(const std::vector<std::complex<double>>& multipliers,
                         double tangentParameter, double borderedDeterminant) {
    // The products run over complex pairs together, so they are real up to rounding.
    std::complex<double> flip = 1.0;
    // Stays 1 for a single multiplier, which has no pairs. The pair 0.6 +- 0.8i gives 0.36 + 0.64
    // - 1 = 0.
    std::complex<double> torus = 1.0;
    for (std::size_t i = 0; i < multipliers.size(); ++i) {
        flip *= multipliers[i] + 1.0;
        for (std::size_t j = i + 1; j < multipliers.size(); ++j)
            torus *= multipliers[i] * multipliers[j] - 1.0;
    }
    // The order must match TestedKinds, as callers pick values by index.
    return {tangentParameter, flip.real(), torus.real(), borderedDeterminant};
}

double NeimarkSackerAngle(const std::vector<std::complex<double>>& multipliers) {
    double angle = -1.0;
    double nearest = 0.0;
    for (const std::complex<double>& mu : multipliers) {
        // Takes one multiplier of each conjugate pair and skips real ones.
        if (!(mu.imag() > 0.0))
            continue;
        const double distance = std::fabs(std::abs(mu) - 1.0);
        // A negative angle means none is taken yet, since arg is positive here.
        if (angle < 0.0 || distance < nearest) {
            angle = std::arg(mu);
            nearest = distance;
        }
    }
    return angle;
}

} // namespace zorv
