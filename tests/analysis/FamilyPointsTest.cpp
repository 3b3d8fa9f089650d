// The per-point runs of the families: what they record and measure, and a stop that breaks a
// long run off before its first engine call.

#include "analysis/FamilyPoints.h"
#include "analysis/FixedPoints.h"

#include "FamilyModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace zorv {
namespace {

// Value k of n is From + (To - From) * k / (n - 1), so both ends are included: four values over 0
// to 1 lie 1/3 apart. A count of one has no spacing and gives From.
TEST(FamilyPoints, SweepValuesAreSpacedInDoubleAndRoundedToSingle) {
    EXPECT_EQ(SweepValueAt(2.5, 4.0, 1, 0), 2.5f);
    EXPECT_EQ(SweepValueAt(0.0, 1.0, 4, 0), 0.0f);
    EXPECT_EQ(SweepValueAt(0.0, 1.0, 4, 1), static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(SweepValueAt(0.0, 1.0, 4, 3), 1.0f);
    EXPECT_EQ(SweepValueAt(1.0, 1.4, 3, 1), static_cast<float>(1.0 + 0.4 / 2.0));
}

// A double-precision model is given the value unrounded, a single one its float.
TEST(FamilyPoints, SweepValuesInPrecisionAreUnroundedForDouble) {
    struct Case {
        double From, To;
        std::size_t Count, K;
        double Double;
    };
    // Eleven values from 3.1 to 3.3 lie 0.02 apart, so K = 6 gives 3.22 up to rounding in double.
    const Case cases[] = {{2.5, 4.0, 1, 0, 2.5},
                          {0.0, 1.0, 4, 1, 1.0 / 3.0},
                          {3.1, 3.3, 11, 6, 3.2199999999999998},
                          {1.0, 1.4, 3, 2, 1.4}};
    for (const Case& c : cases) {
        EXPECT_EQ(SweepDoubleValueAt(c.From, c.To, c.Count, c.K), c.Double);
        EXPECT_EQ(SweepValueInPrecision(c.From, c.To, c.Count, c.K, true), c.Double);
        // For a single model the result is the rounded float widened again, so both kinds of model
        // can be handed a double.
        EXPECT_EQ(SweepValueInPrecision(c.From, c.To, c.Count, c.K, false),
                  static_cast<double>(SweepValueAt(c.From, c.To, c.Count, c.K)));
    }
}

TEST(FamilyPoints, AnOrbitPointRecordsAfterItsTransient) {
    test::LoadedModel logistic = test::Logistic("2");
    const ValueTarget r = *FindValueTarget(*logistic.Model, "r");
    std::vector<float> values(8, -1.0f);
    // At r = 3.2 the orbit settles on a 2-cycle.
    EXPECT_EQ(OrbitOfPoint(*logistic.Model, r, 3.2f, 1, 20000, 8, values.data()), 8u);
    // Exact equality is meant: after 20000 steps the single-precision orbit must repeat bit for
    // bit.
    EXPECT_EQ(values[0], values[2]);
    EXPECT_EQ(values[1], values[3]);
    EXPECT_NE(values[0], values[1]);

    // The records end where the variable becomes undefined: X = 1 / (3 - t) at step 3.
    test::LoadedModel failing = test::LoadModel("dX/dt= 1/(3 - t);\n", {"X = 1"});
    // X is 0.5 at step 1, 1 at step 2 and undefined at step 3, so two of the eight records asked
    // for are written. The starting value is not one of them.
    EXPECT_EQ(RecordOrbit(*failing.Model, 1, 0, 8, values.data()), 2u);
    EXPECT_EQ(values[0], 0.5f); // X = 1 / (3 - 1) at step 1
}

TEST(FamilyPoints, PlaneMeasuresOfOnePoint) {
    test::LoadedModel logistic = test::Logistic("2");
    const ValueTarget r = *FindValueTarget(*logistic.Model, "r");
    const ValueTarget x = *FindValueTarget(*logistic.Model, "X");
    struct Case {
        PlaneMeasure Measure;
        float R;
        float X0;
        double Expected;
    };
    const Case cases[] = {
        {PlaneMeasure::Period, 2.8f, 0.2f, 1.0},
        {PlaneMeasure::Period, 3.2f, 0.2f, 2.0},
        {PlaneMeasure::Period, 3.5f, 0.2f, 4.0},
        {PlaneMeasure::Escape, 3.2f, 0.2f, 0.0},
        {PlaneMeasure::Lyapunov, 2.8f, 0.2f, std::log(0.8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Measure));
        PlaneSettings settings;
        settings.Measure = c.Measure;
        settings.Transient = 2000;
        settings.Steps = 5000;
        PlaneMeasurer measurer(*logistic.Model, settings);
        // Each case passes its own r and start value, so one model serves all of them and its
        // loaded r = 2 plays no part.
        EXPECT_NEAR(measurer.AtPoint(r, c.R, x, c.X0), c.Expected, 1e-4);
    }
    // 1 / (X - c) from X = c is undefined at the first iteration.
    test::LoadedModel pole = test::LoadModel("dX/dt= 1/(X - c);\n", {"X = 2", "c = 2"});
    PlaneSettings escape;
    escape.Measure = PlaneMeasure::Escape;
    PlaneMeasurer escapes(*pole.Model, escape);
    const ValueTarget c = *FindValueTarget(*pole.Model, "c");
    const ValueTarget start = *FindValueTarget(*pole.Model, "X");
    // The measure is the iteration at which the orbit was lost, here the first; the bounded orbit
    // above gives 0 instead.
    EXPECT_EQ(escapes.AtPoint(c, 2.0f, start, 2.0f), 1.0);
}

// A stop already asked ends every run before its first engine call.
TEST(FamilyPoints, AStopBreaksALongRunOff) {
    const std::atomic<bool> stop = true;
    // A run of 2^50 steps would not finish in any practical time, so a stop that went unheeded
    // would show as a hanging test.
    const uint64_t endless = uint64_t{1} << 50;
    test::LoadedModel logistic = test::Logistic("3.2");
    const ValueTarget r = *FindValueTarget(*logistic.Model, "r");
    const ValueTarget x = *FindValueTarget(*logistic.Model, "X");

    std::vector<float> values(1);
    EXPECT_EQ(OrbitOfPoint(*logistic.Model, r, 3.2f, 1, endless, 1, values.data(), &stop), 0u);
    // The counter still at its start shows that not even one step was taken, which the count of 0
    // records alone would not prove.
    EXPECT_EQ(logistic.Model->StepCounter, logistic.Model->StartStep);

    for (const PlaneMeasure measure :
         {PlaneMeasure::Lyapunov, PlaneMeasure::Period, PlaneMeasure::Escape}) {
        SCOPED_TRACE(static_cast<int>(measure));
        PlaneSettings settings;
        settings.Measure = measure;
        settings.Transient = endless;
        settings.Steps = endless;
        PlaneMeasurer measurer(*logistic.Model, settings);
        // The returned measure is ignored, since a run broken off has measured nothing; what
        // counts is that the counter has not moved.
        measurer.AtPoint(r, 3.2f, x, 0.2f, &stop);
        EXPECT_EQ(logistic.Model->StepCounter, logistic.Model->StartStep);
    }
    // Measured without a stop, the same point gives its period; broken off, none.
    PeriodFinder finder(*logistic.Model, 8);
    // A run leaves the model where it ended, so each of the two runs is preceded by a reset and
    // they differ in the stop alone. The loaded r = 3.2 has a 2-cycle, hence 2; 0 stands for no
    // period found.
    logistic.Model->ResetToInitialState();
    EXPECT_EQ(finder.Run({4096 * 2 - 1, 1, 8, 1e-5}), 2);
    logistic.Model->ResetToInitialState();
    EXPECT_EQ(finder.Run({4096 * 2 - 1, 1, 8, 1e-5}, &stop), 0);
}

// One given pair applies to every coordinate, so Henon's two variables get two equal bounds. The
// same settings are passed again without a pair, which must replace the earlier box by the default
// -10 to 10 rather than append to it.
TEST(FamilyPoints, TheSearchBoxIsTheGivenOneOrTheBounds) {
    test::LoadedModel henon = test::Henon();
    FixedPointSettings settings;
    SetSearchBox(*henon.Model, std::pair{-1.0, 2.0}, settings);
    EXPECT_EQ(settings.Low, (std::vector<double>{-1.0, -1.0}));
    EXPECT_EQ(settings.High, (std::vector<double>{2.0, 2.0}));
    SetSearchBox(*henon.Model, std::nullopt, settings);
    EXPECT_EQ(settings.Low, (std::vector<double>{-10.0, -10.0}));
    EXPECT_EQ(settings.High, (std::vector<double>{10.0, 10.0}));
}

} // namespace
} // namespace zorv
