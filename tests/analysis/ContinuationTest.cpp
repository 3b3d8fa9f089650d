/*
 * Checks the continuation of fixed points against maps whose bifurcations are known in closed form
 * or to many digits. Along turns a constant's name and range into settings, ContinueFixedPoints
 * returns branches with their special points, and OfKind picks out those of one kind for
 * comparison. The derivatives that such a continuation needs, by state and by constant, are tested
 * on their own with ParameterMap and JacobianEvaluator. The last test feeds a fold and a flip
 * found along one constant into ContinueSpecialCurve, which follows them over two.
 */
#include "analysis/Continuation.h"

#include "FamilyModels.h"
#include "analysis/BifurcationCurves.h"
#include "analysis/FixedPoints.h"
#include "analysis/ParameterMap.h"
#include "files/ValueTargets.h"
#include "model/JacobianEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zorv::test {
namespace {

// The model must have a constant called name, since the lookup is dereferenced at once. With no
// box given, SetSearchBox fills in the default bounds, one low and one high per coordinate.
ContinuationSettings Along(const FormulaSystem& model, const std::string& name, double from,
                           double to) {
    ContinuationSettings settings;
    settings.Constant = FindValueTarget(model, name)->Index;
    settings.From = from;
    settings.To = to;
    FixedPointSettings box;
    SetSearchBox(model, std::nullopt, box);
    settings.Low = box.Low;
    settings.High = box.High;
    return settings;
}

// Keeps the order of result.Special; the cascade test depends on it when it compares flips[k] with
// the k-th doubling.
std::vector<SpecialPoint> OfKind(const ContinuationResult& result, SpecialKind kind) {
    std::vector<SpecialPoint> points;
    for (const SpecialPoint& point : result.Special) {
        if (point.Point.Kind == kind)
            points.push_back(point);
    }
    return points;
}

// The expected values are the chain rule over two steps, the derivative by state first, then by r.
// With x = 0.3 and r = 3.2, f1 is 0.672 and f2 about 0.70533; the derivatives are -1.1008 * 1.28 =
// -1.409024 and 0.220416 - 1.1008 * 0.21 = -0.010752.
TEST(ParameterMap, DerivativesOfTheIterateByStateAndConstantAreExact) {
    LoadedModel logistic = Logistic("3");
    ParameterMap map(*logistic.Model, 1);
    const double x = 0.3;
    const double r = 3.2;
    double image = 0.0;
    double jacobian[2] = {};
    ASSERT_TRUE(map.Iterate(2, &x, r, &image, jacobian));
    const double f1 = r * x * (1 - x);
    const double f2 = r * f1 * (1 - f1);
    const double f1r = x * (1 - x);
    EXPECT_DOUBLE_EQ(image, f2);
    EXPECT_DOUBLE_EQ(jacobian[0], r * (1 - 2 * f1) * r * (1 - 2 * x));
    EXPECT_DOUBLE_EQ(jacobian[1], f1 * (1 - f1) + r * (1 - 2 * f1) * f1r);
}

TEST(JacobianEvaluator, ASeededConstantIsReadInDoubleAndIsOneMoreDirection) {
    LoadedModel model =
        LoadModel("dX/dt= a*X*X + b*Y;\ndY/dt= X;\n", {"X = 0", "Y = 0", "a = 2", "b = 0.5"});
    JacobianEvaluator evaluator(*model.Model);
    const int16_t a = FindValueTarget(*model.Model, "a")->Index;
    const double state[2] = {3.0, 4.0};
    double values[2];
    double seeded[6];
    ASSERT_TRUE(evaluator.SeedConstant(a, 0.1));
    ASSERT_TRUE(evaluator.Evaluate(state, nullptr, 1.0, values, seeded));
    // A single cannot hold 0.1 as the double does, so exact equality shows that the seeded value
    // was not rounded to single on its way in.
    EXPECT_EQ(values[0], 0.1 * 3.0 * 3.0 + 0.5 * 4.0);
    // Row by row, with the seeded constant as third column: dX has 2aX = 0.6, b = 0.5 and X*X = 9;
    // dY has 1, 0 and 0. Seeding thus makes the matrix 2 x 3, and the caller's buffer must have
    // room for it.
    const double expected[6] = {2 * 0.1 * 3.0, 0.5, 9.0, 1.0, 0.0, 0.0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(seeded[k], expected[k]) << k;
    // Unseeded again: n x n, the model's single.
    double plain[4];
    ASSERT_TRUE(evaluator.SeedConstant(0, 0.0));
    ASSERT_TRUE(evaluator.Evaluate(state, nullptr, 1.0, values, plain));
    EXPECT_EQ(values[0], 2.0 * 9.0 + 0.5 * 4.0);
    EXPECT_EQ(plain[0], 12.0);
    EXPECT_EQ(plain[1], 0.5);
    // Constant numbers outside the model's range are refused by the return value; 0 is accepted
    // above because it means no seed.
    EXPECT_FALSE(evaluator.SeedConstant(3, 1.0));
    EXPECT_FALSE(evaluator.SeedConstant(-1, 1.0));
}

// Widening 0.3f gives about 0.3000000119, not 0.3. AsTyped must instead return the double that the
// same decimal literal names, or closed-form parameter values would be missed by around 1e-8.
TEST(ParameterMap, ReadsSingleConstantsAsTyped) {
    EXPECT_EQ(ParameterMap::AsTyped(0.3f), 0.3);
    EXPECT_EQ(ParameterMap::AsTyped(1.4f), 1.4);
    EXPECT_EQ(ParameterMap::AsTyped(1e-30f), 1e-30);
    EXPECT_EQ(ParameterMap::AsTyped(-2.0f), -2.0);
}

TEST(Continuation, FollowsTheLogisticCascadeToItsFeigenbaumRatio) {
    LoadedModel logistic = Logistic("3");
    ContinuationSettings settings = Along(*logistic.Model, "r", 0.5, 3.57);
    // Without the switch the doubled orbits would not be followed, and the cascade needs each
    // flip's new branch to find the next flip.
    settings.SwitchAtFlip = true;
    const ContinuationResult result = ContinueFixedPoints(*logistic.Model, settings);
    ASSERT_FALSE(result.Stopped);
    const std::vector<SpecialPoint> flips = OfKind(result, SpecialKind::Flip);
    const double expected[] = {
        3.0,           1.0 + std::sqrt(6.0), 3.544090359551922, 3.564407266095432, 3.568759419544,
        3.569691609801};
    // Each ratio takes three successive flips, so seven flips give the five ratios required below.
    ASSERT_GE(flips.size(), 7u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(flips[k].Point.Parameter, expected[k], k < 4 ? 1e-9 : 1e-8) << k;
        // The flip numbered k lies on the branch of period 2^k: 1 for r = 3, 2 for 1 + sqrt 6, up
        // to 32 for the sixth.
        EXPECT_EQ(result.Branches[flips[k].Branch].Period, 1 << k);
        EXPECT_NEAR(flips[k].Point.Multipliers.front().real(), -1.0, 1e-9);
    }
    // The flip of the fixed point 1 - 1/r at r = 3.
    EXPECT_NEAR(flips[0].Point.State[0], 2.0 / 3.0, 1e-12);
    ASSERT_EQ(result.Cascades.size(), 1u);
    const std::vector<double> ratios = FeigenbaumRatios(result.Cascades[0]);
    ASSERT_GE(ratios.size(), 5u);
    // The first ratio is (3.449490 - 3) / (3.544090 - 3.449490), about 4.7514; later ones approach
    // 4.6692.
    EXPECT_NEAR(ratios[0], 4.7514, 1e-4);
    EXPECT_NEAR(ratios[4], 4.669, 0.01);
    EXPECT_NEAR(ratios.back(), 4.6692, 1e-3);
    // The fixed points 0 and 1 - 1/r exchange stability at r = 1: a branch point on both.
    const std::vector<SpecialPoint> crossings = OfKind(result, SpecialKind::Branch);
    ASSERT_EQ(crossings.size(), 2u);
    for (const SpecialPoint& crossing : crossings) {
        EXPECT_NEAR(crossing.Point.Parameter, 1.0, 1e-9);
        EXPECT_NEAR(crossing.Point.State[0], 0.0, 1e-9);
        // Neither crossing branch was born at a flip, which FromFlip = -1 records.
        EXPECT_EQ(result.Branches[crossing.Branch].FromFlip, -1);
    }
    EXPECT_TRUE(OfKind(result, SpecialKind::Fold).empty());
    for (const Branch& branch : result.Branches) {
        EXPECT_EQ(branch.End, BranchEnd::Edge);
        EXPECT_EQ(branch.Points.back().Parameter, 3.57);
    }
}

TEST(Continuation, FindsTheFoldAndFlipOfTheHenonFixedPoints) {
    LoadedModel henon = Henon();
    const ContinuationResult result =
        ContinueFixedPoints(*henon.Model, Along(*henon.Model, "a", -0.5, 1.4));
    const std::vector<SpecialPoint> folds = OfKind(result, SpecialKind::Fold);
    const std::vector<SpecialPoint> flips = OfKind(result, SpecialKind::Flip);
    ASSERT_EQ(folds.size(), 1u);
    ASSERT_EQ(flips.size(), 1u);
    // With b = 0.3 a fixed point solves a*X*X + 0.7*X - 1 = 0. Its discriminant 0.49 + 4a vanishes
    // at a = -0.1225, where X = 0.7 / 0.245 = 20/7. At the flip, a = 0.3675, the root is (1.4 -
    // 0.7) / 0.735 = 20/21.
    EXPECT_NEAR(folds[0].Point.Parameter, -0.1225, 1e-9);
    EXPECT_NEAR(folds[0].Point.State[0], 20.0 / 7.0, 1e-9);
    EXPECT_NEAR(folds[0].Point.Multipliers.front().real(), 1.0, 1e-9);
    EXPECT_NEAR(flips[0].Point.Parameter, 0.3675, 1e-9);
    EXPECT_NEAR(flips[0].Point.State[0], 20.0 / 21.0, 1e-9);
    EXPECT_NEAR(flips[0].Point.State[1], 0.3 * 20.0 / 21.0, 1e-9);
    // Searched where the fixed points exist, followed both ways: through the fold until X
    // leaves the box -10:10, and on to the range's edge.
    ASSERT_EQ(result.Branches.size(), 1u);
    // Past the fold X grows from 20/7 and reaches 10 where 100a + 7 - 1 = 0, at a = -0.06, well
    // inside the parameter range.
    EXPECT_EQ(result.Branches[0].End, BranchEnd::Box);
    EXPECT_EQ(result.Branches[0].Points.back().Parameter, 1.4);
}

TEST(Continuation, FindsTheNeimarkSackerPointOfTheDelayedLogisticMap) {
    LoadedModel delayed =
        LoadModel("dX/dt= A*X*(1 - Y);\ndY/dt= X;\n", {"X = 0.1", "Y = 0.1", "A = 1.5"});
    const ContinuationResult result =
        ContinueFixedPoints(*delayed.Model, Along(*delayed.Model, "A", 1.5, 2.5));
    const std::vector<SpecialPoint> tori = OfKind(result, SpecialKind::NeimarkSacker);
    ASSERT_EQ(tori.size(), 1u);
    // The fixed point is X = Y = 1 - 1/A, where the Jacobian has trace 1 and determinant A - 1. At
    // A = 2 the determinant is 1, so the complex pair lies on the unit circle with 2 cos(angle) =
    // 1, an angle of pi/3, and X = 0.5.
    EXPECT_NEAR(tori[0].Point.Parameter, 2.0, 1e-9);
    EXPECT_NEAR(tori[0].Point.Angle, std::numbers::pi / 3.0, 1e-9);
    EXPECT_NEAR(std::abs(tori[0].Point.Multipliers.front()), 1.0, 1e-9);
    EXPECT_NEAR(tori[0].Point.State[0], 0.5, 1e-9);
}

TEST(Continuation, RefinesAGivenStartOrRefusesOneThatIsNoFixedPoint) {
    LoadedModel logistic = Logistic("3");
    ContinuationSettings settings = Along(*logistic.Model, "r", 2.5, 3.5);
    // At r = 2.5, the From of the settings, the fixed point is 1 - 1/2.5 = 0.6. A start 1e-7 away
    // is drawn onto it, while 0.5, which maps to 0.625, is refused.
    std::vector<double> start{0.6};
    EXPECT_TRUE(RefineStart(*logistic.Model, settings, start));
    EXPECT_NEAR(start[0], 0.6, 1e-15);
    start = {0.6000001};
    EXPECT_TRUE(RefineStart(*logistic.Model, settings, start));
    EXPECT_NEAR(start[0], 0.6, 1e-15);
    start = {0.5};
    EXPECT_FALSE(RefineStart(*logistic.Model, settings, start));
    // A fixed point also returns after two steps, so it passes as a start of period 2.
    settings.Period = 2;
    start = {0.6};
    EXPECT_TRUE(RefineStart(*logistic.Model, settings, start));
    settings.Start = std::vector<double>{0.6};
    settings.Period = 1;
    settings.MaxPoints = 5;
    const ContinuationResult result = ContinueFixedPoints(*logistic.Model, settings);
    ASSERT_EQ(result.Branches.size(), 1u);
    // The limit of 5 counts the start itself, which is the first point, at r = 2.5.
    EXPECT_EQ(result.Branches[0].Points.size(), 5u);
    EXPECT_EQ(result.Branches[0].End, BranchEnd::MaxPoints);
    EXPECT_EQ(result.Branches[0].Points.front().Parameter, 2.5);
}

TEST(Continuation, StopsWhenAsked) {
    LoadedModel logistic = Logistic("3");
    ContinuationSettings settings = Along(*logistic.Model, "r", 0.5, 3.57);
    int asked = 0;
    // The callback answers true nine times and false from the tenth call on; the stopped result
    // then carries no branches.
    settings.KeepGoing = [&] { return ++asked < 10; };
    const ContinuationResult result = ContinueFixedPoints(*logistic.Model, settings);
    EXPECT_TRUE(result.Stopped);
    EXPECT_TRUE(result.Branches.empty());
}

} // namespace
} // namespace zorv::test

namespace zorv::test {
namespace {

// The Henon map's fold and flip of its fixed points over a and b: on a = -(1 - b)^2 / 4 and
// a = 3 (1 - b)^2 / 4 at every point, from b = 0 to b = 0.5.
TEST(SpecialCurves, TheHenonFoldAndFlipCurvesLieOnTheirFormulas) {
    LoadedModel henon = Henon();
    const ContinuationResult branches =
        ContinueFixedPoints(*henon.Model, Along(*henon.Model, "a", -0.5, 1.4));
    const struct {
        SpecialKind Kind;
        double Factor;
    } cases[] = {{SpecialKind::Fold, -0.25}, {SpecialKind::Flip, 0.75}};
    for (const auto& c : cases) {
        const std::vector<SpecialPoint> points = OfKind(branches, c.Kind);
        ASSERT_EQ(points.size(), 1u);
        CurveSettings settings;
        settings.First = FindValueTarget(*henon.Model, "a")->Index;
        settings.Second = FindValueTarget(*henon.Model, "b")->Index;
        settings.FromA = -0.5;
        settings.ToA = 1.4;
        settings.FromB = 0.0;
        settings.ToB = 0.5;
        settings.Kind = c.Kind;
        settings.Low = {-10.0, -10.0};
        settings.High = {10.0, 10.0};
        // The start is the point found along a, so the last argument must be the b it was found
        // at, the model's 0.3. There the formulas give a = -0.1225 for the fold and 0.3675 for the
        // flip.
        const SpecialCurve curve = ContinueSpecialCurve(
            *henon.Model, settings, points[0].Point.State, points[0].Point.Parameter, 0.3);
        ASSERT_GE(curve.Points.size(), 10u);
        EXPECT_EQ(curve.End, BranchEnd::Edge);
        for (const CurvePoint& point : curve.Points) {
            const double expected = c.Factor * (1 - point.B) * (1 - point.B);
            EXPECT_NEAR(point.A, expected, 1e-8) << point.B;
        }
        // The curve may run in either direction of b, hence min and max. Between b = 0 and 0.5 the
        // fold has a from -0.25 to -0.0625 and the flip from 0.75 to 0.1875, inside the range of
        // a, so b's limits end both curves, and they must be hit exactly.
        const double ends[2] = {curve.Points.front().B, curve.Points.back().B};
        EXPECT_EQ(std::min(ends[0], ends[1]), 0.0);
        EXPECT_EQ(std::max(ends[0], ends[1]), 0.5);
    }
}

} // namespace
} // namespace zorv::test
