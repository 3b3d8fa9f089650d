// The points of a sweep over the lanes of native code against the same points one by one with
// the reference evaluation: the same counts and the same bits, for every lane width and thread
// count, whole and in a ring, in both precisions, on the examples' models and on random ones
// whose points become undefined at different steps.

#include "analysis/Sweeps.h"
#include "model/EngineSelection.h"
#include "model/PointLaneCode.h"
#include "model/PointTangentCode.h"

#include "FamilyModels.h"
#include "RandomModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zorv {
namespace {

#if ZORV_HAS_NATIVE

template <typename Real> bool SameBits(const std::vector<Real>& a, const std::vector<Real>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Real)) == 0);
}

struct Engine {
    const char* Name;
    EngineKind Kind;
    NativeOptions Native;
    unsigned Threads;
    bool Ring = false; // results taken from the deliveries of a sweep in a ring
};

// The reference first: every other engine is compared with it.
const std::vector<Engine>& Engines() {
    static const std::vector<Engine> engines = {
        {"reference", EngineKind::Reference, {}, 1},
        {"jit scalar", EngineKind::Jit, {1, 1, -1}, 1},
        {"jit widest", EngineKind::Jit, {0, 1, -1}, 1},
        {"jit sse2, 3 threads", EngineKind::Jit, {4, 1, -1}, 3},
        {"jit widest, 4 threads, in a ring", EngineKind::Jit, {0, 1, -1}, 4, true},
    };
    return engines;
}

struct OrbitResult {
    std::vector<uint32_t> Counts;
    std::vector<float> Values;
    std::vector<double> Doubles;
};

OrbitResult OrbitsWith(FormulaSystem& model, const Engine& engine, const VaryRange& range,
                       const std::vector<int16_t>& vars, const OrbitSettings& settings) {
    model.SelectEngine(engine.Kind, engine.Native);
    OrbitSweep sweep(model, range, vars, settings, engine.Ring);
    SweepControl control;
    control.Threads = engine.Threads;
    OrbitResult result;
    const std::size_t each = settings.Record * vars.size();
    const auto take = [&](const SweepChunk& chunk) {
        for (std::size_t k = chunk.First; k < chunk.End; ++k) {
            const std::size_t at = chunk.Offset + (k - chunk.First);
            // The values recorded (a slot of a ring keeps an earlier point's beyond them).
            const std::size_t recorded = sweep.Counts[at] * vars.size();
            result.Counts.push_back(sweep.Counts[at]);
            result.Values.insert(result.Values.end(), sweep.Values.begin() + at * each,
                                 sweep.Values.begin() + at * each + recorded);
            if (!sweep.DoubleValues.empty())
                result.Doubles.insert(result.Doubles.end(), sweep.DoubleValues.begin() + at * each,
                                      sweep.DoubleValues.begin() + at * each + recorded);
        }
        return true;
    };
    EXPECT_EQ(sweep.Run(control, take).Delivered, sweep.Points());
    return result;
}

// The orbits of every engine are those of the reference; with lanes is whether the model's
// widest lanes take its points.
void ExpectSameOrbits(FormulaSystem& model, const VaryRange& range,
                      const std::vector<int16_t>& vars, const OrbitSettings& settings,
                      const std::string& what) {
    const OrbitResult expected = OrbitsWith(model, Engines().front(), range, vars, settings);
    for (std::size_t e = 1; e < Engines().size(); ++e) {
        const OrbitResult actual = OrbitsWith(model, Engines()[e], range, vars, settings);
        EXPECT_EQ(actual.Counts, expected.Counts) << what << ", " << Engines()[e].Name;
        EXPECT_TRUE(SameBits(actual.Values, expected.Values)) << what << ", " << Engines()[e].Name;
        EXPECT_TRUE(SameBits(actual.Doubles, expected.Doubles))
            << what << ", " << Engines()[e].Name;
    }
}

std::vector<double> PlaneWith(FormulaSystem& model, const Engine& engine, const VaryRange& x,
                              const VaryRange& y, const PlaneSettings& settings) {
    model.SelectEngine(engine.Kind, engine.Native);
    PlaneSweep sweep(model, x, y, settings, engine.Ring);
    SweepControl control;
    control.Threads = engine.Threads;
    std::vector<double> values;
    const auto take = [&](const SweepChunk& chunk) {
        values.insert(values.end(), sweep.Values.begin() + chunk.Offset,
                      sweep.Values.begin() + chunk.Offset + (chunk.End - chunk.First));
        return true;
    };
    EXPECT_EQ(sweep.Run(control, take).Delivered, sweep.Count());
    return values;
}

const char* MeasureName(PlaneMeasure measure) {
    return measure == PlaneMeasure::Period   ? "period"
           : measure == PlaneMeasure::Escape ? "escape"
                                             : "lyapunov";
}

// The periods, escapes and exponents of every engine are those of the reference.
void ExpectSamePlanes(FormulaSystem& model, const VaryRange& x, const VaryRange& y,
                      PlaneSettings settings, const std::string& what) {
    for (const PlaneMeasure measure :
         {PlaneMeasure::Period, PlaneMeasure::Escape, PlaneMeasure::Lyapunov}) {
        settings.Measure = measure;
        const std::vector<double> expected = PlaneWith(model, Engines().front(), x, y, settings);
        for (std::size_t e = 1; e < Engines().size(); ++e) {
            EXPECT_TRUE(SameBits(PlaneWith(model, Engines()[e], x, y, settings), expected))
                << what << ", " << Engines()[e].Name << ", " << MeasureName(measure);
        }
    }
}

// Every start's finding: its kind, period, points and keys.
struct BasinResult {
    std::vector<int> Kinds;
    std::vector<int32_t> Periods;
    std::vector<double> Points;
    std::vector<uint64_t> Keys;
};

BasinResult BasinsWith(FormulaSystem& model, const Engine& engine,
                       const std::vector<VaryRange>& starts, const BasinSettings& settings) {
    model.SelectEngine(engine.Kind, engine.Native);
    BasinSweep sweep(model, starts, settings, engine.Ring);
    SweepControl control;
    control.Threads = engine.Threads;
    BasinResult result;
    const auto take = [&](const SweepChunk& chunk) {
        for (std::size_t k = chunk.First; k < chunk.End; ++k) {
            const BasinFinding finding = sweep.Finding(chunk.Offset + (k - chunk.First));
            result.Kinds.push_back(static_cast<int>(finding.Kind));
            result.Periods.push_back(finding.Period);
            // Only a cycle and a recurrent orbit have points (a slot of a ring keeps what an
            // earlier start left there otherwise).
            if (finding.Kind == BasinKind::Cycle || finding.Kind == BasinKind::Recurrent)
                result.Points.insert(result.Points.end(), finding.Points.begin(),
                                     finding.Points.end());
            result.Keys.insert(result.Keys.end(), finding.Keys.begin(), finding.Keys.end());
        }
        return true;
    };
    EXPECT_EQ(sweep.Run(control, take).Delivered, sweep.Count());
    return result;
}

void ExpectSameBasins(FormulaSystem& model, const std::vector<VaryRange>& starts,
                      const BasinSettings& settings, const std::string& what) {
    const BasinResult expected = BasinsWith(model, Engines().front(), starts, settings);
    for (std::size_t e = 1; e < Engines().size(); ++e) {
        const BasinResult actual = BasinsWith(model, Engines()[e], starts, settings);
        const std::string name = what + ", " + Engines()[e].Name;
        EXPECT_EQ(actual.Kinds, expected.Kinds) << name;
        EXPECT_EQ(actual.Periods, expected.Periods) << name;
        EXPECT_TRUE(SameBits(actual.Points, expected.Points)) << name;
        EXPECT_EQ(actual.Keys, expected.Keys) << name;
    }
}

TEST(PointLanes, AreMadeForNativeCodeOverLanesOnly) {
    test::LoadedModel logistic = test::Logistic("3.5");
    FormulaSystem& model = *logistic.Model;
    // A small model takes two registers of the engine's lanes (8 floats with AVX2, 4
    // otherwise; points go over AVX2 registers at the most), a model with calls one.
    const int widest = std::min(ChoiceOf(*MakeNativeProgram(model, {0, 1, -1})).LaneWidth, 8);
    model.SelectEngine(EngineKind::Jit, {0, 1, -1});
    std::unique_ptr<PointLaneCode> code = MakePointLaneCode(model);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Width(), 2 * widest);
    model.SelectEngine(EngineKind::Jit, {4, 1, -1});
    ASSERT_TRUE(MakePointLaneCode(model));
    EXPECT_EQ(MakePointLaneCode(model)->Width(), 8);
    test::LoadedModel sine = test::LoadModel("dX/dt= r*sin(X);\n", {"X = 1", "r = 2"});
    sine.Model->SelectEngine(EngineKind::Jit, {0, 1, -1});
    ASSERT_TRUE(MakePointLaneCode(*sine.Model));
    EXPECT_EQ(MakePointLaneCode(*sine.Model)->Width(), widest);
    model.SelectEngine(EngineKind::Jit, {1, 1, -1});
    EXPECT_FALSE(MakePointLaneCode(model));
    model.SelectEngine(EngineKind::Compiled);
    EXPECT_FALSE(MakePointLaneCode(model));

    // A formula that always fails (here: of a constant the model lacks) leaves the points to
    // the engine.
    test::LoadedModel missing = test::LoadModel("dX/dt= r*X;\n", {"X = 1", "r = 2"});
    missing.Model->Formulas[1].Clear();
    missing.Model->SelectEngine(EngineKind::Jit, {0, 1, -1});
    EXPECT_FALSE(MakePointLaneCode(*missing.Model));
}

// A group's runs stop after the iteration in which a formula fails in an active lane, which
// Failed names; a lane left out of Active fails unseen. Lane l divides by zero at t = 3 + l.
TEST(PointLanes, AGroupStopsWhereAnActiveLaneFails) {
    test::LoadedModel loaded = test::LoadModel("dX/dt= X + 1/(c - t);\n", {"X = 0", "c = 3"});
    FormulaSystem& model = *loaded.Model;
    model.SelectEngine(EngineKind::Jit, {0, 1, -1});
    const std::unique_ptr<PointLaneCode> code = MakePointLaneCode(model);
    ASSERT_TRUE(code);
    const int width = code->Width();
    PointLaneGroup group = code->MakeGroup();
    for (int lane = 0; lane < width; ++lane) {
        model.SetConstValue(1, 3 + lane);
        model.ResetToInitialState();
        code->Load(group, lane, model);
    }
    EXPECT_EQ(group.Active, (1u << width) - 1);
    EXPECT_EQ(code->Advance(group, 100), 3u);
    EXPECT_EQ(group.Failed, 1u);
    EXPECT_EQ(group.Counter, 3);
    // The states before the failing iteration: 1/2 + 1/1, and 1/3 + 1/2.
    EXPECT_EQ(code->Value(group, 0, 1, true), 1.5);
    EXPECT_EQ(code->Value(group, 1, 1, true), 1.0f / 3 + 1.0f / 2);
    group.Active &= ~1u;
    EXPECT_EQ(code->Advance(group, 100), 1u);
    EXPECT_EQ(group.Failed, 2u);
    group.Active = 1u << (width - 1);
    EXPECT_EQ(code->Advance(group, 100), static_cast<uint32_t>(width - 2));
    EXPECT_EQ(group.Failed, 1u << (width - 1));
    EXPECT_EQ(group.Counter, 2 + width);
    // The point's own run from the state before goes on as the lane would have.
    code->Resume(group, width - 1, model, true);
    model.SetConstValue(1, 2 + width);
    model.Step();
    EXPECT_EQ(model.BufferCount, 1);
    EXPECT_EQ(model.StepCounter, 2 + width);
    EXPECT_EQ(model.Undefined[1], 1);
    EXPECT_EQ(code->Advance(group, 0), 0u);
}

// The step counter runs on modulo 2^32 as the engine's does, and t is its float.
TEST(PointLanes, TheTimeOfALaneIsTheEnginesNearTheCounterEnd) {
    test::LoadedModel loaded = test::LoadModel("dX/dt= t + X*0.5;\n", {"X = 1"});
    FormulaSystem& model = *loaded.Model;
    model.StartStep = 2147483645;
    model.SelectEngine(EngineKind::Jit, {0, 1, -1});
    const std::unique_ptr<PointLaneCode> code = MakePointLaneCode(model);
    ASSERT_TRUE(code);
    PointLaneGroup group = code->MakeGroup();
    model.ResetToInitialState();
    for (int lane = 0; lane < code->Width(); ++lane)
        code->Load(group, lane, model);
    EXPECT_EQ(code->Advance(group, 7), 7u);
    EXPECT_EQ(group.Counter, FormulaSystem::StepsAfter(2147483645, 7));
    model.Step();
    EXPECT_EQ(model.BufferCount, 10);
    EXPECT_EQ(code->Value(group, code->Width() - 1, 1), model.Buffers[7][1]);
}

TEST(PointLanes, OrbitDiagramsOfTheExamplesAreThoseOfTheReference) {
    const OrbitSettings settings{30, 40};
    test::LoadedModel logistic = test::Logistic("3.5");
    test::LoadedModel henon = test::Henon();
    // Y stays defined while X, read by nothing, becomes undefined at t = 3.
    test::LoadedModel undefined =
        test::LoadModel("dX/dt= 1/(3 - t);\ndY/dt= 0.5*Y + 1;\n", {"X = 0", "Y = 0"});
    OrbitSettings starts = settings;
    starts.Starts = 3;
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "double" : "single");
        const auto in = [wide](const test::LoadedModel& loaded) {
            return wide ? test::InDouble(*loaded.Model) : loaded.Model->Copy();
        };
        // r beyond 4: points escape at different steps, in the transient and in the records.
        std::unique_ptr<FormulaSystem> model = in(logistic);
        ExpectSameOrbits(*model, VaryRange::Whole(*FindValueTarget(*model, "r"), 3.4, 4.3, 61), {1},
                         settings, "logistic");
        model = in(henon);
        ExpectSameOrbits(*model, VaryRange::Whole(*FindValueTarget(*model, "a"), 1.0, 1.6, 23),
                         {2, 1}, starts, "henon");
        model = in(undefined);
        ExpectSameOrbits(*model, VaryRange::Whole(*FindValueTarget(*model, "Y"), -2, 2, 13), {2},
                         settings, "undefined");
    }
}

TEST(PointLanes, BasinsOfHenonAreThoseOfTheReference) {
    test::LoadedModel henon = test::Henon();
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "double" : "single");
        std::unique_ptr<FormulaSystem> model =
            wide ? test::InDouble(*henon.Model) : henon.Model->Copy();
        const std::vector<VaryRange> starts = {
            VaryRange::Whole(*FindValueTarget(*model, "X"), -1.5, 1.5, 17),
            VaryRange::Whole(*FindValueTarget(*model, "Y"), -0.5, 0.5, 9)};
        // Lanes for most of the run, for a few of its iterations, and for none.
        for (const BasinSettings& settings :
             {BasinSettings{200, 300, 16, 1e-5, 64}, BasinSettings{10, 40, 8, 1e-5, 64},
              BasinSettings{2, 3, 8, 1e-5, 64}}) {
            SCOPED_TRACE(settings.Transient);
            ExpectSameBasins(*model, starts, settings, "henon");
        }
    }
}

TEST(PointLanes, PeriodAndEscapePlanesOfHenonAreThoseOfTheReference) {
    test::LoadedModel henon = test::Henon();
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "double" : "single");
        std::unique_ptr<FormulaSystem> model =
            wide ? test::InDouble(*henon.Model) : henon.Model->Copy();
        // Periods of 1, 2, 4 and more, chaos, and escapes at many steps; no iteration at all
        // and fewer than the ring holds.
        const VaryRange a = VaryRange::Whole(*FindValueTarget(*model, "a"), 0.2, 1.6, 29);
        const VaryRange b = VaryRange::Whole(*FindValueTarget(*model, "b"), -0.4, 0.5, 11);
        for (const PlaneSettings& settings :
             {PlaneSettings{PlaneMeasure::Period, 40, 160, 16, 1e-5},
              PlaneSettings{PlaneMeasure::Period, 0, 5, 16, 1e-5},
              PlaneSettings{PlaneMeasure::Period, 0, 0, 4, 1e-5}}) {
            SCOPED_TRACE(settings.Steps);
            ExpectSamePlanes(*model, a, b, settings, "henon");
        }
    }
}

TEST(PointLanes, OrbitsPlanesAndBasinsOfRandomModelsAreThoseOfTheReference) {
    test::RandomModels random(20270104);
    int overLanes = 0;
    int tangentsOverLanes = 0;
    for (int m = 0; m < 24; ++m) {
        test::ModelRecipe recipe = random.NextRecipe();
        if (recipe.VarCount > 40)
            recipe = random.Stable(3);
        for (const Precision precision : {Precision::Single, Precision::Double}) {
            std::unique_ptr<FormulaSystem> model = test::BuildRecipe(recipe, precision);
            const std::string what = recipe.Family + " model " + std::to_string(m) + " in " +
                                     (model->IsDouble() ? "double" : "single") + "\n" +
                                     test::ModelText(*model);
            const ValueTarget target = model->ConstCount > 0
                                           ? ValueTarget{ValueTarget::Kind::Constant, 1}
                                           : ValueTarget{ValueTarget::Kind::StartValue, 1};
            const VaryRange range = VaryRange::Whole(target, -1.7, 2.3, 19);
            const OrbitSettings settings{static_cast<uint64_t>(m % 3 * 9), 25};
            ExpectSameOrbits(*model, range, {1}, settings, what);
            std::vector<int16_t> every;
            for (int16_t v = model->VarCount; v >= 1; --v)
                every.push_back(v);
            OrbitSettings starts = settings;
            starts.Starts = 2;
            ExpectSameOrbits(*model, range, every, starts, what + " (every variable, 2 starts)");
            const ValueTarget other =
                model->VarCount > 1 ? ValueTarget{ValueTarget::Kind::StartValue, 2} : target;
            ExpectSamePlanes(*model, range, VaryRange::Whole(other, 1.9, -0.8, 5),
                             {PlaneMeasure::Period, settings.Transient, 30, 8, 1e-5}, what);
            ExpectSameBasins(*model,
                             {VaryRange::Whole({ValueTarget::Kind::StartValue, 1}, -1.7, 2.3, 19)},
                             {settings.Transient + 20, 30, 6, 1e-5, 16}, what);
            model->SelectEngine(EngineKind::Jit, {0, 1, -1});
            const std::unique_ptr<PointLaneCode> code = MakePointLaneCode(*model);
            overLanes += code != nullptr;
            tangentsOverLanes += code && MakePointTangentCode(*model, code->Width()) != nullptr;
        }
    }
    // The models of odd items and without formulas run point by point; the exponents of the
    // others go over lanes too, functions and powers of any exponent included, but for those
    // whose formulas always fail.
    EXPECT_EQ(overLanes, 40);
    EXPECT_EQ(tangentsOverLanes, 38);
}

// Exponents whose trajectory and tangent go over lanes together: the same bits as the reference
// point by point, also where points escape, or their derivatives fail, at different steps, in
// the transient and after it, with no transient, and with no iteration averaged.
TEST(PointLanes, LyapunovPlanesOfHenonAreThoseOfTheReference) {
    test::LoadedModel henon = test::Henon();
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "double" : "single");
        std::unique_ptr<FormulaSystem> model =
            wide ? test::InDouble(*henon.Model) : henon.Model->Copy();
        model->SelectEngine(EngineKind::Jit, {0, 1, -1});
        const std::unique_ptr<PointLaneCode> code = MakePointLaneCode(*model);
        ASSERT_TRUE(code);
        EXPECT_TRUE(MakePointTangentCode(*model, code->Width()));
        const VaryRange a = VaryRange::Whole(*FindValueTarget(*model, "a"), 0.2, 1.6, 29);
        const VaryRange b = VaryRange::Whole(*FindValueTarget(*model, "b"), -0.4, 0.5, 11);
        for (const PlaneSettings& settings :
             {PlaneSettings{PlaneMeasure::Lyapunov, 40, 300, 16, 1e-5},
              PlaneSettings{PlaneMeasure::Lyapunov, 0, 200, 16, 1e-5},
              PlaneSettings{PlaneMeasure::Lyapunov, 30, 0, 16, 1e-5},
              PlaneSettings{PlaneMeasure::Lyapunov, 0, 0, 16, 1e-5}}) {
            SCOPED_TRACE(settings.Transient + settings.Steps);
            const std::vector<double> expected =
                PlaneWith(*model, Engines().front(), a, b, settings);
            for (std::size_t e = 1; e < Engines().size(); ++e)
                EXPECT_TRUE(SameBits(PlaneWith(*model, Engines()[e], a, b, settings), expected))
                    << Engines()[e].Name;
        }
    }
}

// The estimator of one variable multiplies by its whole Jacobian: so do the lanes. r beyond 4
// escapes; the fixed points below 3 shrink the vector far from length 1.
TEST(PointLanes, LyapunovPlanesOfTheLogisticMapAreThoseOfTheReference) {
    test::LoadedModel logistic = test::Logistic("2");
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "double" : "single");
        std::unique_ptr<FormulaSystem> model =
            wide ? test::InDouble(*logistic.Model) : logistic.Model->Copy();
        const VaryRange r = VaryRange::Whole(*FindValueTarget(*model, "r"), 2.5, 4.2, 37);
        const VaryRange x = VaryRange::Whole(*FindValueTarget(*model, "X"), 0.1, 0.9, 13);
        for (const PlaneSettings& settings :
             {PlaneSettings{PlaneMeasure::Lyapunov, 200, 300, 16, 1e-5},
              PlaneSettings{PlaneMeasure::Lyapunov, 0, 2, 16, 1e-5}}) {
            SCOPED_TRACE(settings.Transient + settings.Steps);
            const std::vector<double> expected =
                PlaneWith(*model, Engines().front(), r, x, settings);
            for (std::size_t e = 1; e < Engines().size(); ++e)
                EXPECT_TRUE(SameBits(PlaneWith(*model, Engines()[e], r, x, settings), expected))
                    << Engines()[e].Name;
        }
    }
}

// The exponents of every engine are those of the reference, and the model's points go over lanes.
void ExpectSameLyapunovPlanes(FormulaSystem& model, const VaryRange& x, const VaryRange& y,
                              const std::vector<PlaneSettings>& settings) {
    model.SelectEngine(EngineKind::Jit, {0, 1, -1});
    const std::unique_ptr<PointLaneCode> code = MakePointLaneCode(model);
    ASSERT_TRUE(code);
    EXPECT_TRUE(MakePointTangentCode(model, code->Width()));
    for (const PlaneSettings& each : settings) {
        SCOPED_TRACE(each.Transient + each.Steps);
        const std::vector<double> expected = PlaneWith(model, Engines().front(), x, y, each);
        for (std::size_t e = 1; e < Engines().size(); ++e)
            EXPECT_TRUE(SameBits(PlaneWith(model, Engines()[e], x, y, each), expected))
                << Engines()[e].Name;
    }
}

// The Ikeda map, whose derivatives call Cos and Sin: over lanes with the reference's bits.
TEST(PointLanes, LyapunovPlanesOfTheIkedaMapAreThoseOfTheReference) {
    const std::string angle = "(0.4 - 6/(1 + X*X + Y*Y))";
    for (const Precision precision : {Precision::Single, Precision::Double}) {
        SCOPED_TRACE(precision == Precision::Double ? "double" : "single");
        test::LoadedModel ikeda =
            test::LoadModel("dX/dt= 1 + u*(X*Cos" + angle + " - Y*Sin" + angle + ");\n" +
                                "dY/dt= u*(X*Sin" + angle + " + Y*Cos" + angle + ");\n",
                            {"X = 0.1", "Y = 0.1", "u = 0.9"}, precision);
        ASSERT_TRUE(ikeda.Model);
        const VaryRange u = VaryRange::Whole(*FindValueTarget(*ikeda.Model, "u"), 0.3, 1.1, 23);
        const VaryRange x = VaryRange::Whole(*FindValueTarget(*ikeda.Model, "X"), -2.0, 3.0, 7);
        ExpectSameLyapunovPlanes(*ikeda.Model, u, x,
                                 {{PlaneMeasure::Lyapunov, 50, 300, 16, 1e-5},
                                  {PlaneMeasure::Lyapunov, 0, 3, 16, 1e-5}});
    }
}

// Points that leave a function's domain, or a power's, at different steps: beyond r = 4 the
// logistic map leaves 0..1 after a number of steps that depends on r and the start (then its
// Arcsin, or its Sqrt, or its Ln fails), or on its way to infinity a power's product fails.
// The exponent of X^k is a constant, of X^(2*Y) a variable.
TEST(PointLanes, LyapunovPlanesOfPointsFailingInCallsAreThoseOfTheReference) {
    struct Case {
        const char* Formulas;
        std::vector<std::string> Values;
        const char* Second; // the plane's other value
        double From, To;
    };
    const std::vector<Case> cases = {
        {"dX/dt= r*X*(1 - X) + 0.001*Arcsin(X);\n", {"X = 0.2", "r = 3.5"}, "X", 0.05, 0.9},
        {"dX/dt= r*X*(1 - X) + 0.01*Sqrt(X);\n", {"X = 0.2", "r = 3.5"}, "X", 0.05, 0.9},
        {"dX/dt= r*X*(1 - X) + 0.01*Ln(X + 0.5);\n", {"X = 0.2", "r = 3.5"}, "X", 0.05, 0.9},
        {"dX/dt= r*X*(1 - X) + 0.01*Exp(X*X);\n", {"X = 0.2", "r = 3.5"}, "X", 0.05, 0.9},
        {"dX/dt= r*X*(1 - X^k);\n", {"X = 0.2", "r = 3.5", "k = 1"}, "k", 0.5, 2.5},
        {"dX/dt= r*X*(1 - X) + 0.01*Tan(X) + 0.001*X^(2*Y);\ndY/dt= 0.5*Y + Arctan(X);\n",
         {"X = 0.2", "Y = 1", "r = 3.5"},
         "X",
         0.05,
         0.9},
    };
    for (const Case& c : cases) {
        for (const Precision precision : {Precision::Single, Precision::Double}) {
            SCOPED_TRACE(std::string(c.Formulas) +
                         (precision == Precision::Double ? " double" : " single"));
            test::LoadedModel loaded = test::LoadModel(c.Formulas, c.Values, precision);
            ASSERT_TRUE(loaded.Model);
            FormulaSystem& model = *loaded.Model;
            const VaryRange r = VaryRange::Whole(*FindValueTarget(model, "r"), 3.6, 4.6, 41);
            const VaryRange y =
                VaryRange::Whole(*FindValueTarget(model, c.Second), c.From, c.To, 7);
            ExpectSameLyapunovPlanes(model, r, y,
                                     {{PlaneMeasure::Lyapunov, 20, 100, 16, 1e-5},
                                      {PlaneMeasure::Lyapunov, 0, 60, 16, 1e-5}});
        }
    }
}

// The exponents of random models against the reference's; gives how many of them (in either
// precision) go over lanes.
template <typename Recipes> int ExpectSameLyapunovPlanesOfRandomModels(Recipes next, int models) {
    int overLanes = 0;
    for (int m = 0; m < models; ++m) {
        const test::ModelRecipe recipe = next();
        for (const Precision precision : {Precision::Single, Precision::Double}) {
            std::unique_ptr<FormulaSystem> model = test::BuildRecipe(recipe, precision);
            const std::string what = recipe.Family + " model " + std::to_string(m) + " in " +
                                     (model->IsDouble() ? "double" : "single") + "\n" +
                                     test::ModelText(*model);
            const ValueTarget target = model->ConstCount > 0
                                           ? ValueTarget{ValueTarget::Kind::Constant, 1}
                                           : ValueTarget{ValueTarget::Kind::StartValue, 1};
            // One variable's estimator takes the whole Jacobian, which lanes take too.
            const ValueTarget other = model->VarCount > 1
                                          ? ValueTarget{ValueTarget::Kind::StartValue, 2}
                                          : ValueTarget{ValueTarget::Kind::StartValue, 1};
            const PlaneSettings settings{PlaneMeasure::Lyapunov, static_cast<uint64_t>(m % 3 * 7),
                                         40, 8, 1e-5};
            const VaryRange x = VaryRange::Whole(target, -1.7, 2.3, 19);
            const VaryRange y = VaryRange::Whole(other, 1.9, -0.8, 5);
            const std::vector<double> expected =
                PlaneWith(*model, Engines().front(), x, y, settings);
            for (std::size_t e = 1; e < Engines().size(); ++e)
                EXPECT_TRUE(SameBits(PlaneWith(*model, Engines()[e], x, y, settings), expected))
                    << what << ", " << Engines()[e].Name;
            model->SelectEngine(EngineKind::Jit, {0, 1, -1});
            const std::unique_ptr<PointLaneCode> code = MakePointLaneCode(*model);
            overLanes += code && MakePointTangentCode(*model, code->Width()) != nullptr;
        }
    }
    return overLanes;
}

TEST(PointLanes, LyapunovPlanesOfRandomArithmeticAreThoseOfTheReference) {
    test::RandomModels random(20270105);
    EXPECT_EQ(ExpectSameLyapunovPlanesOfRandomModels([&] { return random.Arithmetic(); }, 30), 60);
}

// Functions, and powers of any exponent, among the formulas: all of them over lanes but for
// the three whose formulas always fail (a NaN numeral, an exponent beyond the powers, an
// infinite numeral), which run point by point.
TEST(PointLanes, LyapunovPlanesOfRandomFormulasWithCallsAreThoseOfTheReference) {
    test::RandomModels random(20270108);
    EXPECT_EQ(ExpectSameLyapunovPlanesOfRandomModels([&] { return random.Wild(); }, 30), 54);
}

#endif

} // namespace
} // namespace zorv
