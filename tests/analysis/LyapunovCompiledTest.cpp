// The Lyapunov estimator gives the same exponents, bit for bit, whether the derivatives are
// interpreted, compiled, or compiled to native code (one formula at a time, or over lanes of 2
// and 4 doubles): the largest, a few and the whole spectrum, of the Hénon map, of a lattice and
// of random stable models, in both precisions.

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

// How the derivatives are computed: interpreted, by the tangent program, or in native code
// over lanes of the given width (1: none).
enum class Way { Interpreted, Program, Native1, Native2, Native4 };

std::vector<Way> CompiledWays() {
    std::vector<Way> ways = {Way::Program};
    if (WidestTangentLanes() >= 2)
        ways.insert(ways.end(), {Way::Native1, Way::Native2});
    if (WidestTangentLanes() == 4)
        ways.push_back(Way::Native4);
    return ways;
}

// The exponents of the model's run from its initial state, and the estimate.
std::vector<double> Exponents(FormulaSystem& model, int directions, Way way,
                              LyapunovEstimate& estimate) {
    LyapunovEstimator estimator(model, directions);
    estimator.UseCompiledDerivatives(way != Way::Interpreted);
    if (way == Way::Program)
        estimator.UseNativeDerivatives(false);
    else if (way != Way::Interpreted)
        estimator.UseNativeDerivatives(true, way == Way::Native1 ? 1 : way == Way::Native2 ? 2 : 4);
    std::vector<double> exponents(static_cast<std::size_t>(estimator.Directions()));
    model.ResetToInitialState();
    estimate = estimator.Run({50, 400, directions}, exponents.data());
    return exponents;
}

void ExpectSameExponents(FormulaSystem& model, int directions, Way way) {
    LyapunovEstimate compiled;
    LyapunovEstimate interpreted;
    const std::vector<double> a = Exponents(model, directions, way, compiled);
    const std::vector<double> b = Exponents(model, directions, Way::Interpreted, interpreted);
    EXPECT_EQ(compiled.Steps, interpreted.Steps) << test::ModelText(model);
    EXPECT_EQ(compiled.Undefined, interpreted.Undefined);
    EXPECT_EQ(compiled.UndefinedAtStep, interpreted.UndefinedAtStep);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t c = 0; c < a.size(); ++c)
        EXPECT_EQ(std::bit_cast<uint64_t>(a[c]), std::bit_cast<uint64_t>(b[c]))
            << test::ModelText(model) << " way " << static_cast<int>(way) << " exponent " << c + 1
            << ": " << a[c] << " " << b[c];
}

void ExpectSameExponents(FormulaSystem& model, int directions) {
    for (Way way : CompiledWays())
        ExpectSameExponents(model, directions, way);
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
            Exponents(*each, 1, Way::Program, estimate);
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

// A lattice's largest exponent takes its native derivatives over lanes, where there are lanes.
TEST(LyapunovCompiled, ALatticeTakesItsDerivativesOverLanes) {
    const auto lattice = bench::LogisticLattice(24);
    LyapunovEstimator estimator(*lattice, 1);
    if (WidestTangentLanes() == 0) {
        EXPECT_EQ(estimator.NativeDerivatives(), nullptr);
        return;
    }
    ASSERT_NE(estimator.NativeDerivatives(), nullptr);
    EXPECT_EQ(estimator.NativeDerivatives()->LaneWidth(), WidestTangentLanes());
    // The first and the last cell read across the ring's seam.
    EXPECT_EQ(estimator.NativeDerivatives()->LaneFormulaCount(),
              (22 / WidestTangentLanes()) * WidestTangentLanes());
}

} // namespace
} // namespace zorv
