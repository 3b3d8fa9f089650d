// The watch for rounding cycles, their location, and the ensemble's starts.

#include "FamilyModels.h"

#include "analysis/Ensemble.h"
#include "analysis/Iterations.h"
#include "analysis/OrbitCycles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zorv {
namespace {

TEST(OrbitCycles, StatesAreTheSameByFlagsAndTheBitsOfDefinedValues) {
    const struct {
        float A[3];
        uint8_t AU[3];
        float B[3];
        uint8_t BU[3];
        bool Same;
    } cases[] = {
        {{0, 1.5f, 2.0f}, {0, 0, 0}, {0, 1.5f, 2.0f}, {0, 0, 0}, true},
        {{0, 1.5f, 2.0f}, {0, 0, 0}, {0, 1.5f, 2.5f}, {0, 0, 0}, false},
        // 0 and -0 are different states: 1/X tells them apart.
        {{0, 0.0f, 2.0f}, {0, 0, 0}, {0, -0.0f, 2.0f}, {0, 0, 0}, false},
        {{0, 1.5f, 2.0f}, {0, 0, 1}, {0, 1.5f, 2.0f}, {0, 0, 0}, false},
        // An undefined variable's value is no part of the state.
        {{0, 1.5f, 7.0f}, {0, 0, 1}, {0, 1.5f, 2.0f}, {0, 0, 1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameState(2, c.A, c.AU, c.B, c.BU), c.Same);
}

// Brent's watch over Iterate, and over engine calls as zorv-batch makes them, find the Henon
// orbit's period; the locator its first step, counted from the start step.
TEST(OrbitCycles, HenonFromZeroRepeatsWithPeriod27059FromStep45453) {
    test::LoadedModel henon = test::Henon();
    FormulaSystem& model = *henon.Model;
    model.ResetToInitialState();
    const auto start = model.Copy();
    CycleWatch watch(model);
    Iterate(model, 100000, [&](const Iteration& it) {
        watch.Observe(it);
        return true;
    });
    ASSERT_EQ(watch.Period(), std::optional<uint64_t>(27059));
    // Compared with the next 32768 states, the state after 32767 iterations would have found a
    // period of 27059: the cycle begins after it, and is looked for from there.
    const std::optional<HeldState> earlier = watch.StateBeforeCycle();
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->Number, 32767u);
    EXPECT_EQ(earlier->Step, 32767);
    CycleLocator locator(model);
    const std::optional<OrbitCycle> fromStart = locator.Locate(*start, 0, 27059, 100000);
    ASSERT_TRUE(fromStart);
    EXPECT_EQ(fromStart->From, 45453u);
    const std::optional<OrbitCycle> cycle = CycleOfRun(watch, locator, *start, 100000);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->From, 45453u);
    EXPECT_EQ(cycle->FromStep, 45453);
    EXPECT_EQ(cycle->Period, 27059u);
    // Too short a search finds nothing.
    EXPECT_FALSE(CycleOfRun(watch, locator, *start, 45452));

    model.ResetToInitialState();
    CycleWatch calls(model);
    for (int k = 0; k < 10000 && !calls.Period(); ++k) {
        model.Step();
        calls.ObserveCall(model);
    }
    EXPECT_EQ(calls.Period(), std::optional<uint64_t>(27059));
}

// The hare starts from the latest state the watch kept up to the period ahead: the same
// cycle as from the start with both copies, over orbits whose cycles begin at many places.
TEST(OrbitCycles, TheHareFromAKeptStateFindsTheSameCycle) {
    test::LoadedModel henon = test::Henon();
    FormulaSystem& model = *henon.Model;
    model.ResetToInitialState();
    const auto start = model.Copy();
    CycleWatch watch(model);
    Iterate(model, 100000, [&](const Iteration& it) {
        watch.Observe(it);
        return true;
    });
    const std::optional<HeldState> earlier = watch.StateBeforeCycle();
    ASSERT_TRUE(earlier);
    const std::optional<HeldState> kept = watch.KeptState(32767, 32767 + 27059);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Number, 32767u + 6 * 4096);
    EXPECT_EQ(kept->Step, 32767 + 6 * 4096);
    CycleLocator locator(model);
    const std::optional<OrbitCycle> cycle =
        locator.LocateFrom(*start, *earlier, 27059, 100000, nullptr, kept);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->From, 45453u);
    EXPECT_EQ(cycle->FromStep, 45453);

    for (const char* r : {"3.7", "3.8", "3.9", "3.99", "4"}) {
        for (const double x : {0.1, 0.2, 0.3, 0.7}) {
            test::LoadedModel logistic = test::Logistic(r);
            FormulaSystem& map = *logistic.Model;
            map.SetStartValue(1, x);
            map.ResetToInitialState();
            const auto from = map.Copy();
            CycleWatch cycles(map);
            Iterate(map, 1000000, [&](const Iteration& it) {
                cycles.Observe(it);
                return true;
            });
            if (!cycles.Period())
                continue;
            CycleLocator both(map);
            const std::optional<OrbitCycle> plain =
                both.Locate(*from, 0, *cycles.Period(), 1000000);
            const std::optional<OrbitCycle> found = CycleOfRun(cycles, both, *from, 1000000);
            ASSERT_TRUE(plain && found) << r << " " << x;
            EXPECT_EQ(found->From, plain->From) << r << " " << x;
            EXPECT_EQ(found->FromStep, plain->FromStep) << r << " " << x;
            EXPECT_EQ(found->Period, plain->Period) << r << " " << x;
        }
    }
}

TEST(OrbitCycles, TheStartStepCountsAndAMapThatReadsTIsNotWatched) {
    test::LoadedModel logistic =
        test::LoadModel("dX/dt= r*X*(1 - X);\n", {"X = 0.2", "r = 4", "t = 100"});
    logistic.Model->ResetToInitialState();
    PointCycles cycles(*logistic.Model);
    CycleWatch* watch = cycles.Begin();
    Iterate(*logistic.Model, 20000, [&](const Iteration& it) {
        watch->Observe(it);
        return true;
    });
    // A period of 4344 is longer than the 4096 states the earlier held one was compared with:
    // the search begins at the start.
    EXPECT_FALSE(watch->StateBeforeCycle());
    const std::optional<OrbitCycle> cycle = cycles.End(*logistic.Model, 20000);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->From, 1744u);
    EXPECT_EQ(cycle->FromStep, 1844);
    EXPECT_EQ(cycle->Period, 4344u);

    // X stays 1, but the map reads t: a state that comes back says nothing of its future.
    test::LoadedModel timed = test::LoadModel("dX/dt= 1 + 0*t;\n", {"X = 1"});
    timed.Model->ResetToInitialState();
    EXPECT_TRUE(ReadsStepNumber(*timed.Model));
    CycleWatch none(*timed.Model);
    Iterate(*timed.Model, 100, [&](const Iteration& it) {
        none.Observe(it);
        return true;
    });
    EXPECT_FALSE(none.Period());
}

TEST(OrbitCycles, DoubleStatesAreTheSameByFlagsAndTheBitsOfTheirDoubles) {
    const double near = 1.0 + std::ldexp(1.0, -40); // the same float as 1
    const struct {
        double A[3];
        uint8_t AU[3];
        double B[3];
        uint8_t BU[3];
        bool Same;
    } cases[] = {
        {{0, 1.5, 2.0}, {0, 0, 0}, {0, 1.5, 2.0}, {0, 0, 0}, true},
        {{0, 1.5, 1.0}, {0, 0, 0}, {0, 1.5, near}, {0, 0, 0}, false},
        {{0, 0.0, 2.0}, {0, 0, 0}, {0, -0.0, 2.0}, {0, 0, 0}, false},
        {{0, 1.5, 2.0}, {0, 1, 0}, {0, 1.5, 2.0}, {0, 0, 0}, false},
        {{0, 7.0, 2.0}, {0, 1, 0}, {0, 1.5, 2.0}, {0, 1, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameState(2, c.A, c.AU, c.B, c.BU), c.Same);
    ASSERT_EQ(static_cast<float>(near), 1.0f);
}

// The first iteration at which a one-variable orbit comes back to a value it had, and the
// period, searched for by brute force over every value: what the watch and the locator must
// find. Nothing when no value comes back.
template <typename Real> std::optional<OrbitCycle> FirstRepeat(const std::vector<Real>& orbit) {
    std::unordered_map<Real, std::size_t> seen;
    for (std::size_t k = 0; k < orbit.size(); ++k) {
        const auto [at, fresh] = seen.emplace(orbit[k], k);
        if (!fresh)
            return OrbitCycle{at->second, k - at->second, static_cast<int32_t>(at->second)};
    }
    return std::nullopt;
}

// A double-precision orbit is watched in its doubles: the logistic map's stable cycles (and
// its fixed point at r = 2.8, and at r = 2.999, whose multiplier -0.999 makes the approach
// long enough for marks) end exactly where a brute-force search over the doubles says, long
// after their floats came back; the same through engine calls as zorv-batch makes them.
TEST(OrbitCycles, ADoublePrecisionOrbitRepeatsWhereItsDoublesDo) {
    for (const char* r : {"2.8", "3.2", "3.5", "2.999"}) {
        test::LoadedModel logistic = test::Logistic(r, Precision::Double);
        FormulaSystem& map = *logistic.Model;
        ASSERT_TRUE(map.IsDouble());
        map.ResetToInitialState();
        const auto start = map.Copy();
        std::vector<double> doubles{map.Value(1)};
        std::vector<float> floats{map.Values[1]};
        CycleWatch watch(map);
        Iterate(map, 200000, [&](const Iteration& it) {
            watch.Observe(it);
            doubles.push_back(it.DoubleValues[1]);
            floats.push_back(it.Values[1]);
            return true;
        });
        const std::optional<OrbitCycle> brute = FirstRepeat(doubles);
        ASSERT_TRUE(brute) << r;
        EXPECT_EQ(watch.Period(), std::optional<uint64_t>(brute->Period)) << r;
        CycleLocator locator(map);
        const std::optional<OrbitCycle> cycle = CycleOfRun(watch, locator, *start, 200000);
        ASSERT_TRUE(cycle) << r;
        EXPECT_EQ(cycle->From, brute->From) << r;
        EXPECT_EQ(cycle->FromStep, brute->FromStep) << r;
        EXPECT_EQ(cycle->Period, brute->Period) << r;
        EXPECT_LT(FirstRepeat(floats)->From, brute->From) << r;

        map.ResetToInitialState();
        CycleWatch calls(map);
        for (int k = 0; k < 20000 && !calls.Period(); ++k) {
            map.Step();
            calls.ObserveCall(map);
        }
        EXPECT_EQ(calls.Period(), watch.Period()) << r;
    }
}

TEST(Ensemble, HaltonStartsAndThreadsThatChangeNothing) {
    EXPECT_EQ(HaltonValue(1, 2), 0.5);
    EXPECT_EQ(HaltonValue(2, 2), 0.25);
    EXPECT_EQ(HaltonValue(3, 2), 0.75);
    EXPECT_EQ(HaltonValue(1, 3), 1.0 / 3.0);
    EXPECT_EQ(HaltonValue(4, 3), 1.0 / 3.0 + 1.0 / 9.0);
    EXPECT_EQ(EnsembleStartValue(0.0f, 0.01, 0, 1), 0.0f);
    EXPECT_EQ(EnsembleStartValue(0.0f, 0.01, 0, 2), static_cast<float>(0.01 * (2.0 / 3.0 - 1.0)));
    EXPECT_EQ(EnsembleStartValue(1.0f, 0.5, 2, 1), 1.25f);

    test::LoadedModel henon = test::Henon();
    henon.Model->ResetToInitialState();
    const LyapunovSettings settings{100, 2000, 2};
    SweepControl one;
    SweepControl three;
    three.Threads = 3;
    const EnsembleEstimate a = EnsembleExponents(*henon.Model, settings, {20, 0.01}, one);
    const EnsembleEstimate b = EnsembleExponents(*henon.Model, settings, {20, 0.01}, three);
    ASSERT_EQ(a.Means.size(), 2u);
    EXPECT_EQ(a.Counted, 20u);
    EXPECT_EQ(std::memcmp(a.Means.data(), b.Means.data(), 2 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(a.StandardErrors.data(), b.StandardErrors.data(), 2 * sizeof(double)), 0);
    EXPECT_NEAR(a.Means[0] + a.Means[1], std::log(0.3), 1e-5);
    EXPECT_GT(a.StandardErrors[0], 0.0);
}

} // namespace
} // namespace zorv
