// Basins of attraction: the attractors of known maps found and numbered by their points, each
// start labelled as the same start alone is, on any number of threads.

#include "analysis/Basins.h"
#include "analysis/Sweeps.h"

#include "FamilyModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

namespace zorv {
namespace {

test::LoadedModel Cubic() {
    return test::LoadModel("dX/dt= 1.5*X - X^3;\n", {"X = 0.1"});
}

GridBasins Basins(FormulaSystem& model, std::vector<VaryRange> starts, unsigned threads,
                  BasinSettings settings = {}) {
    SweepControl control;
    control.Threads = threads;
    return BasinsOfGrid(model, std::move(starts), settings, control);
}

// 10^4 starts over [-2, 2]: the two fixed points +-1/sqrt 2, within what single precision
// gives, escape beyond; the labels mirror each other; every start as alone.
TEST(Basins, TheCubicMapHasTwoFixedPointsAsAttractors) {
    test::LoadedModel cubic = Cubic();
    FormulaSystem& model = *cubic.Model;
    const VaryRange x = VaryRange::Whole(*FindValueTarget(model, "X"), -2.0, 2.0, 10000);
    const GridBasins grid = Basins(model, {x}, 4);
    const auto& found = grid.Labelled;
    ASSERT_EQ(found.Attractors.size(), 2u);
    const double root = std::sqrt(0.5);
    EXPECT_EQ(found.Attractors[0].Period, 1);
    EXPECT_EQ(found.Attractors[1].Period, 1);
    EXPECT_NEAR(found.Attractors[0].Point[0], -root, 1e-7);
    EXPECT_NEAR(found.Attractors[1].Point[0], root, 1e-7);
    EXPECT_EQ(found.Unsettled, 0u);
    EXPECT_GT(found.Escaped, 0u);
    EXPECT_EQ(found.Attractors[0].Starts, found.Attractors[1].Starts);
    EXPECT_EQ(found.Attractors[0].Starts + found.Attractors[1].Starts + found.Escaped, 10000u);
    ASSERT_EQ(found.Labels.size(), 10000u);
    for (std::size_t k = 0; k < 10000; ++k) {
        ASSERT_EQ(x.ValueAt(k), -x.ValueAt(9999 - k));
        const int32_t mirror = found.Labels[9999 - k];
        const int32_t expected = mirror >= 1 ? 3 - mirror : mirror;
        ASSERT_EQ(found.Labels[k], expected) << "X = " << x.ValueAt(k);
    }
    for (std::size_t k = 0; k < 10000; k += 97) {
        const VaryRange alone = VaryRange::Whole(x.Target, x.ValueAt(k), x.ValueAt(k), 1);
        const GridBasins one = Basins(model, {alone}, 1);
        const int32_t label = found.Labels[k];
        if (label < 1) {
            EXPECT_EQ(one.Labelled.Labels[0], label);
            continue;
        }
        ASSERT_EQ(one.Labelled.Attractors.size(), 1u);
        EXPECT_NEAR(one.Labelled.Attractors[0].Point[0],
                    found.Attractors[static_cast<std::size_t>(label - 1)].Point[0], 1e-6);
    }
}

// Henon over [-2, 2]^2: the chaotic attractor and escape, nothing else, on 1 and 7 threads
// alike.
TEST(Basins, HenonHasOneChaoticAttractorAndEscape) {
    test::LoadedModel henon = test::Henon();
    FormulaSystem& model = *henon.Model;
    const VaryRange x = VaryRange::Whole(*FindValueTarget(model, "X"), -2.0, 2.0, 60);
    const VaryRange y = VaryRange::Whole(*FindValueTarget(model, "Y"), -2.0, 2.0, 50);
    const GridBasins one = Basins(model, {x, y}, 1);
    const GridBasins seven = Basins(model, {x, y}, 7);
    ASSERT_EQ(one.Labelled.Attractors.size(), 1u);
    EXPECT_EQ(one.Labelled.Attractors[0].Period, 0);
    EXPECT_GT(one.Labelled.Attractors[0].Starts, 300u);
    EXPECT_GT(one.Labelled.Escaped, 300u);
    EXPECT_EQ(one.Labelled.Unsettled, 0u);
    EXPECT_EQ(one.Labelled.Labels, seven.Labelled.Labels);
    EXPECT_EQ(one.Labelled.Attractors[0].Point, seven.Labelled.Attractors[0].Point);
    // The start (0, 0) lies in the basin, (2, 2) escapes.
    EXPECT_EQ(one.Labelled.Labels[0], EscapeLabel);
}

// The attractor of one start, as a grid finds it: the cubic map's orbit from 0.1 settles on
// +1/sqrt(2), which alone of its fixed points lies on that attractor (within the tolerance);
// the Henon orbit on the chaotic attractor, in whose visited cells the fixed point near 0.631
// lies and the one near -1.131 does not.
TEST(Basins, PointsOnTheAttractorOfOneStart) {
    test::LoadedModel cubic = Cubic();
    const double root = std::sqrt(0.5);
    const std::vector<std::vector<double>> roots{{-root}, {0.0}, {root}, {root * (1 + 1e-7)}};
    const std::optional<AttractorPoints> cycle = PointsOnAttractor(
        *cubic.Model, LoneAttractorSettings(), BasinCellSizes(1, {}, {}, 256), roots);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->Kind, BasinKind::Cycle);
    EXPECT_EQ(cycle->On, (std::vector<bool>{false, false, true, true}));

    test::LoadedModel henon = test::Henon();
    const std::vector<double> spans{4.0, 4.0};
    const std::vector<int16_t> both{1, 2};
    const std::vector<std::vector<double>> fixed{{0.631354483990368, 0.18940635272344236},
                                                 {-1.131354483990368, -0.3394063586839068}};
    const std::optional<AttractorPoints> chaotic =
        PointsOnAttractor(*henon.Model, LoneAttractorSettings(),
                          BasinCellSizes(2, both, spans, 256), fixed);
    ASSERT_TRUE(chaotic);
    EXPECT_EQ(chaotic->Kind, BasinKind::Recurrent);
    EXPECT_EQ(chaotic->On, (std::vector<bool>{true, false}));
    // A stop asked before the run ends it with nothing.
    const std::atomic<bool> stop = true;
    EXPECT_FALSE(PointsOnAttractor(*henon.Model, LoneAttractorSettings(),
                                   BasinCellSizes(2, both, spans, 256), fixed, &stop));
}

} // namespace
} // namespace zorv
