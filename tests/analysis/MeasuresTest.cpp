#include "analysis/Measures.h"
#include "analysis/Eigenvalues.h"
#include "analysis/FixedPoints.h"
#include "analysis/Lyapunov.h"

#include "FamilyModels.h"
#include "files/ValueTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace zorv {
namespace {

TEST(Lyapunov, HenonSpectrumAndDimension) {
    test::LoadedModel henon = test::Henon();
    LyapunovEstimator estimator(*henon.Model, 2);
    double exponents[2];
    const LyapunovEstimate estimate = estimator.Run({1000, 100000, 2}, exponents);
    EXPECT_FALSE(estimate.Undefined);
    EXPECT_EQ(estimate.Steps, 100000u);
    EXPECT_NEAR(exponents[0], 0.41922, 0.01);
    EXPECT_NEAR(exponents[1], -1.62319, 0.01);
    EXPECT_NEAR(exponents[0] + exponents[1], std::log(0.3), 1e-4);
    EXPECT_NEAR(KaplanYorkeDimension({exponents[0], exponents[1]}), 1.2583, 0.01);

    // The largest alone is the first of the spectrum.
    henon.Model->ResetToInitialState();
    LyapunovEstimator largest(*henon.Model, 1);
    double first = 0.0;
    largest.Run({1000, 100000, 1}, &first);
    EXPECT_NEAR(first, 0.41922, 0.01);
}

// A ring of coupled logistic maps, X_i' = (1-e) f(X_i) + e/2 (f(X_i-1) + f(X_i+1)) with
// f(x) = r x (1 - x), started without a pattern.
test::LoadedModel LogisticRing(int size) {
    std::string formulas;
    std::vector<std::string> values = {"r = 3.9", "e = 0.3"};
    auto f = [&](int i) {
        const std::string x = "X" + std::to_string((i + size) % size + 1);
        return "r*" + x + "*(1 - " + x + ")";
    };
    for (int i = 0; i < size; ++i) {
        formulas += "dX" + std::to_string(i + 1) + "/dt= (1 - e)*" + f(i) + " + e/2*(" + f(i - 1) +
                    " + " + f(i + 1) + ");\n";
        values.push_back("X" + std::to_string(i + 1) + " = " +
                         std::to_string(0.1 + 0.8 * ((i * 7919) % size) / size));
    }
    return test::LoadModel(formulas, values);
}

// The largest exponents by tangent vectors through the formulas are those of the spectrum,
// which multiplies the frame by the whole Jacobian: the same figures but for rounding.
TEST(Lyapunov, FewDirectionsAgreeWithTheSpectrum) {
    test::LoadedModel ring = LogisticRing(16);
    std::vector<double> spectrum(16);
    LyapunovEstimator whole(*ring.Model, 16);
    ASSERT_FALSE(whole.Run({1000, 20000, 16}, spectrum.data()).Undefined);
    EXPECT_GT(spectrum[0], 0.05); // chaotic
    for (const int directions : {1, 3}) {
        ring.Model->ResetToInitialState();
        LyapunovEstimator few(*ring.Model, directions);
        std::vector<double> exponents(static_cast<std::size_t>(directions));
        const LyapunovEstimate estimate = few.Run({1000, 20000, directions}, exponents.data());
        EXPECT_FALSE(estimate.Undefined);
        EXPECT_EQ(estimate.Steps, 20000u);
        for (std::size_t c = 0; c < exponents.size(); ++c)
            EXPECT_NEAR(exponents[c], spectrum[c], 1e-6) << directions << " directions, " << c;
    }
}

TEST(Lyapunov, LogisticFixedPointAndUndefinedTrajectory) {
    // At r = 2.8 the exponent is ln |2 - r|.
    test::LoadedModel logistic = test::Logistic("2.8");
    LyapunovEstimator estimator(*logistic.Model, 1);
    double exponent = 0.0;
    estimator.Run({1000, 10000, 1}, &exponent);
    EXPECT_NEAR(exponent, std::log(0.8), 1e-4);

    // X = 1 / (3 - t): undefined at step 3, so two iterations are averaged.
    test::LoadedModel failing = test::LoadModel("dX/dt= 1/(3 - t);\n", {"X = 1"});
    LyapunovEstimator broken(*failing.Model, 1);
    const LyapunovEstimate estimate = broken.Run({0, 100, 1}, &exponent);
    EXPECT_TRUE(estimate.Undefined);
    EXPECT_EQ(estimate.UndefinedAtStep, 3);
    EXPECT_EQ(estimate.Steps, 2u);

    // Undefined at once: no iteration averaged, no exponent.
    test::LoadedModel atOnce = test::LoadModel("dX/dt= 1/(1 - t);\n", {"X = 1"});
    LyapunovEstimator none(*atOnce.Model, 1);
    EXPECT_EQ(none.Run({0, 100, 1}, &exponent).Steps, 0u);
    EXPECT_TRUE(std::isnan(exponent));
}

TEST(KaplanYorke, EdgeCases) {
    EXPECT_EQ(KaplanYorkeDimension({-0.5, -1.0}), 0.0);
    EXPECT_EQ(KaplanYorkeDimension({0.5, 0.1}), 2.0);
    EXPECT_DOUBLE_EQ(KaplanYorkeDimension({-1.0, 0.5}), 1.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(KaplanYorkeDimension({0.5, nan, -1.0, nan, nan, 2.0})));
}

TEST(Period, LogisticWindowsAndTheFloatTwoCycle) {
    const std::pair<const char*, int> cases[] = {{"2.8", 1},  {"3.2", 2},   {"3.5", 4},
                                                 {"3.56", 8}, {"3.835", 3}, {"3.7", 0}};
    for (const auto& [r, period] : cases) {
        test::LoadedModel logistic = test::Logistic(r);
        PeriodFinder finder(*logistic.Model, 64);
        EXPECT_EQ(finder.Run({20000, 480, 64, 1e-5}), period) << "r = " << r;
    }
    // Without a tolerance the fixed point at r = 2.8 is the 2-cycle of neighbouring floats.
    test::LoadedModel logistic = test::Logistic("2.8");
    PeriodFinder exact(*logistic.Model, 64);
    EXPECT_EQ(exact.Run({20000, 480, 64, 0.0}), 2);
}

// The quadratic map (Hénon with b = 0) in double precision about its first doubling at 0.75:
// the double states are compared, so the fixed point's slow approach (multiplier about
// -0.9998) is no period without a tolerance, though its floats stand still.
TEST(Period, DoubleStatesAboutTheFirstDoubling) {
    const auto quadratic = [](const std::string& a) {
        std::istringstream file("dX/dt= 1 - a*X*X + Y;\ndY/dt= b*X;\n");
        std::ostringstream log;
        EngineOptions options;
        options.Real = Precision::Double;
        test::LoadedModel loaded;
        loaded.Model = ReadFormulaFile(file, log, nullptr, options);
        EXPECT_TRUE(loaded.Model) << log.str();
        loaded.State = std::make_unique<InitialState>();
        loaded.State->AttachModel(*loaded.Model);
        for (const std::string& line :
             {std::string("X = 0"), std::string("Y = 0"), std::string("b = 0"), "a = " + a})
            EXPECT_TRUE(ApplySetting(*loaded.State, line)) << line;
        return loaded;
    };
    const std::pair<const char*, int> cases[] = {{"0.7498", 1}, {"0.7502", 2}};
    for (const auto& [a, period] : cases) {
        test::LoadedModel model = quadratic(a);
        ASSERT_TRUE(model.Model->IsDouble());
        PeriodFinder finder(*model.Model, 64);
        EXPECT_EQ(finder.Run({100000, 1000, 64, 1e-5}), period) << "a = " << a;
    }
    test::LoadedModel slow = quadratic("0.7498");
    PeriodFinder exact(*slow.Model, 64);
    EXPECT_EQ(exact.Run({100000, 1000, 64, 0.0}), 0);
}

TEST(Escape, FirstUndefinedIteration) {
    test::LoadedModel failing = test::LoadModel("dX/dt= 1/(3 - t);\n", {"X = 1"});
    EXPECT_EQ(EscapeIteration(*failing.Model, 100), 3u);
    test::LoadedModel logistic = test::Logistic("3.7");
    EXPECT_EQ(EscapeIteration(*logistic.Model, 100), 0u);
    // Overflow is undefined: the logistic map at r = 5 from 0.2 escapes.
    test::LoadedModel escaping = test::Logistic("5");
    EXPECT_GT(EscapeIteration(*escaping.Model, 100), 0u);
}

TEST(FixedPoints, LogisticFixedPointsAndMultipliers) {
    test::LoadedModel logistic = test::Logistic("2.8");
    FixedPointSettings settings;
    settings.MaxPeriod = 2;
    settings.Low = {-1.0};
    settings.High = {2.0};
    settings.Starts = 50;
    const std::vector<PeriodicPoint> points = FindPeriodicPoints(*logistic.Model, settings, 3);
    ASSERT_EQ(points.size(), 2u); // 0 and 1 - 1/r; no 2-cycle below r = 3
    const double r = 2.8f;
    EXPECT_EQ(points[0].Period, 1);
    EXPECT_NEAR(points[0].State[0], 0.0, 1e-12);
    EXPECT_NEAR(points[0].Multipliers[0].real(), r, 1e-12);
    EXPECT_FALSE(points[0].Stable);
    EXPECT_NEAR(points[1].State[0], 1.0 - 1.0 / r, 1e-12);
    EXPECT_NEAR(points[1].Multipliers[0].real(), 2.0 - r, 1e-12);
    EXPECT_TRUE(points[1].Stable);
}

TEST(FixedPoints, HenonFixedPointsAndTwoCycle) {
    test::LoadedModel henon = test::Henon();
    FixedPointSettings settings;
    settings.MaxPeriod = 2;
    settings.Low = {-2.0, -2.0};
    settings.High = {2.0, 2.0};
    settings.Starts = 200;
    std::vector<PeriodicPoint> single;
    for (unsigned threads : {1u, 4u}) {
        const std::vector<PeriodicPoint> points =
            FindPeriodicPoints(*henon.Model, settings, threads);
        ASSERT_GE(points.size(), 2u);
        const double a = 1.4f;
        const double b = 0.3f;
        const double root = std::sqrt((1 - b) * (1 - b) + 4 * a);
        EXPECT_EQ(points[0].Period, 1);
        EXPECT_NEAR(points[0].State[0], (-(1 - b) - root) / (2 * a), 1e-6);
        EXPECT_NEAR(points[0].State[0], -1.131354, 1e-6);
        EXPECT_NEAR(points[0].State[1], b * points[0].State[0], 1e-6);
        EXPECT_NEAR(points[1].State[0], 0.631354, 1e-6);
        EXPECT_EQ(points[1].Period, 1);
        // The product of the multipliers is the determinant -b.
        const auto product = points[1].Multipliers[0] * points[1].Multipliers[1];
        EXPECT_NEAR(product.real(), -b, 1e-12);
        if (threads == 1) {
            single = points;
        } else {
            ASSERT_EQ(points.size(), single.size());
            for (std::size_t i = 0; i < points.size(); ++i)
                EXPECT_EQ(points[i].State, single[i].State);
        }
        // The 2-cycle is found whole: both its points.
        int cyclePoints = 0;
        for (const PeriodicPoint& p : points)
            cyclePoints += p.Period == 2;
        EXPECT_EQ(cyclePoints, 2);
    }
}

// The starts are merged block after block in their order: any block size, on any number of
// threads, finds the same points as one block of every start, bit for bit.
TEST(FixedPoints, BlocksOfStartsFindWhatOneBlockFinds) {
    test::LoadedModel henon = test::Henon();
    FixedPointSettings settings;
    settings.MaxPeriod = 6;
    settings.Low = {-2.0, -2.0};
    settings.High = {2.0, 2.0};
    settings.Starts = 600;
    settings.StartsPerBlock = settings.Starts;
    const std::vector<PeriodicPoint> whole = FindPeriodicPoints(*henon.Model, settings, 1);
    ASSERT_GT(whole.size(), 10u);
    for (const std::size_t block : {1u, 7u, 256u, 599u}) {
        for (const unsigned threads : {1u, 3u}) {
            settings.StartsPerBlock = block;
            std::size_t lastDone = 0;
            bool rising = true;
            bool stopped = true;
            const std::vector<PeriodicPoint> points = FindPeriodicPoints(
                *henon.Model, settings, threads,
                [&](std::size_t done) {
                    rising = rising && done >= lastDone;
                    lastDone = done;
                    return true;
                },
                &stopped);
            EXPECT_FALSE(stopped);
            EXPECT_TRUE(rising);
            EXPECT_EQ(lastDone, settings.Starts) << block;
            ASSERT_EQ(points.size(), whole.size()) << block << " " << threads;
            for (std::size_t i = 0; i < points.size(); ++i) {
                EXPECT_EQ(points[i].Period, whole[i].Period);
                EXPECT_EQ(points[i].State, whole[i].State);
                EXPECT_EQ(points[i].Multipliers, whole[i].Multipliers);
                EXPECT_EQ(points[i].Stable, whole[i].Stable);
            }
        }
    }
}

// Rounds of starts double the starts searched until two rounds in a row add no point; the
// orbit numbers and the orbit order do not depend on the blocks or the threads.
TEST(FixedPoints, RaisedStartsEndAfterTwoQuietRounds) {
    const std::pair<std::size_t, std::size_t> ends[] = {{1000, 0},
                                                        {1000, 999},
                                                        {1000, 1000},
                                                        {1000, 5000},
                                                        {0, 0},
                                                        {3, 3},
                                                        {MostStarts / 3, MostStarts - 1}};
    const std::size_t expected[] = {1000, 1000, 2000, 8000, 1, 6, MostStarts};
    for (std::size_t k = 0; k < std::size(ends); ++k)
        EXPECT_EQ(StartsRoundEnd(ends[k].first, ends[k].second), expected[k]) << k;

    test::LoadedModel henon = test::Henon();
    FixedPointSettings settings;
    settings.MaxPeriod = 2;
    settings.Low = {-2.0, -2.0};
    settings.High = {2.0, 2.0};
    settings.Starts = 50;
    const std::vector<PeriodicPoint> sorted = FindPeriodicPoints(*henon.Model, settings, 1);
    ASSERT_EQ(sorted.size(), 4u); // both fixed points and the 2-cycle
    const int orbits[] = {1, 2, 3, 3};
    for (std::size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i].Orbit, orbits[i]);

    settings.RaiseStarts = true;
    settings.OrbitOrder = true;
    for (const std::size_t block : {7u, 1u << 16}) {
        for (const unsigned threads : {1u, 3u}) {
            settings.StartsPerBlock = block;
            std::size_t searched = 0;
            std::size_t lastDone = 0;
            const std::vector<PeriodicPoint> points = FindPeriodicPoints(
                *henon.Model, settings, threads,
                [&](std::size_t done) {
                    lastDone = done;
                    return true;
                },
                nullptr, &searched);
            // All four in the first round of 50; the rounds to 100 and to 200 add none.
            EXPECT_EQ(searched, 200u) << block << " " << threads;
            EXPECT_EQ(lastDone, 200u);
            ASSERT_EQ(points.size(), 4u);
            for (std::size_t i = 0; i < 2; ++i)
                EXPECT_EQ(points[i].State, sorted[i].State);
            // The 2-cycle from its least point, then its image.
            EXPECT_EQ(points[2].State, sorted[2].State);
            EXPECT_EQ(points[3].State, sorted[3].State);
            for (std::size_t i = 0; i < points.size(); ++i)
                EXPECT_EQ(points[i].Orbit, orbits[i]);
        }
    }
}

// A search stopped in a later block says so, and gives only points the whole search finds.
TEST(FixedPoints, AStopInALaterBlockStopsTheSearch) {
    test::LoadedModel henon = test::Henon();
    FixedPointSettings settings;
    settings.MaxPeriod = 3;
    settings.Low = {-2.0, -2.0};
    settings.High = {2.0, 2.0};
    settings.Starts = 400;
    settings.StartsPerBlock = 100;
    const std::vector<PeriodicPoint> whole = FindPeriodicPoints(*henon.Model, settings, 2);
    bool stopped = false;
    std::size_t lastDone = 0;
    const std::vector<PeriodicPoint> points = FindPeriodicPoints(
        *henon.Model, settings, 2,
        [&](std::size_t done) {
            lastDone = done;
            return done < 150;
        },
        &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_LT(lastDone, 400u);
    for (const PeriodicPoint& point : points) {
        EXPECT_TRUE(std::any_of(whole.begin(), whole.end(), [&](const PeriodicPoint& other) {
            return other.Period == point.Period && other.State == point.State;
        }));
    }
}

TEST(Eigenvalues, ClosedFormsAndPolynomialRoots) {
    const auto two = Eigenvalues({0.0, -1.0, 1.0, 0.0}, 2);
    EXPECT_NEAR(two[0].real(), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(two[0].imag()), 1.0, 1e-15);
    const auto three = Eigenvalues({2, 0, 0, 0, -3, 0, 0, 0, 0.5}, 3);
    EXPECT_NEAR(three[0].real(), -3.0, 1e-12);
    EXPECT_NEAR(three[1].real(), 2.0, 1e-12);
    EXPECT_NEAR(three[2].real(), 0.5, 1e-12);
    EXPECT_EQ(three[2].imag(), 0.0);
}

} // namespace
} // namespace zorv
