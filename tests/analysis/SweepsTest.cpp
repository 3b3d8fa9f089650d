// The analysis layer's sweeps: chunks delivered in order whose results are those of the points
// computed one by one, on one thread and on several, in a window and in a ring; a stop; and the
// rules of a sweep as a table of refusals.

#include "analysis/Sweeps.h"
#include "analysis/Limits.h"
#include "analysis/SweepChecks.h"

#include "FamilyModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace zorv {
namespace {

// Doubles equal bit for bit, NaN included.
bool SameBits(double a, double b) {
    // With == a NaN would differ from the same NaN, and 0.0 would pass for -0.0; comparing the
    // bytes settles both.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The chunks of a sweep as delivered: they follow each other from the window's first point.
struct Deliveries {
    std::vector<SweepChunk> Chunks;
    std::size_t End = 0;
    // Once false it stays false, so a single gap, overlap or empty chunk anywhere in the sweep
    // still shows at its end.
    bool InOrder = true;
    // The returned function holds a pointer to this object, which has to stay in place until the
    // sweep is over. It compares a chunk with End before moving End on, and it answers true each
    // time, so a sweep that ends early has another cause.
    DeliverChunk Taker() {
        return [this](const SweepChunk& chunk) {
            InOrder = InOrder && chunk.First == End && chunk.End > chunk.First;
            End = chunk.End;
            Chunks.push_back(chunk);
            return true;
        };
    }
};

TEST(Sweeps, APlaneDeliveredInChunksIsThePlanePointByPoint) {
    test::LoadedModel logistic = test::Logistic("2");
    FormulaSystem& model = *logistic.Model;
    const VaryRange wholeR = VaryRange::Whole(*FindValueTarget(model, "r"), 2.5, 4.0, 37);
    const VaryRange wholeX = VaryRange::Whole(*FindValueTarget(model, "X"), 0.1, 0.9, 23);
    // A tile of the grid: columns 5..30 of r, rows 3..19 of X.
    VaryRange r = wholeR;
    // End is exclusive: 31 - 5 gives 26 columns and 20 - 3 gives 17 rows, 442 points in all. The
    // 26 returns as a literal in the checks of XAt and YAt below and has to change with these
    // bounds.
    r.First = 5;
    r.End = 31;
    VaryRange x = wholeX;
    x.First = 3;
    x.End = 20;

    for (const PlaneMeasure measure :
         {PlaneMeasure::Lyapunov, PlaneMeasure::Period, PlaneMeasure::Escape}) {
        PlaneSettings settings;
        settings.Measure = measure;
        settings.Transient = 200;
        settings.Steps = 300;
        std::vector<double> expected;
        // One measurer takes all the points in turn, while the sweep cuts them into chunks for its
        // workers. The two agree only if a point's value does not depend on the points measured
        // before it.
        PlaneMeasurer measurer(model, settings);
        // Rows are the outer loop, so a point stands at k = (row - 3) * 26 + (column - 5). The
        // values come from the whole ranges, because a tile has to hit the same grid points as the
        // full plane.
        for (std::size_t row = x.First; row < x.End; ++row)
            for (std::size_t column = r.First; column < r.End; ++column)
                expected.push_back(measurer.AtPoint(r.Target, wholeR.ValueAt(column), x.Target,
                                                    wholeX.ValueAt(row)));

        for (const unsigned threads : {1u, 4u}) {
            for (const bool ring : {false, true}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(measure) << " threads "
                                                << threads << (ring ? " ring" : " held"));
                PlaneSweep sweep(model, r, x, settings, ring);
                ASSERT_EQ(sweep.Count(), expected.size());
                std::vector<double> delivered;
                Deliveries deliveries;
                const DeliverChunk take = deliveries.Taker();
                SweepControl control;
                control.Threads = threads;
                const SweepOutcome outcome = sweep.Run(control, [&](const SweepChunk& chunk) {
                    for (std::size_t k = chunk.First; k < chunk.End; ++k) {
                        // k counts from the tile's first point, not the grid's: for k = 30 the
                        // column is 5 + 30 % 26 = 9 and the row 3 + 30 / 26 = 4.
                        EXPECT_EQ(sweep.XAt(k), wholeR.ValueAt(r.First + k % 26));
                        EXPECT_EQ(sweep.YAt(k), wholeX.ValueAt(x.First + k / 26));
                        // Offset is the place of the chunk's first point in Values. The values are
                        // copied out during the delivery because a ring smaller than the plane
                        // uses its places again for later chunks.
                        delivered.push_back(sweep.Values[chunk.Offset + (k - chunk.First)]);
                    }
                    return take(chunk);
                });
                EXPECT_EQ(outcome.Delivered, expected.size());
                EXPECT_FALSE(outcome.OutOfMemory);
                EXPECT_TRUE(deliveries.InOrder);
                // With a single chunk the check of the order would prove nothing.
                EXPECT_GT(deliveries.Chunks.size(), 1u);
                ASSERT_EQ(delivered.size(), expected.size());
                for (std::size_t k = 0; k < expected.size(); ++k)
                    EXPECT_TRUE(SameBits(delivered[k], expected[k]))
                        << k << ": " << delivered[k] << " against " << expected[k];
                // A ring holds the chunks in work, not the plane.
                if (ring && threads == 1) {
                    EXPECT_LT(sweep.Values.size(), expected.size());
                }
                if (!ring) {
                    EXPECT_EQ(sweep.Values.size(), expected.size());
                }
            }
        }
    }
}

TEST(Sweeps, AWindowOfAnOrbitDiagramIsItsPointsOneByOne) {
    test::LoadedModel logistic = test::Logistic("2");
    FormulaSystem& model = *logistic.Model;
    VaryRange r = VaryRange::Whole(*FindValueTarget(model, "r"), 2.8, 4.0, 300);
    r.First = 40;
    r.End = 260;
    const OrbitSettings settings{100, 16};
    // 220 points with 16 places each. The places start at 0 and whole vectors are compared below,
    // so a place that OrbitOfPoint leaves unwritten must be 0 in the sweep too.
    std::vector<float> expected(r.Points() * settings.Record, 0.0f);
    std::vector<uint32_t> counts(r.Points());
    for (std::size_t k = 0; k < r.Points(); ++k)
        counts[k] = OrbitOfPoint(model, r.Target, r.ValueAt(r.First + k), 1, settings.Transient,
                                 settings.Record, expected.data() + k * settings.Record);
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        OrbitSweep sweep(model, r, 1, settings);
        Deliveries deliveries;
        SweepControl control;
        control.Threads = threads;
        EXPECT_EQ(sweep.Run(control, deliveries.Taker()).Delivered, r.Points());
        EXPECT_TRUE(deliveries.InOrder);
        EXPECT_EQ(deliveries.End, r.Points());
        EXPECT_EQ(sweep.Counts, counts);
        // Floats are compared with ==, so a NaN in an orbit would fail here even if both sides had
        // it, unlike in the tests that use SameBits.
        EXPECT_EQ(sweep.Values, expected);
    }
}

TEST(Sweeps, ASweepOfExponentsIsItsPointsOneByOne) {
    test::LoadedModel henon = test::Henon();
    FormulaSystem& model = *henon.Model;
    const VaryRange a = VaryRange::Whole(*FindValueTarget(model, "a"), 1.0, 1.4, 24);
    LyapunovSettings settings;
    settings.Transient = 100;
    settings.Steps = 2000;
    // The same 2 as in the estimator's constructor and in the stride of expected, where the
    // exponents of point k stand at 2k and 2k + 1.
    settings.Directions = 2;
    LyapunovEstimator estimator(model, 2);
    std::vector<double> expected(a.Points() * 2);
    for (std::size_t k = 0; k < a.Points(); ++k)
        LyapunovOfPoint(estimator, model, settings, a.Target, a.ValueAt(k),
                        expected.data() + 2 * k);
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        ExponentSweep sweep(model, a, settings);
        EXPECT_EQ(sweep.Directions, 2u);
        SweepControl control;
        control.Threads = threads;
        EXPECT_EQ(sweep.Run(control, [](const SweepChunk&) { return true; }).Delivered, a.Points());
        ASSERT_EQ(sweep.Values.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_TRUE(SameBits(sweep.Values[k], expected[k])) << k;
    }
    // The exponents without a sweep are the estimator's from the model's state.
    model.ResetToInitialState();
    // The estimate works on from the state the model is in, and the loop over expected used this
    // same model, hence the reset first.
    const RunExponents run = ExponentsOfRun(model, settings);
    EXPECT_EQ(run.Values.size(), 2u);
    EXPECT_EQ(run.Estimate.Steps, 2000u);
    EXPECT_FALSE(run.Estimate.Stopped);
}

TEST(Sweeps, AStopDeliversNothingMore) {
    test::LoadedModel logistic = test::Logistic("2");
    FormulaSystem& model = *logistic.Model;
    // The range has to fill more than one chunk: the last check below needs the first chunk to end
    // before point 4000.
    const VaryRange r = VaryRange::Whole(*FindValueTarget(model, "r"), 2.8, 4.0, 4000);
    const OrbitSettings settings{100, 4};

    // A stop flag set before the sweep: no point is delivered.
    std::atomic<bool> stop = true;
    OrbitSweep stopped(model, r, 1, settings);
    SweepControl control;
    control.Threads = 2;
    control.Stop = &stop;
    std::size_t deliveries = 0;
    EXPECT_EQ(stopped
                  .Run(control,
                       [&](const SweepChunk&) {
                           ++deliveries;
                           return true;
                       })
                  .Delivered,
              0u);
    // Delivered alone would not show this: it is also 0 when a chunk was handed over and refused,
    // as in the next sweep.
    EXPECT_EQ(deliveries, 0u);

    // A delivery that says no ends the sweep after its chunk.
    OrbitSweep refused(model, r, 1, settings);
    // The flag is still true and control is used again; left in place it would end this sweep
    // before a chunk came.
    control.Stop = nullptr;
    std::size_t firstEnd = 0;
    // Unlike WorkQueue::Run, which counts the chunk whose delivery said false, the sweep leaves it
    // out of Delivered. firstEnd shows that a chunk did come.
    const SweepOutcome outcome = refused.Run(control, [&](const SweepChunk& chunk) {
        firstEnd = chunk.End;
        return false;
    });
    // Nothing was delivered: the one chunk handed over was refused.
    EXPECT_EQ(outcome.Delivered, 0u);
    EXPECT_GT(firstEnd, 0u);
    EXPECT_LT(firstEnd, r.Points());
}

TEST(SweepChecks, TheRefusalsOfASweep) {
    struct Case {
        double From;
        double To;
        int64_t Count;
        VaryFault Fault;
        const char* Refusal;
    };
    // The rows also fix which fault wins: 2.0, 1.0 with -4 breaks two rules and is reported for
    // its count. NaN must land in FromNotBelowTo although no ordering comparison with it is true,
    // so the rule has to demand From < To rather than reject From >= To.
    const Case cases[] = {
        {1.0, 2.0, 5, VaryFault::None, ""},
        {2.0, 2.0, 1, VaryFault::None, ""},
        {1.0, 2.0, 268435456, VaryFault::None, ""},
        {1.0, 2.0, 0, VaryFault::CountBelowOne, "--vary: COUNT must be at least 1, not 0 in 'T'"},
        {2.0, 1.0, -4, VaryFault::CountBelowOne, "--vary: COUNT must be at least 1, not -4 in 'T'"},
        {2.0, 1.0, 5, VaryFault::FromNotBelowTo,
         "--vary: FROM must be below TO, unless FROM = TO with COUNT 1, in 'T'"},
        {2.0, 2.0, 3, VaryFault::FromNotBelowTo,
         "--vary: FROM must be below TO, unless FROM = TO with COUNT 1, in 'T'"},
        {NAN, 2.0, 3, VaryFault::FromNotBelowTo,
         "--vary: FROM must be below TO, unless FROM = TO with COUNT 1, in 'T'"},
        {1.0, 2.0, 268435457, VaryFault::CountAboveMost,
         "--vary: COUNT must be at most 268435456 in 'T'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Refusal);
        const VaryFault fault = CheckVaryValues(c.From, c.To, c.Count, MostValues);
        EXPECT_EQ(fault, c.Fault);
        EXPECT_EQ(VaryRefusal(fault, "T", c.Count, MostValues), c.Refusal);
    }

    struct SizeCase {
        SweepResult Sweep;
        uint64_t Count;
        uint64_t Each;
        const char* Refusal;
    };
    // The pairs stand on both sides of the limit, which is itself allowed: 1342177 x 200 =
    // 268435400 fits, 1342178 x 200 = 268435600 does not, and 16384 x 16384 is 268435456 exactly.
    const SizeCase sizes[] = {
        {SweepResult::Orbit, 1342177, 200, ""},
        {SweepResult::Orbit, 1342178, 200, "orbit: COUNT x --record is more than 268435456 values"},
        {SweepResult::Plane, 16384, 16384, ""},
        {SweepResult::Plane, 16385, 16384, "plane: COUNT1 x COUNT2 is more than 268435456 points"},
        {SweepResult::Lyapunov, 134217728, 2, ""},
        {SweepResult::Lyapunov, 134217729, 2,
         "lyapunov: COUNT x exponents is more than 268435456 values"},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.Refusal);
        EXPECT_EQ(ResultRefusal(c.Sweep, c.Count, c.Each, MostValues), c.Refusal);
    }
    // The rule counts without overflow, up to the Python module's limit.
    EXPECT_TRUE(ResultFits(0, ~uint64_t{0}, MostCountable));
    EXPECT_TRUE(ResultFits(uint64_t{1} << 24, uint64_t{1} << 24, MostCountable));
    EXPECT_FALSE(ResultFits((uint64_t{1} << 24) + 1, uint64_t{1} << 24, MostCountable));
    // The product is 2^93, which wraps to 0 in 64 bits, so a plain multiplication would let it
    // pass.
    EXPECT_FALSE(ResultFits(uint64_t{1} << 62, uint64_t{1} << 31, MostCountable));
}

} // namespace
} // namespace zorv
