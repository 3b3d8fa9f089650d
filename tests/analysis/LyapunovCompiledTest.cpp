// The Lyapunov estimator gives the same exponents, bit for bit, whether the derivatives are
// compiled or interpreted: the largest, a few and the whole spectrum, of the Hénon map, of a
// lattice and of random stable models, in both precisions.

#include "analysis/Lyapunov.h"

#include "BenchModels.h"
#include "RandomModels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace zorv {
namespace {

// The exponents of the model's run from its initial state, and the estimate.
std::vector<double> Exponents(FormulaSystem& model, int directions, bool compiled,
                              LyapunovEstimate& estimate) {
    LyapunovEstimator estimator(model, directions);
    estimator.UseCompiledDerivatives(compiled);
    std::vector<double> exponents(static_cast<std::size_t>(estimator.Directions()));
    model.ResetToInitialState();
    estimate = estimator.Run({50, 400, directions}, exponents.data());
    return exponents;
}

void ExpectSameExponents(FormulaSystem& model, int directions) {
    LyapunovEstimate compiled;
    LyapunovEstimate interpreted;
    const std::vector<double> a = Exponents(model, directions, true, compiled);
    const std::vector<double> b = Exponents(model, directions, false, interpreted);
    EXPECT_EQ(compiled.Steps, interpreted.Steps) << test::ModelText(model);
    EXPECT_EQ(compiled.Undefined, interpreted.Undefined);
    EXPECT_EQ(compiled.UndefinedAtStep, interpreted.UndefinedAtStep);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t c = 0; c < a.size(); ++c)
        EXPECT_EQ(std::bit_cast<uint64_t>(a[c]), std::bit_cast<uint64_t>(b[c]))
            << test::ModelText(model) << " exponent " << c + 1 << ": " << a[c] << " " << b[c];
}

TEST(LyapunovCompiled, TheSameExponentsAsInterpreted) {
    const auto henon = bench::HenonMap();
    for (int directions : {1, 2})
        ExpectSameExponents(*henon, directions);
    const auto lattice = bench::LogisticLattice(24);
    for (int directions : {1, 3, 8, 24})
        ExpectSameExponents(*lattice, directions);
    test::RandomModels models(31);
    int defined = 0;
    for (int m = 0; m < 100; ++m) {
        std::unique_ptr<FormulaSystem> model = models.Next();
        std::unique_ptr<FormulaSystem> wide = test::InDouble(*model);
        for (FormulaSystem* each : {model.get(), wide.get()}) {
            LyapunovEstimate estimate;
            Exponents(*each, 1, true, estimate);
            defined += estimate.Steps > 0;
            ExpectSameExponents(*each, 1);
            // The spectrum of a large model takes long, and its Jacobian is interpreted.
            if (each->VarCount <= 8)
                ExpectSameExponents(*each, each->VarCount);
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(defined, 50);
}

} // namespace
} // namespace zorv
