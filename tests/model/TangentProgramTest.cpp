// The compiled derivatives, and their native code (one formula at a time, and over lanes of 2
// and 4 doubles), against the interpreted ones, bit for bit: the same verdict, and where a call
// succeeds the same values, Jacobians and directional derivatives, on thousands of random
// models in both precisions, with the model's constants, a table of double constants, a seeded
// constant, undefined variables and stops; and the code for points side by side against the
// interpreter point by point.

#include "model/TangentProgram.h"
#include "model/EngineSelection.h"
#include "model/JacobianEvaluator.h"
#include "model/PointTangentCode.h"
#include "model/TangentOperations.h"

#include "RandomModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zorv {
namespace {

// The first entry whose bits differ, or -1.
long FirstDifference(const std::vector<double>& expected, const std::vector<double>& actual) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::bit_cast<uint64_t>(expected[i]) != std::bit_cast<uint64_t>(actual[i]))
            return static_cast<long>(i);
    }
    return -1;
}

struct Tally {
    int Calls = 0;
    int Defined = 0;
    int LaneFormulas = 0; // of the native code made
};

void CompareOneAt(JacobianEvaluator& compiled, JacobianEvaluator& interpreted,
                  const FormulaSystem& model, const std::vector<double>& state,
                  const std::vector<uint8_t>* undefined, double time, std::mt19937& random,
                  Tally& tally) {
    const auto n = static_cast<std::size_t>(model.VarCount);
    const uint8_t* flags = undefined != nullptr ? undefined->data() : nullptr;
    const std::string where = test::ModelText(model) + " at step " + std::to_string(time);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    // The Jacobian (compiled up to TangentProgram::MaxDirections variables).
    if (n <= 12) {
        std::vector<double> values[2] = {std::vector<double>(n), std::vector<double>(n)};
        // n x (n + 1) with a seeded constant.
        std::vector<double> matrix[2] = {std::vector<double>(n * (n + 1)),
                                         std::vector<double>(n * (n + 1))};
        const bool a =
            compiled.Evaluate(state.data(), flags, time, values[0].data(), matrix[0].data());
        const bool b =
            interpreted.Evaluate(state.data(), flags, time, values[1].data(), matrix[1].data());
        ASSERT_EQ(a, b) << where;
        ++tally.Calls;
        if (a) {
            ++tally.Defined;
            ASSERT_EQ(FirstDifference(values[1], values[0]), -1) << where;
            ASSERT_EQ(FirstDifference(matrix[1], matrix[0]), -1) << where;
        }
    }
    // Directional derivatives along 1..9 directions (9 takes the interpreter).
    for (int count : {1, 2, 3, 5, 8, 9}) {
        if (static_cast<std::size_t>(count) > n)
            break;
        const auto k = static_cast<std::size_t>(count);
        std::vector<double> directions(n * k);
        for (double& d : directions)
            d = uniform(random);
        if (count == 2)
            directions[0] = -0.0; // a zero of each sign along the way
        std::vector<double> values[2] = {std::vector<double>(n), std::vector<double>(n)};
        std::vector<double> products[2] = {std::vector<double>(n * k), std::vector<double>(n * k)};
        const bool a = compiled.EvaluateAlong(state.data(), flags, time, directions.data(), count,
                                              values[0].data(), products[0].data());
        const bool b = interpreted.EvaluateAlong(state.data(), flags, time, directions.data(),
                                                 count, values[1].data(), products[1].data());
        ASSERT_EQ(a, b) << where << " along " << count;
        ++tally.Calls;
        if (a) {
            ++tally.Defined;
            ASSERT_EQ(FirstDifference(values[1], values[0]), -1) << where << " along " << count;
            ASSERT_EQ(FirstDifference(products[1], products[0]), -1) << where << " along " << count;
        }
    }
}

using Evaluators = std::vector<std::unique_ptr<JacobianEvaluator>>;

// One call of the interpreter and of every other evaluator at state: the same verdict and the
// same bits.
void CompareAt(const Evaluators& others, JacobianEvaluator& interpreted, const FormulaSystem& model,
               const std::vector<double>& state, const std::vector<uint8_t>* undefined, double time,
               std::mt19937& random, Tally& tally) {
    for (const auto& other : others) {
        CompareOneAt(*other, interpreted, model, state, undefined, time, random, tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The lane widths of native code here: none without it, 4 only with AVX2.
std::vector<int> NativeWidths() {
    const int widest = WidestTangentLanes();
    if (widest == 0)
        return {};
    if (widest == 4)
        return {1, 2, 4};
    return {1, 2};
}

// The compiled program, and its native code at every lane width for one number of directions
// (a different one for each model) and for the whole Jacobian of a small model.
Evaluators MakeEvaluators(const FormulaSystem& model, int index, Tally& tally) {
    Evaluators made;
    made.push_back(std::make_unique<JacobianEvaluator>(model));
    const int n = model.VarCount;
    const int counts[] = {1, 2, 3, 5, 8};
    const int count = std::min(counts[index % 5], std::max(n, 1));
    std::vector<int> directionCounts = {count};
    if (n != count && n <= TangentProgram::MaxDirections)
        directionCounts.push_back(n);
    for (int width : NativeWidths()) {
        for (int directions : directionCounts) {
            auto native = std::make_unique<JacobianEvaluator>(model);
            EXPECT_TRUE(native->UseNativeCode(directions, width)) << test::ModelText(model);
            if (native->NativeCode() != nullptr)
                tally.LaneFormulas += native->NativeCode()->LaneFormulaCount();
            made.push_back(std::move(native));
        }
    }
    return made;
}

void CompareModel(FormulaSystem& model, int index, std::mt19937& random, Tally& tally) {
    const auto n = static_cast<std::size_t>(model.VarCount);
    Evaluators compiled = MakeEvaluators(model, index, tally);
    JacobianEvaluator interpreted(model);
    interpreted.UseCompiled(false);
    std::vector<double> state(n);
    // States along the model's trajectory, as the Lyapunov estimator meets them, and in double.
    for (int call = 0; call < 4; ++call) {
        for (std::size_t i = 0; i < n; ++i)
            state[i] = model.IsDouble() ? model.DoubleValues[i + 1] : model.Values[i + 1];
        const double time = static_cast<double>(model.StepCounter);
        CompareAt(compiled, interpreted, model, state, nullptr, time, random, tally);
        if (::testing::Test::HasFatalFailure())
            return;
        std::vector<uint8_t> undefined(model.Undefined.begin() + 1, model.Undefined.end());
        CompareAt(compiled, interpreted, model, state, &undefined, time, random, tally);
        if (::testing::Test::HasFatalFailure())
            return;
        model.Step();
    }
    // Constants from a table of doubles, and a seeded constant.
    if (model.ConstCount > 0) {
        std::vector<double> constants(model.ConstValues.size());
        for (std::size_t c = 1; c < constants.size(); ++c)
            constants[c] = static_cast<double>(model.ConstValues[c]) * (1.0 + 0x1p-30);
        for (const auto& each : compiled)
            each->ReadConstantsFrom(constants.data());
        interpreted.ReadConstantsFrom(constants.data());
        CompareAt(compiled, interpreted, model, state, nullptr, 3.0, random, tally);
        for (const auto& each : compiled)
            each->ReadConstantsFrom(nullptr);
        interpreted.ReadConstantsFrom(nullptr);
        for (const auto& each : compiled)
            ASSERT_TRUE(each->SeedConstant(1, 0.75));
        ASSERT_TRUE(interpreted.SeedConstant(1, 0.75));
        CompareAt(compiled, interpreted, model, state, nullptr, 3.0, random, tally);
        for (const auto& each : compiled)
            ASSERT_TRUE(each->SeedConstant(0, 0.0));
        ASSERT_TRUE(interpreted.SeedConstant(0, 0.0));
        CompareAt(compiled, interpreted, model, state, nullptr, 3.0, random, tally);
    }
}

TEST(TangentProgram, GivesTheInterpretedDerivativesBitForBit) {
    test::RandomModels models(20270104);
    std::mt19937 random(7);
    Tally single;
    Tally wide;
    for (int m = 0; m < 600; ++m) {
        std::unique_ptr<FormulaSystem> model = models.Next();
        std::unique_ptr<FormulaSystem> inDouble = test::InDouble(*model);
        CompareModel(*model, m, random, single);
        if (HasFatalFailure())
            return;
        CompareModel(*inDouble, m, random, wide);
        if (HasFatalFailure())
            return;
    }
    // Enough calls succeed for the comparison of the numbers to mean something.
    EXPECT_GT(single.Defined, 5000);
    EXPECT_GT(wide.Defined, 5000);
    EXPECT_LT(single.Defined, single.Calls);
    // The lattices' formulas went over lanes.
    if (!NativeWidths().empty()) {
        EXPECT_GT(single.LaneFormulas, 10000);
        EXPECT_GT(wide.LaneFormulas, 10000);
    }
}

// The code for points side by side: each point's verdict and products those of the
// interpreter for that point alone (its own state, direction and constants), the points far
// from length 1 those of the estimator's rough sum, and the divided products its division.
void ComparePoints(FormulaSystem& model, const PointTangentCode& code, std::mt19937& random,
                   int& compared, int& defined) {
    const auto n = static_cast<std::size_t>(model.VarCount);
    const auto points = static_cast<std::size_t>(code.Points());
    std::uniform_real_distribution<double> uniform(-2.0, 2.0);
    std::uniform_int_distribution<int> pick(0, 15);
    PointTangentSpace space = code.MakeSpace();
    space.LengthLeast = 0x1p-128;
    space.LengthMost = 0x1p128;
    std::vector<double> state(n * points), directions(n * points), products(n * points);
    std::vector<std::vector<double>> constants(points);
    std::vector<bool> loaded(points);
    const std::vector<float> original = model.ConstValues;
    for (std::size_t p = 0; p < points; ++p) {
        for (std::size_t c = 1; c < model.ConstValues.size(); ++c)
            model.SetConstValue(static_cast<int16_t>(c), original[c] * (1.0 + 0.01 * p));
        constants[p] = model.IsDouble() ? model.DoubleConstValues
                                        : std::vector<double>(model.ConstValues.begin(),
                                                              model.ConstValues.end());
        // A point whose constants the program tests are NaN, or whose variables are flagged,
        // is not taken (its own derivatives fail, or are not the program's).
        loaded[p] = code.Load(space, static_cast<int>(p), model);
        // States about the trajectory's, with a NaN, a zero, a huge value now and then.
        for (std::size_t i = 0; i < n; ++i) {
            const int kind = pick(random);
            const double along = model.IsDouble() ? model.DoubleValues[i + 1] : model.Values[i + 1];
            state[i * points + p] = kind == 0   ? std::nan("")
                                    : kind == 1 ? 0.0
                                    : kind == 2 ? 1e300
                                                : along + 0.01 * uniform(random);
            directions[i * points + p] = kind == 3 ? 1e200 : uniform(random);
        }
    }
    const double time = 5.0;
    for (const bool divide : {false, true}) {
        uint32_t far = 0;
        const uint32_t failed =
            code.Run(space, state.data(), directions.data(), products.data(), time, divide, far);
        JacobianEvaluator interpreted(model);
        interpreted.UseCompiled(false);
        for (std::size_t p = 0; p < points; ++p) {
            for (std::size_t c = 1; c < model.ConstValues.size(); ++c)
                model.SetConstValue(static_cast<int16_t>(c), constants[p][c]);
            std::vector<double> alone(n), direction(n), values(n), expected(n), actual(n);
            for (std::size_t i = 0; i < n; ++i) {
                alone[i] = state[i * points + p];
                direction[i] = directions[i * points + p];
                actual[i] = products[i * points + p];
            }
            const bool ok = interpreted.EvaluateAlong(alone.data(), nullptr, time, direction.data(),
                                                      1, values.data(), expected.data());
            const std::string where = test::ModelText(model) + " point " + std::to_string(p);
            if (!loaded[p])
                continue;
            ++compared;
            ASSERT_EQ(ok, (failed & (1u << p)) == 0) << where;
            if (!ok)
                continue;
            ++defined;
            double parts[4] = {0.0, 0.0, 0.0, 0.0};
            std::size_t i = 0;
            for (; i + 4 <= n; i += 4) {
                for (std::size_t k = 0; k < 4; ++k)
                    parts[k] += expected[i + k] * expected[i + k];
            }
            for (; i < n; ++i)
                parts[0] += expected[i] * expected[i];
            const double rough = (parts[0] + parts[1]) + (parts[2] + parts[3]);
            EXPECT_EQ((far & (1u << p)) != 0, !(rough >= 0x1p-128 && rough <= 0x1p128)) << where;
            if (divide) {
                double squared = 0.0;
                for (double e : expected)
                    squared += e * e;
                const double norm = std::sqrt(squared);
                for (std::size_t j = 0; j < n; ++j)
                    expected[j] = norm > 0.0 && std::isfinite(norm) ? expected[j] / norm
                                  : j == 0                          ? 1.0
                                                                    : 0.0;
            }
            ASSERT_EQ(FirstDifference(expected, actual), -1) << where << (divide ? " divided" : "");
        }
    }
    for (std::size_t c = 1; c < model.ConstValues.size(); ++c)
        model.SetConstValue(static_cast<int16_t>(c), original[c]);
}

struct PointCounts {
    int Made = 0;
    int Compared = 0;
    int Defined = 0;
    int Calling = 0; // codes whose program calls a function
};

bool CallsFunction(const FormulaSystem& model) {
    const TangentProgram program(model);
    return std::any_of(
        program.Code().begin(), program.Code().end(),
        [](const TangentProgram::Instruction& in) { return in.Op == tangent::OpFunction; });
}

// The code for points of every model of a family against the interpreter, point by point.
template <typename Recipes> PointCounts ComparePointsOfModels(Recipes next, int models) {
    std::mt19937 random(11);
    PointCounts counts;
    for (int m = 0; m < models; ++m) {
        const test::ModelRecipe recipe = next();
        for (const Precision precision : {Precision::Single, Precision::Double}) {
            std::unique_ptr<FormulaSystem> model = test::BuildRecipe(recipe, precision);
            for (int i = 0; i < m % 5; ++i)
                model->Step();
            // AVX2 (where there is) and SSE2, for 8 points and for 4.
            for (const int laneWidth : {0, 4}) {
                model->SelectEngine(EngineKind::Jit, {laneWidth, 1, -1});
                for (const int points : {8, 4}) {
                    const std::unique_ptr<PointTangentCode> code =
                        MakePointTangentCode(*model, points);
                    if (!code)
                        continue;
                    ++counts.Made;
                    counts.Calling += CallsFunction(*model);
                    ComparePoints(*model, *code, random, counts.Compared, counts.Defined);
                    if (::testing::Test::HasFatalFailure())
                        return counts;
                }
            }
        }
    }
    return counts;
}

TEST(TangentProgram, CodeForPointsGivesEachPointsInterpretedDerivatives) {
    test::RandomModels models(20270106);
    const PointCounts counts = ComparePointsOfModels([&] { return models.Arithmetic(); }, 150);
    // Enough points succeed for the comparison to mean something, and some fail.
    EXPECT_GT(counts.Made, 1000);
    EXPECT_GT(counts.Defined, 8000);
    EXPECT_LT(counts.Defined, counts.Compared);
}

// Functions and powers of any exponent, computed lane by lane by the program's own operations:
// points fail in a function's domain, or in a power, where their own derivatives fail.
TEST(TangentProgram, CodeForPointsWithCallsGivesEachPointsInterpretedDerivatives) {
    test::RandomModels models(20270107);
    const PointCounts counts = ComparePointsOfModels([&] { return models.Wild(); }, 150);
    EXPECT_GT(counts.Made, 700);
    EXPECT_GT(counts.Calling, 500);
    EXPECT_GT(counts.Defined, 4000);
    EXPECT_LT(counts.Defined, counts.Compared);
}

// A stop is looked at before every formula, in the compiled way too.
TEST(TangentProgram, StopsBeforeTheFirstFormula) {
    test::RandomModels models(5);
    std::unique_ptr<FormulaSystem> model = models.Next();
    JacobianEvaluator jacobian(*model);
    const auto n = static_cast<std::size_t>(model->VarCount);
    std::vector<double> state(n, 0.5), directions(n, 1.0), values(n), products(n);
    std::vector<double> matrix(n * n);
    std::atomic<bool> stop{true};
    EXPECT_FALSE(jacobian.EvaluateAlong(state.data(), nullptr, 0.0, directions.data(), 1,
                                        values.data(), products.data(), &stop));
    EXPECT_FALSE(
        jacobian.Evaluate(state.data(), nullptr, 0.0, values.data(), matrix.data(), &stop));
    // And in native code, along one direction and for the whole Jacobian.
    for (int count : {1, static_cast<int>(model->VarCount)}) {
        JacobianEvaluator native(*model);
        if (!native.UseNativeCode(count))
            continue;
        EXPECT_FALSE(native.EvaluateAlong(state.data(), nullptr, 0.0, directions.data(), 1,
                                          values.data(), products.data(), &stop));
        EXPECT_FALSE(
            native.Evaluate(state.data(), nullptr, 0.0, values.data(), matrix.data(), &stop));
    }
}

} // namespace
} // namespace zorv
